/*
 * Draws a transparent, click-through plan of the sky: a compass ring, the body's day path, the
 * sun's equinox and solstice paths, sample dots, hour labels, and lines to rise, set and the
 * current position. Setters store samples sorted by time. updateSkyObjectPath and updateSeasonPath
 * split them into runs above and below hValue_, map them with planPoint and smooth them with
 * buildCurve. turned then copies the curves, rotated by heading_, into the rotated members that
 * drawRect strokes. A new size or notice room rebuilds the curves, and a new heading only re-turns
 * them. The ring is painted into a cached image.
 */
#include "platform/core/Angles.h"
#include "mapviews/MapOverlayView.h"
#include "platform/ui/Fonts.h"
#include "platform/assets/AssetCatalog.h"
#include "skydrawing/OverlayLabelSpace.h"
#include "skydrawing/TRAROverlayPath.h"
#include "skydrawing/ARLabelFormatters.h"
#include "skydrawing/ARShared.h"
#include "mapviews/BezierConfiguration.h"
#include "platform/assets/AssetNames.h"
#include "platform/ui/TRColors.h"
#include <QHideEvent>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
// Rise and set angles up to and including 360 count as events; larger values mark the event
// absent, so its line and glyph are left out and paths end at the first or last sample instead.
constexpr double kAbsent = 360.0;   // direction values above this: the event does not happen
constexpr double kGlyphSide = 28.0; // rise and set glyphs, points

// Both helpers read coordinate() unchecked, so callers test it first; dividing by
// kRadiansPerDegree turns radians into degrees.
double altitudeDegrees(const TRARSkyObjectPosition& p) { return p.coordinate()->altitude() / kRadiansPerDegree; }
// Subtracting 90 puts azimuth 0 at screen angle −90, straight up since y grows downward, and
// azimuth 90 at 0, to the right; the compass letters use the same frame.
double screenAngle(const TRARSkyObjectPosition& p) { return p.coordinate()->azimuth() / kRadiansPerDegree - 90.0; }

// Samples sorted by time; those without a position are left out of the geometry.
std::vector<TRARSkyObjectPosition> sortedByTime(std::vector<TRARSkyObjectPosition> positions) {
    // stable_sort keeps samples with equal times in their given order.
    std::stable_sort(
        positions.begin(), positions.end(),
        [](const TRARSkyObjectPosition& a, const TRARSkyObjectPosition& b) { return a.time() < b.time(); });
    return positions;
}

// One set of formatters serves every view and is built on first use.
ar::LabelFormatters& labelFormatters() {
    static ar::LabelFormatters formatters;
    return formatters;
}
} // namespace

MapOverlayView::MapOverlayView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Day runs are 4 wide and season runs 3 wide, in both the unturned and turned copies; turned
    // copies lineWidth along with the path.
    for (int i = 0; i < 4; ++i)
        day_[i].lineWidth = rotatedDay_[i].lineWidth = 4.0;
    for (int s = 0; s < 3; ++s) {
        for (MapSeasonPaths* set : {&season_[s], &rotatedSeason_[s]}) {
            set->path.lineWidth = 3.0;
            set->belowHorizonPathOne.lineWidth = 3.0;
            set->belowHorizonPathTwo.lineWidth = 3.0;
        }
    }

    const QFont letter = Fonts::font(QStringLiteral("AvenirNextCondensed-Bold"), 14);
    const QFont north = Fonts::font(QStringLiteral("AvenirNextCondensed-Bold"), 16);
    const QFont degrees = Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 12);
    const QColor white(Qt::white);
    // These azimuths are screen-frame radians: N at −pi/2 points up and E at 0 points right.
    const struct {
        const char* text;
        double azimuth;
    } letters[] = {{"N", -kPi / 2},  {"E", 0},        {"S", kPi / 2},      {"W", kPi},
                   {"NE", -kPi / 4}, {"SE", kPi / 4}, {"SW", 3 * kPi / 4}, {"NW", 5 * kPi / 4}};
    for (const auto& l : letters) {
        // Only the lone N is red and larger; NE and NW use the plain letter font.
        const bool isNorth = l.text[0] == 'N' && l.text[1] == '\0';
        compassPositionLabels_.emplace_back(QString::fromLatin1(l.text), isNorth ? QColor(Qt::red) : white,
                                            isNorth ? north : letter, 0.0, l.azimuth);
    }
    const QColor grey = colorWithHex(0xBEBEBE);
    // Degree labels go every 15 degrees from 15 to 345, skipping the multiples of 45 that carry
    // letters, which leaves 16 labels. Example: b = 15 gives (15 − 90)·pi/180, about −1.31 rad,
    // just clockwise of north.
    for (int b = 15; b < 360; b += 15) {
        if (b % 45 == 0)
            continue;
        const float azimuth = static_cast<float>((b - 90) * kPi / 180.0);
        compassPositionLabels_.emplace_back(QString::number(b) + QChar(0x00B0), grey, degrees, 0.0,
                                            static_cast<double>(azimuth));
    }
    for (TRAROverlayText& label : compassPositionLabels_)
        label.setHideBackground(true);
    // Default switches are installed so that displaySwitches_ is set before the first paint.
    setDisplaySwitches(std::make_shared<SkyDisplaySwitches>());
}

void MapOverlayView::setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches) {
    // Any switch change schedules a repaint.
    displaySwitchesObservation_ = switches->observe([this](DisplaySwitch) { update(); });
    displaySwitches_ = std::move(switches);
    update();
}

bool MapOverlayView::showsSeason(Season s) const {
    static constexpr DisplaySwitch kSwitches[] = {DisplaySwitch::EquinoxPath, DisplaySwitch::SummerSolsticePath,
                                                  DisplaySwitch::WinterSolsticePath};
    // s indexes kSwitches in the Equinox, SummerSolstice, WinterSolstice order that seasonColours
    // also uses.
    return displaySwitches_->shows(kSwitches[s]);
}

DateFormatter& MapOverlayView::timeFormatter() const { return labelFormatters().forZone(timeZone_); }

namespace {
constexpr double kRingReach = 30; // the band's outer edge and the labels' half height, past the horizon
} // namespace

double MapOverlayView::radiusOf(const QRectF& rect) const {
    // a notice at the bottom keeps the ring, band and labels included, above it
    const double margin = noticeRoom_ > 0 ? std::max(margin_, noticeRoom_ + kRingReach) : margin_;
    // The radius is half the shorter side less the margin. Example: a 400×300 view with margin 24
    // gives 150 − 24 = 126; a notice 40 high raises the margin to max(24, 70) = 70, giving 80.
    return std::min(rect.width(), rect.height()) * 0.5 - margin;
}

void MapOverlayView::setNoticeRoom(double height) {
    // The same height leaves the curves as they are, so nothing is rebuilt.
    if (height == noticeRoom_)
        return;
    noticeRoom_ = height;
    // the plan points hang on the radius, as on the size
    updateSkyObjectPath();
    for (Season s : {Equinox, SummerSolstice, WinterSolstice})
        updateSeasonPath(s);
    update();
}

bool MapOverlayView::drawsWithin(const QRectF& box) const {
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    const QPointF c = centerOf(bounds);
    const double reach = radiusOf(bounds) + kRingReach;
    // the point of the box nearest the centre lies within the reach
    const double dx = std::clamp(c.x(), box.left(), box.right()) - c.x();
    const double dy = std::clamp(c.y(), box.top(), box.bottom()) - c.y();
    // Example: centre (200,150) and a box spanning x 300 to 350 across y 150 give the nearest
    // point (300,150). Its distance of 100 is inside a reach of 126 + 30 = 156.
    return std::hypot(dx, dy) < reach;
}

QPointF MapOverlayView::planPoint(double altitude, double angle) const {
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    const QPointF c = bounds.center();
    // Altitude 0 lands on the radius and altitude 90 at the centre, the distance shrinking with
    // cos(altitude). Example: radius 126 and altitude 60 give 63 from the centre. No heading is
    // applied here; curves get it later from turned.
    const double distance = radiusOf(bounds) * std::cos(altitude * kRadiansPerDegree);
    return c + QPointF(distance * std::cos(angle * kRadiansPerDegree), distance * std::sin(angle * kRadiansPerDegree));
}

QPointF MapOverlayView::screenObjectPositionForAltitudeDegrees(double altitude, double azimuthDegrees) const {
    // Dots and labels come through here and take heading_ directly, because they are not cached.
    return planPoint(altitude, azimuthDegrees - heading_);
}

QPointF MapOverlayView::screenPositionForSkyObjectPosition(const TRARSkyObjectPosition& position) const {
    // A sample without a coordinate maps to NaN, which the dot drawer skips as not finite.
    if (!position.coordinate())
        return QPointF(std::nan(""), std::nan(""));
    return screenObjectPositionForAltitudeDegrees(altitudeDegrees(position), screenAngle(position));
}

// --- samples ----------------------------------------------------------------------------------------

void MapOverlayView::setSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions) {
    skyObjectPositions_ = sortedByTime(std::move(positions));
    skyObjectLabels_.clear();
    const QFont font = Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 12);
    for (std::size_t i = 0; i < skyObjectPositions_.size(); ++i) {
        const TRARSkyObjectPosition& p = skyObjectPositions_[i];
        // Only major samples get an hour label, and the last sample's label gains a trailing '+'.
        if (!p.isMajorPosition())
            continue;
        // Times are formatted with the formatter for timeZone_.
        QString text = QString::fromStdString(timeFormatter().stringFromDate(p.time()));
        if (i + 1 == skyObjectPositions_.size())
            text += QLatin1Char('+');
        skyObjectLabels_.emplace_back(text, QColor(Qt::white), font, p);
    }
    updateSkyObjectPath();
}

void MapOverlayView::setSeasonPositions(Season s, std::vector<TRARSkyObjectPosition> positions) {
    seasonPositions_[s] = sortedByTime(std::move(positions));
    updateSeasonPath(s);
}

void MapOverlayView::setEquinoxPathPositions(std::vector<TRARSkyObjectPosition> p) {
    setSeasonPositions(Equinox, std::move(p));
}
void MapOverlayView::setSummerSolsticePathPositions(std::vector<TRARSkyObjectPosition> p) {
    setSeasonPositions(SummerSolstice, std::move(p));
}
void MapOverlayView::setWinterSolsticePathPositions(std::vector<TRARSkyObjectPosition> p) {
    setSeasonPositions(WinterSolstice, std::move(p));
}

void MapOverlayView::setDayPath(std::vector<TRARSkyObjectPosition> positions, double angleAtRise, double angleAtSet) {
    // Both angles are stored before the samples, so the single rebuild in setSkyObjectPositions
    // already uses them.
    angleAtRise_ = angleAtRise;
    angleAtSet_ = angleAtSet;
    setSkyObjectPositions(std::move(positions));
}

void MapOverlayView::setAngleAtRise(double angle) {
    // Each angle setter rebuilds the day curves at once.
    angleAtRise_ = angle;
    updateSkyObjectPath();
}

void MapOverlayView::setAngleAtSet(double angle) {
    angleAtSet_ = angle;
    updateSkyObjectPath();
}

// --- the day split ----------------------------------------------------------------------------------

void MapOverlayView::updateSkyObjectPath() {
    // Splits the day samples into up to four runs, joined at rise and set points: aboveOne and
    // aboveTwo above hValue_, belowOne and belowTwo below it. Example with setBeforeRise_ off,
    // both events and altitudes −10, 5, 30, 5, −10 against hValue_ 0: belowOne gets p0 then the
    // rise point. aboveOne gets start, p1, p2, p3 and finally the set point. belowTwo gets the set
    // point then p4.
    MapDayRuns runs;
    std::vector<const TRARSkyObjectPosition*> samples;
    for (const TRARSkyObjectPosition& p : skyObjectPositions_) {
        if (p.coordinate())
            samples.push_back(&p);
    }
    if (!samples.empty()) {
        const TRARSkyObjectPosition& first = *samples.front();
        const TRARSkyObjectPosition& last = *samples.back();
        // Without an event, that end of the curve sits at the first or last sample's own altitude
        // and angle rather than on the horizon.
        const bool hasRise = angleAtRise_ <= kAbsent;
        const bool hasSet = angleAtSet_ <= kAbsent;
        const double riseAngle = hasRise ? angleAtRise_ : screenAngle(first);
        const double riseAltitude = hasRise ? 0.0 : altitudeDegrees(first);
        const double setAngle = hasSet ? angleAtSet_ : screenAngle(last);
        const double setAltitude = hasSet ? 0.0 : altitudeDegrees(last);
        const QPointF start = planPoint(riseAltitude, riseAngle);
        const QPointF risePoint = rimPoint(riseAngle);
        const QPointF setPoint = planPoint(setAltitude, setAngle);
        const bool hasEvent = hasRise || hasSet;

        if (!setBeforeRise_ && hasEvent)
            runs.aboveOne.push_back(start);
        bool aboveSeen = false, belowSeen = false, secondAbove = false, secondBelow = false;
        for (const TRARSkyObjectPosition* sample : samples) {
            const double a = altitudeDegrees(*sample);
            const QPointF p = planPoint(a, screenAngle(*sample));
            // The first below sample after above ones marks secondAbove. With setBeforeRise_ it
            // closes aboveOne and opens belowOne at the set point; otherwise it opens belowTwo at
            // the set point, once.
            if (a < hValue_) {
                if (aboveSeen) {
                    if (!secondAbove && setBeforeRise_) {
                        runs.aboveOne.push_back(setPoint);
                        runs.belowOne.push_back(setPoint);
                    }
                    if (!secondBelow && !setBeforeRise_) {
                        runs.belowTwo.push_back(setPoint);
                        secondBelow = true;
                    }
                    secondAbove = true;
                }
                (secondBelow ? runs.belowTwo : runs.belowOne).push_back(p);
                belowSeen = true;
            } else {
                // With setBeforeRise_, the first above sample after a set opens aboveTwo at the
                // rise point; otherwise the first above sample after below ones closes belowOne at
                // the rise point.
                if (secondAbove && setBeforeRise_ && runs.aboveTwo.empty())
                    runs.aboveTwo.push_back(risePoint);
                else if (belowSeen && !setBeforeRise_ && !aboveSeen && !runs.belowOne.empty())
                    runs.belowOne.push_back(risePoint);
                (secondAbove ? runs.aboveTwo : runs.aboveOne).push_back(p);
                aboveSeen = true;
            }
        }
        // The set point ends aboveTwo only when a second above run exists and a rise happened;
        // otherwise it ends aboveOne.
        if (!setBeforeRise_ && hasEvent) {
            if (secondAbove && !runs.aboveTwo.empty() && hasRise)
                runs.aboveTwo.push_back(setPoint);
            else
                runs.aboveOne.push_back(setPoint);
        }
    }
    // The runs are kept, smoothed into day_[0..3] and turned by the heading; no usable samples
    // leaves every run and every curve empty.
    dayRuns_ = std::move(runs);
    buildCurve(day_[0], dayRuns_.aboveOne);
    buildCurve(day_[1], dayRuns_.aboveTwo);
    buildCurve(day_[2], dayRuns_.belowOne);
    buildCurve(day_[3], dayRuns_.belowTwo);
    turnDay();
    update();
}

void MapOverlayView::updateSeasonPath(Season s) {
    MapSeasonRuns runs;
    std::vector<const TRARSkyObjectPosition*> samples;
    for (const TRARSkyObjectPosition& p : seasonPositions_[s]) {
        if (p.coordinate())
            samples.push_back(&p);
    }
    if (!samples.empty()) {
        // Season paths always open and close at rim points, at the given rise and set angles or,
        // when those are absent, at the first and last samples' angles.
        const double riseAngle = seasonRise_[s] > kAbsent ? screenAngle(*samples.front()) : seasonRise_[s];
        const double setAngle = seasonSet_[s] > kAbsent ? screenAngle(*samples.back()) : seasonSet_[s];
        const QPointF risePoint = rimPoint(riseAngle);
        const QPointF setPoint = rimPoint(setAngle);
        runs.above.push_back(risePoint);
        bool aboveSeen = false, belowSeen = false, secondBelow = false;
        for (const TRARSkyObjectPosition* sample : samples) {
            const double a = altitudeDegrees(*sample);
            const QPointF p = planPoint(a, screenAngle(*sample));
            if (a < hValue_) {
                // A below sample after above ones, while still on belowOne, opens belowTwo at the
                // set point.
                if (aboveSeen && !secondBelow) {
                    runs.belowTwo.push_back(setPoint);
                    secondBelow = true;
                }
                (secondBelow ? runs.belowTwo : runs.belowOne).push_back(p);
                belowSeen = true;
            } else {
                // The first above sample after below ones closes belowOne at the rise point and
                // sends any later below samples straight to belowTwo.
                if (belowSeen && !aboveSeen) {
                    runs.belowOne.push_back(risePoint);
                    secondBelow = true;
                }
                runs.above.push_back(p);
                aboveSeen = true;
            }
        }
        runs.above.push_back(setPoint);
    }
    seasonRuns_[s] = std::move(runs);
    buildCurve(season_[s].path, seasonRuns_[s].above);
    buildCurve(season_[s].belowHorizonPathOne, seasonRuns_[s].belowOne);
    buildCurve(season_[s].belowHorizonPathTwo, seasonRuns_[s].belowTwo);
    turnSeason(s);
    update();
}

// Points are joined in order, and controls holds points.size() − 1 pairs, one per cubicTo. A
// single point yields only a moveTo, which stroke treats as an empty path.
void MapOverlayView::buildCurve(MapBezierPath& target, const std::vector<QPointF>& points) const {
    target.path.clear();
    if (points.empty())
        return;
    BezierConfiguration configuration;
    const std::vector<BezierSegmentControlPoints> controls = configuration.configureControlPointsWithData(points);
    target.path.moveTo(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        target.path.cubicTo(controls[i - 1].firstControlPoint(), controls[i - 1].secondControlPoint(), points[i]);
}

// --- turning ----------------------------------------------------------------------------------------

MapBezierPath MapOverlayView::turned(const MapBezierPath& p) const {
    // Rotates a copy by −heading_ degrees about the view's centre, and heading 0 returns it
    // unrotated; lineWidth travels with the copy.
    MapBezierPath copy = p;
    if (heading_ != 0.0) {
        const QPointF c = QRectF(QPointF(0, 0), QSizeF(size())).center();
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(-heading_);
        t.translate(-c.x(), -c.y());
        copy.path = t.map(p.path);
    }
    return copy;
}

void MapOverlayView::turnDay() {
    // All four turned day curves are refreshed after every day rebuild and heading change.
    for (int i = 0; i < 4; ++i)
        rotatedDay_[i] = turned(day_[i]);
}

void MapOverlayView::turnSeason(Season s) {
    rotatedSeason_[s].path = turned(season_[s].path);
    rotatedSeason_[s].belowHorizonPathOne = turned(season_[s].belowHorizonPathOne);
    rotatedSeason_[s].belowHorizonPathTwo = turned(season_[s].belowHorizonPathTwo);
}

void MapOverlayView::rotateBezierCurves() {
    // A heading change only re-turns the cached curves; the plan points stay as built.
    turnDay();
    for (Season s : {Equinox, SummerSolstice, WinterSolstice})
        turnSeason(s);
    update();
}

void MapOverlayView::setHeading(double heading) {
    heading_ = heading;
    rotateBezierCurves();
}

void MapOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The plan points hang on the view's size: a resized view rebuilds its curves.
    updateSkyObjectPath();
    for (Season s : {Equinox, SummerSolstice, WinterSolstice})
        updateSeasonPath(s);
}

// --- drawing ----------------------------------------------------------------------------------------

// Put away (another module in front; not a minimised window), the view gives back its picture of
// the compass ring (2.6 MiB at ratio 2); the next frame draws it anew.
void MapOverlayView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only hides the application makes itself drop the cache; a null picture makes
    // paintRingPicture repaint it on the next frame.
    if (!event->spontaneous())
        ringPicture_ = QImage();
}

void MapOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawRect(painter, QRectF(QPointF(0, 0), QSizeF(size())));
}

void MapOverlayView::drawGlyph(QPainter& context, const QString& name, const QPointF& centre) {
    // The glyph is fetched at the device pixel ratio so that it stays sharp; a missing image draws
    // nothing.
    const qreal dpr = context.device() ? context.device()->devicePixelRatioF() : 1.0;
    const QImage picture = AssetCatalog::image(name, QSizeF(kGlyphSide, kGlyphSide), dpr);
    if (!picture.isNull())
        context.drawImage(QRectF(centre.x() - kGlyphSide / 2, centre.y() - kGlyphSide / 2, kGlyphSide, kGlyphSide),
                          picture);
}

void MapOverlayView::paintRingPicture(const QRectF& rect, const QPointF& c, double r, qreal dpr) {
    const double reach = r + kRingReach;
    const QRectF area(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach);
    // The cached picture is reused while its area, heading, radius and pixel ratio all match; any
    // other change repaints it.
    if (!ringPicture_.isNull() && ringPictureRect_ == area && ringPictureHeading_ == heading_ &&
        ringPictureRadius_ == r && ringPicture_.devicePixelRatio() == dpr)
        return;
    // The picture is sized to the ring's reach: radius 126 gives a 312-point square, which is 624
    // pixels at ratio 2.
    ringPicture_ = QImage(static_cast<int>(std::ceil(area.width() * dpr)),
                          static_cast<int>(std::ceil(area.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    ringPicture_.setDevicePixelRatio(dpr);
    ringPicture_.fill(Qt::transparent);
    ringPictureRect_ = area;
    ringPictureHeading_ = heading_;
    ringPictureRadius_ = r;

    QPainter context(&ringPicture_);
    context.setRenderHint(QPainter::Antialiasing);
    // Shifting by the area's corner lets the code below draw in view coordinates.
    context.translate(-area.topLeft());
    context.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.7f), 24, Qt::SolidLine, Qt::FlatCap));
    context.setBrush(Qt::NoBrush);
    // The 24-wide band centred at r + 4 covers from r − 8 to r + 16.
    context.drawEllipse(c, r + 4, r + 4);

    for (TRAROverlayText& label : compassPositionLabels_) {
        const float angle = static_cast<float>(label.azimuth() * 180.0f / static_cast<float>(kPi));
        // Label points are computed about the view centre and then moved to c.
        const QPointF at = screenObjectPositionForAltitudeDegrees(0.0, static_cast<double>(angle)) -
                           QRectF(QPointF(0, 0), QSizeF(size())).center() + c;
        // Adding pi/2 turns each label to face outward, so N at −pi/2 stands upright at heading 0;
        // subtracting the heading turns the labels with the ring.
        const float rotation =
            static_cast<float>(static_cast<double>(label.azimuth()) + kPi / 2 - heading_ * kRadiansPerDegree);
        label.draw(context, rect, at, rotation, 0.0, 0.0);
    }

    const QColor grey = colorWithHex(0xBEBEBE);
    // Draws 72 ticks, one every 5 degrees, inward from r + 16. Screen angle 270, which is north,
    // is red and long; other multiples of 45 are white and long; multiples of 15 are medium grey;
    // the rest are short grey.
    for (int t = 0; t < 360; t += 5) {
        QColor colour = grey;
        double width = 1, length = 4;
        if (t == 270) {
            colour = Qt::red;
            width = 2, length = 8;
        } else if (t % 45 == 0) {
            colour = Qt::white;
            width = 2, length = 8;
        } else if (t % 15 == 0) {
            width = 2, length = 6;
        }
        const double direction = (t - heading_) * kRadiansPerDegree;
        const QPointF unit(std::cos(direction), std::sin(direction));
        context.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        context.drawLine(c + unit * (r + 16), c + unit * (r + 16 - length));
    }
}

void MapOverlayView::drawCompassRing(QPainter& context, const QRectF& rect, const QPointF& c, double r) {
    const qreal dpr = context.device() ? context.device()->devicePixelRatioF() : 1.0;
    paintRingPicture(rect, c, r, dpr);
    context.drawImage(ringPictureRect_, ringPicture_);

    // Dots ride the ring's outer edge at r + 16, and their colour shows whether the body is above
    // hValue_.
    auto ringDot = [&](double angle, const QColor& colour) {
        const double direction = (angle - heading_) * kRadiansPerDegree;
        const QPointF at = c + QPointF(std::cos(direction), std::sin(direction)) * (r + 16);
        context.setPen(Qt::NoPen);
        context.setBrush(colour);
        context.drawEllipse(at, 4.0, 4.0);
    };
    const QColor seasonColours[3] = {equinoxPathColor, summerSolsticePathColor, winterSolsticePathColor};
    // Season dots appear only for the sun, and only for shown seasons that have a current
    // position.
    if (skyObjectType_ == SkyObjectTypeSun) {
        for (Season s : {Equinox, SummerSolstice, WinterSolstice}) {
            if (!showsSeason(s) || !seasonCurrent_[s] || !seasonCurrent_[s]->coordinate())
                continue;
            const TRARSkyObjectPosition& p = *seasonCurrent_[s];
            ringDot(screenAngle(p), altitudeDegrees(p) > hValue_ ? seasonColours[s] : belowHorizonObjectColor);
        }
    }
    const QColor body = skyObjectType_ == SkyObjectTypeMoon ? moonObjectColor : sunObjectColor;
    ringDot(currentAngle_, currentAltitude_ > hValue_ ? body : belowHorizonObjectColor);
}

void MapOverlayView::drawRect(QPainter& context, const QRectF& rect) {
    // save and restore keep the caller's painter state around the whole drawing.
    context.save();
    context.setRenderHint(QPainter::Antialiasing);
    context.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPointF c = rect.center();
    const double r = radiusOf(rect);
    const double h = hValue_;
    const bool sun = skyObjectType_ == SkyObjectTypeSun;
    const QColor seasonColours[3] = {equinoxPathColor, summerSolsticePathColor, winterSolsticePathColor};

    if (displaySwitches_->shows(DisplaySwitch::CompassRing))
        drawCompassRing(context, rect, c, r);

    // Empty or fully transparent paths are skipped.
    auto stroke = [&](const MapBezierPath& p, const QColor& colour) {
        if (p.path.isEmpty() || colour.alpha() == 0)
            return;
        context.setPen(QPen(colour, p.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        context.setBrush(Qt::NoBrush);
        context.drawPath(p.path);
    };
    // Drawing order sets the stacking: below-horizon season runs, then below-horizon day runs,
    // then season paths above the horizon, then the day runs above it on top.
    if (sun) {
        for (Season s : {Equinox, SummerSolstice, WinterSolstice}) {
            if (!showsSeason(s))
                continue;
            stroke(rotatedSeason_[s].belowHorizonPathOne, belowHorizonPathColor);
            stroke(rotatedSeason_[s].belowHorizonPathTwo, belowHorizonPathColor);
        }
    }
    stroke(rotatedDay_[2], belowHorizonPathColor);
    stroke(rotatedDay_[3], belowHorizonPathColor);
    if (sun) {
        for (Season s : {Equinox, SummerSolstice, WinterSolstice}) {
            if (showsSeason(s))
                stroke(rotatedSeason_[s].path, seasonColours[s]);
        }
    }
    const QColor bodyPath = sun ? sunObjectPathColor : moonObjectPathColor;
    const QColor body = sun ? sunObjectColor : moonObjectColor;
    stroke(rotatedDay_[0], bodyPath);
    stroke(rotatedDay_[1], bodyPath);

    // dots
    const float d = static_cast<float>(std::min(rect.width(), rect.height()));
    // Dot sizes scale with the shorter side, so 300 gives 4.5 and 3.
    const float large = d * 0.015f;
    const float small = d * 0.01f;
    context.setPen(Qt::NoPen);
    const qreal dpr = context.device() ? context.device()->devicePixelRatioF() : 1.0;
    auto dot = [&](const QPointF& at, float radius, const QColor& colour) {
        if (!std::isfinite(at.x()) || !std::isfinite(at.y()) || colour.alpha() == 0)
            return;
        // Dot pictures come in device pixels, and dividing by dpr converts their side back to
        // points.
        const QImage& picture = overlayDotPicture(colour, radius, dpr);
        const double side = picture.width() / dpr;
        context.drawImage(QRectF(at.x() - side / 2, at.y() - side / 2, side, side), picture);
    };
    if (sun) {
        // Summer is drawn last, over the winter and equinox dots.
        for (Season s : {Equinox, WinterSolstice, SummerSolstice}) {
            if (!showsSeason(s))
                continue;
            for (const TRARSkyObjectPosition& p : seasonPositions_[s]) {
                if (p.coordinate() && altitudeDegrees(p) >= h)
                    dot(screenPositionForSkyObjectPosition(p), small, seasonColours[s]);
            }
            if (seasonCurrent_[s] && seasonCurrent_[s]->coordinate()) {
                const QPointF at = screenPositionForSkyObjectPosition(*seasonCurrent_[s]);
                // Negative or NaN coordinates fail this test, so the current season dot is
                // skipped.
                if (at.x() >= 0 && at.y() >= 0)
                    dot(at, large,
                        altitudeDegrees(*seasonCurrent_[s]) >= h ? seasonColours[s] : belowHorizonObjectColor);
            }
        }
    }
    for (const TRARSkyObjectPosition& p : skyObjectPositions_) {
        if (p.coordinate() && altitudeDegrees(p) >= h)
            dot(screenPositionForSkyObjectPosition(p), large, body);
    }

    // hour labels: each under its own dot, never moved (a label moved off its sample lands on another
    // hour's dot and misreads the altitude); where two would meet, the later one is left out
    OverlayLabelSpace labelSpace;
    drawnHourLabels_.clear();
    for (TRAROverlayText& label : skyObjectLabels_) {
        const auto& p = label.position();
        if (!p || !p->coordinate() || altitudeDegrees(*p) < h)
            continue;
        const QPointF sample = screenPositionForSkyObjectPosition(*p);
        // A label counts as drawn when the label space's claimed list grows during its draw; the
        // newest claim is then recorded with its text, sample point and time.
        const std::size_t before = labelSpace.claimed().size();
        label.draw(context, rect, sample + QPointF(0.0, kHourLabelDrop), 0.0f, 0.0, 0.0);
        if (labelSpace.claimed().size() > before)
            drawnHourLabels_.push_back({label.text(), labelSpace.claimed().back(), sample, p->time()});
    }

    // rise, set and current lines
    auto line = [&](const QPointF& to, const QColor& colour) {
        context.setPen(QPen(colour, 8, Qt::SolidLine, Qt::RoundCap));
        context.drawLine(c, to);
    };
    // Rise and set lines run from the centre to the radius, at the angle less the heading.
    riseIconVisible_ = angleAtRise_ <= kAbsent;
    if (riseIconVisible_) {
        riseIconCenter_ = c + QPointF(std::cos((angleAtRise_ - heading_) * kRadiansPerDegree),
                                      std::sin((angleAtRise_ - heading_) * kRadiansPerDegree)) *
                                  r;
        line(riseIconCenter_, colorWithHex(0x2486F8));
    }
    setIconVisible_ = angleAtSet_ <= kAbsent;
    if (setIconVisible_) {
        setIconCenter_ = c + QPointF(std::cos((angleAtSet_ - heading_) * kRadiansPerDegree),
                                     std::sin((angleAtSet_ - heading_) * kRadiansPerDegree)) *
                                 r;
        line(setIconCenter_, colorWithHex(0x1F3B58));
    }
    // The current position lies r·cos(altitude) from the centre; below hValue_ its line turns grey
    // at alpha 204, about 80 percent, and its disc turns dark grey.
    const bool up = currentAltitude_ >= h;
    const double distance = r * std::cos(currentAltitude_ * kRadiansPerDegree);
    const double direction = (currentAngle_ - heading_) * kRadiansPerDegree;
    const QPointF current = c + QPointF(std::cos(direction), std::sin(direction)) * distance;
    const QColor darkGrey(85, 85, 85);
    line(current, up ? bodyPath : QColor(85, 85, 85, 204));
    context.setPen(Qt::NoPen);
    context.setBrush(up ? body : darkGrey);
    context.drawEllipse(current, 12.0, 12.0);
    // the glyphs stand over the ends of their lines
    if (riseIconVisible_)
        drawGlyph(context, QString::fromLatin1(kImageSunriseGlyph), riseIconCenter_);
    if (setIconVisible_)
        drawGlyph(context, QString::fromLatin1(kImageSunsetGlyph), setIconCenter_);
    context.restore();
}

void applyMapScreenStyle(MapOverlayView& overlay) {
    // Map screen style: a 24 margin and transparent below-horizon paths, which stroke skips, while
    // below-horizon dots stay dark grey.
    overlay.setMargin(24);
    overlay.sunObjectPathColor = colorWithHexAlpha(TRPalette::kSun, 1);
    overlay.sunObjectColor = colorWithHex(TRPalette::kSun);
    overlay.moonObjectPathColor = colorWithHexAlpha(TRPalette::kMoon, 1);
    overlay.moonObjectColor = colorWithHex(TRPalette::kMoon);
    overlay.equinoxPathColor = colorWithHexAlpha(TRPalette::kEquinox, 1);
    overlay.summerSolsticePathColor = colorWithHexAlpha(TRPalette::kJuneSolstice, 1);
    overlay.winterSolsticePathColor = colorWithHexAlpha(TRPalette::kDecemberSolstice, 1);
    overlay.belowHorizonPathColor = Qt::transparent;
    overlay.belowHorizonObjectColor = QColor(85, 85, 85);
}

} // namespace tarvo
