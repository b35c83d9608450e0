#include "camera/ARDrawingView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TRColors.h"
#include "skydrawing/OverlayLabelSpace.h"
#include "skydrawing/ARPolyline.h"
#include "skydrawing/ARShared.h"
#include <QHideEvent>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace tarvo {

namespace {
constexpr double kPathAlpha = 0.75;
constexpr std::size_t kCompassLetterCount = 4; // N, E, S, W lead the horizon labels
constexpr std::uint32_t kSunColor = 0xFBE85D;
constexpr std::uint32_t kMoonColor = 0xBEBEBE;
constexpr std::uint32_t kEquinoxColor = 0x00FF80;
constexpr std::uint32_t kJuneSolsticeColor = 0xE60026;
constexpr std::uint32_t kDecemberSolsticeColor = 0x739BD0;
constexpr std::uint32_t kHorizonColor = 0x2486F8;

struct OverlayFormatters {
    DateFormatter twelveHour{"ha"};
    std::optional<DateFormatter> twentyFourHour;
    DateFormatter date{"MMM d"};
    OverlayFormatters() {
        twelveHour.setAMSymbol("am");
        twelveHour.setPMSymbol("pm");
    }
};

OverlayFormatters& formatters() {
    static OverlayFormatters f;
    return f;
}

QString labelText(const DateFormatter& formatter, Instant t) {
    return QString::fromStdString(formatter.stringFromDate(t));
}

// The bounds of every straight piece of `path` (and of every lone point), widened by `reach`: where
// a stroke of the path can paint, with `reach` covering its width and its joins.
void appendPieceBounds(std::vector<QRectF>& areas, const QPainterPath& path, double reach) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        QRectF piece(QPointF(e.x, e.y), QSizeF(0, 0));
        if (i > 0 && e.isLineTo()) {
            const QPainterPath::Element from = path.elementAt(i - 1);
            piece = QRectF(QPointF(from.x, from.y), QPointF(e.x, e.y)).normalized();
        }
        areas.push_back(piece.adjusted(-reach, -reach, reach, reach));
    }
}

// The layer in square tiles of device pixels: a path across the view meets few of the tiles of its
// bounds, and only those are cleared and laid over.
class LayerTiles {
public:
    static constexpr int kSide = 64;

    LayerTiles(QSize pixels, qreal dpr, QPointF origin)
        : pixels_(pixels), dpr_(dpr), origin_(origin), columns_((pixels.width() + kSide - 1) / kSide),
          rows_((pixels.height() + kSide - 1) / kSide), marked_(static_cast<std::size_t>(columns_ * rows_), false) {}

    // Marks the tiles that `area` (in the layer's points) meets.
    void mark(const QRectF& area) {
        const double left = (area.left() - origin_.x()) * dpr_;
        const double top = (area.top() - origin_.y()) * dpr_;
        const double right = (area.right() - origin_.x()) * dpr_;
        const double bottom = (area.bottom() - origin_.y()) * dpr_;
        // (also false for a NaN)
        if (!(right >= 0 && bottom >= 0 && left < pixels_.width() && top < pixels_.height()))
            return;
        const int c0 = tile(left, columns_), c1 = tile(right, columns_);
        const int r0 = tile(top, rows_), r1 = tile(bottom, rows_);
        for (int r = r0; r <= r1; ++r)
            std::fill_n(marked_.begin() + r * columns_ + c0, c1 - c0 + 1, true);
    }

    // The marked tiles as runs along each row of tiles, in device pixels of the layer.
    std::vector<QRect> runs() const {
        std::vector<QRect> runs;
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < columns_;) {
                if (!marked_[static_cast<std::size_t>(r * columns_ + c)]) {
                    ++c;
                    continue;
                }
                const int start = c;
                while (c < columns_ && marked_[static_cast<std::size_t>(r * columns_ + c)])
                    ++c;
                runs.push_back(QRect(start * kSide, r * kSide, (c - start) * kSide, kSide) &
                               QRect(QPoint(0, 0), pixels_));
            }
        }
        return runs;
    }

private:
    static int tile(double pixel, int count) {
        return std::clamp(static_cast<int>(std::floor(std::clamp(pixel, 0.0, 1e9) / kSide)), 0, count - 1);
    }

    QSize pixels_;
    qreal dpr_;
    QPointF origin_;
    int columns_;
    int rows_;
    std::vector<bool> marked_;
};
} // namespace

ARDrawingView::ARDrawingView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);

    equinoxPath_.setShouldStrokeMajorPositions(true);
    summerSolsticePath_.setShouldStrokeMajorPositions(true);
    winterSolsticePath_.setShouldStrokeMajorPositions(true);

    const QFont font = Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 14);
    const struct {
        const char* text;
        double azimuth;
    } compass[] = {
        // the four letters first (kCompassLetterCount)
        {"N", 0},
        {"E", M_PI / 2},
        {"S", M_PI},
        {"W", 3 * M_PI / 2},
        {"30°", M_PI / 6},
        {"60°", M_PI / 3},
        {"120°", 2 * M_PI / 3},
        {"150°", 5 * M_PI / 6},
        {"210°", 7 * M_PI / 6},
        {"240°", 4 * M_PI / 3},
        {"300°", 5 * M_PI / 3},
        {"330°", 11 * M_PI / 6},
    };
    for (const auto& c : compass)
        horizonLabels_.emplace_back(QString::fromUtf8(c.text), QColor(Qt::white), font, 0.0, c.azimuth);
}

void ARDrawingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawRect(painter, QRectF(rect()));
}

DateFormatter& ARDrawingView::timeFormatter() const {
    OverlayFormatters& f = formatters();
    if (!f.twentyFourHour)
        f.twentyFourHour = ar::shared24HourTimeFormatter();
    if (timeZone_) {
        f.twelveHour.setTimeZone(*timeZone_);
        f.twentyFourHour->setTimeZone(*timeZone_);
    }
    return ar::prefers24HourTime() ? *f.twentyFourHour : f.twelveHour;
}

DateFormatter& ARDrawingView::dateLabelFormatter() const {
    OverlayFormatters& f = formatters();
    if (timeZone_)
        f.date.setTimeZone(*timeZone_);
    return f.date;
}

void ARDrawingView::setSkyObjectType(SkyObjectType type) {
    skyObjectType_ = type;
    if (type == SkyObjectTypeSun) {
        skyObjectPath_.setPathColor(colorWithHexAlpha(kSunColor, kPathAlpha));
        equinoxPath_.setPathColor(colorWithHexAlpha(kEquinoxColor, kPathAlpha));
        summerSolsticePath_.setPathColor(colorWithHexAlpha(kJuneSolsticeColor, kPathAlpha));
        winterSolsticePath_.setPathColor(colorWithHexAlpha(kDecemberSolsticeColor, kPathAlpha));
    } else {
        skyObjectPath_.setPathColor(colorWithHexAlpha(kMoonColor, kPathAlpha));
    }
}

void ARDrawingView::setSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions) {
    skyObjectPositions_ = std::move(positions);
    skyObjectPath_.setPathPositions(skyObjectPositions_);
    skyObjectLabels_.clear();
    const QFont font = Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 12);
    for (const TRARSkyObjectPosition& p : skyObjectPositions_) {
        if (p.isMajorPosition())
            skyObjectLabels_.emplace_back(labelText(timeFormatter(), p.time()), QColor(Qt::white), font, p);
    }
}

std::vector<TRAROverlayText> ARDrawingView::seasonLabels(const std::vector<TRARSkyObjectPosition>& positions) const {
    std::vector<TRAROverlayText> labels;
    const QFont font = Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 12);
    for (const TRARSkyObjectPosition& p : positions) {
        if (!p.isMajorPosition())
            continue;
        const QString text =
            labelText(timeFormatter(), p.time()) + QLatin1Char(' ') + labelText(dateLabelFormatter(), p.time());
        labels.emplace_back(text, QColor(Qt::white), font, p);
    }
    return labels;
}

void ARDrawingView::setEquinoxSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions) {
    equinoxSkyObjectPositions_ = std::move(positions);
    equinoxPath_.setPathPositions(equinoxSkyObjectPositions_);
    equinoxLabels_ = seasonLabels(equinoxSkyObjectPositions_);
}

void ARDrawingView::setSummerSolsticeSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions) {
    summerSolsticeSkyObjectPositions_ = std::move(positions);
    summerSolsticePath_.setPathPositions(summerSolsticeSkyObjectPositions_);
    summerSolsticeLabels_ = seasonLabels(summerSolsticeSkyObjectPositions_);
}

void ARDrawingView::setWinterSolsticeSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions) {
    winterSolsticeSkyObjectPositions_ = std::move(positions);
    winterSolsticePath_.setPathPositions(winterSolsticeSkyObjectPositions_);
    winterSolsticeLabels_ = seasonLabels(winterSolsticeSkyObjectPositions_);
}

void ARDrawingView::setProjectionCameraTransform(const ARMatrix4& matrix) {
    givenProjectionCameraTransform_ = matrix;
    if (azimuthOffset_ == 0) {
        projectionCameraTransform_ = matrix;
        return;
    }
    // Adding d to the azimuth turns the projected direction (-cos a, sin a) in its plane:
    // (x, y) -> (x cos d + y sin d, -x sin d + y cos d). Column-major, element (r, c) at 4c + r.
    const double c = std::cos(azimuthOffset_);
    const double s = std::sin(azimuthOffset_);
    const ARMatrix4 turn{c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    multiplyMatrices(projectionCameraTransform_, matrix, turn);
}

void ARDrawingView::setAzimuthOffset(double radians) {
    azimuthOffset_ = std::isfinite(radians) ? radians : 0.0;
    setProjectionCameraTransform(givenProjectionCameraTransform_);
    update();
}

QPointF ARDrawingView::getViewLocationOfHorizontalCoordinate(const HorizontalCoordinate& coordinate,
                                                             bool allowingPointsBehind) const {
    return ARUtilities::projectAltitudeAzimuth(coordinate.altitude(), coordinate.azimuth(), width(), height(),
                                               projectionCameraTransform_, allowingPointsBehind);
}

float ARDrawingView::labelRotation() const {
    Acceleration g;
    if (motionManager_) {
        if (const auto motion = motionManager_->deviceMotion())
            g = motion->gravity;
    }
    return static_cast<float>(-(std::atan2(g.y, g.x) + M_PI / 2));
}

void ARDrawingView::drawRect(QPainter& context, const QRectF& r) {
    const ARMatrix4& m = projectionCameraTransform_;
    using enum DisplaySwitch;
    const SkyDisplaySwitches& switches = *displaySwitches_;
    if (switches.shows(Horizon))
        drawHorizon(context);
    std::vector<TRAROverlayPath*> paths;
    if (switches.shows(EquinoxPath))
        paths.push_back(&equinoxPath_);
    if (switches.shows(SummerSolsticePath))
        paths.push_back(&summerSolsticePath_);
    if (switches.shows(WinterSolsticePath))
        paths.push_back(&winterSolsticePath_);
    paths.push_back(&skyObjectPath_);
    drawPaths(context, r, paths);

    const float theta = labelRotation();
    // No label over another: the compass letters first, which never make way (not even for the
    // markers and controls over the overlay), then the degrees, the hours and the dates, which make
    // way for everything before them.
    OverlayLabelSpace labelSpace;
    if (switches.shows(Horizon)) {
        for (std::size_t i = 0; i < kCompassLetterCount; ++i)
            horizonLabels_[i].draw(context, r, m, theta, 0, 0);
    }
    for (const QRectF& reserved : reservedLabelRects_)
        labelSpace.reserve(reserved);
    if (switches.shows(Horizon)) {
        for (std::size_t i = kCompassLetterCount; i < horizonLabels_.size(); ++i)
            horizonLabels_[i].draw(context, r, m, theta, 0, 0);
    }
    for (TRAROverlayText& label : skyObjectLabels_)
        label.draw(context, r, m, theta, 0, 30);
    if (switches.shows(EquinoxPath) && switches.shows(EquinoxSolsticeDates)) {
        for (TRAROverlayText& label : equinoxLabels_)
            label.draw(context, r, m, theta, 0, 20);
    }
    if (switches.shows(SummerSolsticePath) && switches.shows(EquinoxSolsticeDates)) {
        for (TRAROverlayText& label : summerSolsticeLabels_)
            label.draw(context, r, m, theta, 40, 0);
    }
    if (switches.shows(WinterSolsticePath) && switches.shows(EquinoxSolsticeDates)) {
        for (TRAROverlayText& label : winterSolsticeLabels_)
            label.draw(context, r, m, theta, -40, 0);
    }
    drawnLabelRects_ = labelSpace.claimed();
    labelPlaces_ = labelSpace.asked();
}

void ARDrawingView::setReservedLabelRects(std::vector<QRectF> rects) {
    if (rects == reservedLabelRects_)
        return;
    // The labels that make way, or come back, are those whose places meet an old or a new
    // rectangle, and then those their places meet (a label kept out by one of them); a longer
    // chain of labels, each kept out by the next, is not looked for. Only there the overlay changes.
    auto meetsAny = [](const QRectF& place, const std::vector<QRectF>& others) {
        return std::any_of(others.begin(), others.end(), [&](const QRectF& o) { return o.intersects(place); });
    };
    std::vector<QRectF> moved;
    for (const QRectF& place : labelPlaces_) {
        if (meetsAny(place, reservedLabelRects_) || meetsAny(place, rects))
            moved.push_back(place);
    }
    QRegion dirty;
    for (const QRectF& place : labelPlaces_) {
        if (meetsAny(place, moved))
            dirty += place.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    reservedLabelRects_ = std::move(rects);
    if (!dirty.isEmpty())
        update(dirty);
}

// Put away (another module in front; not a minimised window), the view gives back its layer: the
// size of the whole view, 5 MiB at ratio 2. The next frame makes it anew.
void ARDrawingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        pathLayer_ = QImage();
}

void ARDrawingView::drawThroughLayer(QPainter& context, const QRectF& view, const std::vector<QRectF>& areas,
                                     double alpha, const std::function<void(QPainter&)>& paint) {
    const qreal dpr = context.device() ? context.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(static_cast<int>(std::ceil(view.width() * dpr)),
                       static_cast<int>(std::ceil(view.height() * dpr)));
    if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192) {
        context.save();
        context.setOpacity(context.opacity() * alpha);
        paint(context);
        context.restore();
        return;
    }
    if (pathLayer_.size() != pixels || pathLayer_.devicePixelRatio() != dpr) {
        pathLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        pathLayer_.setDevicePixelRatio(dpr);
    }
    LayerTiles tiles(pixels, dpr, view.topLeft());
    for (const QRectF& area : areas)
        tiles.mark(area);
    const std::vector<QRect> used = tiles.runs();
    if (used.empty())
        return;
    // the layer is clear where this drawing is laid over; what earlier drawings left elsewhere is not
    // laid over (and is cleared before a later one lays its tile over)
    for (const QRect& run : used) {
        for (int y = run.top(); y <= run.bottom(); ++y)
            std::memset(pathLayer_.scanLine(y) + run.left() * 4, 0, static_cast<std::size_t>(run.width()) * 4);
    }
    {
        QPainter layer(&pathLayer_);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.translate(-view.topLeft());
        paint(layer);
    }
    context.save();
    context.setOpacity(context.opacity() * alpha);
    for (const QRect& run : used) {
        context.drawImage(
            QRectF(view.x() + run.x() / dpr, view.y() + run.y() / dpr, run.width() / dpr, run.height() / dpr),
            pathLayer_, QRectF(run));
    }
    context.restore();
}

void ARDrawingView::drawPaths(QPainter& context, const QRectF& r, const std::vector<TRAROverlayPath*>& paths) {
    const ARMatrix4& m = projectionCameraTransform_;
    std::vector<TRAROverlayPath*> drawn;
    for (TRAROverlayPath* path : paths) {
        if (path->pathPositions().empty())
            continue;
        path->prepare(r, m);
        drawn.push_back(path);
    }
    if (drawn.empty())
        return;
    // one translucency for every colour involved, else each path is drawn as it is
    const float alpha = drawn.front()->pathColor().alphaF();
    bool shared = alpha > 0.0f && alpha < 1.0f;
    for (const TRAROverlayPath* path : drawn) {
        shared = shared && path->pathColor().alphaF() == alpha &&
                 (!path->majorPositionColor() || path->majorPositionColor()->alphaF() == alpha);
    }
    if (!shared) {
        for (TRAROverlayPath* path : drawn)
            path->paint(context);
        return;
    }
    auto opaque = [](QColor c) {
        c.setAlphaF(1.0f);
        return c;
    };
    // where the lines (with their mitred joins) and the dots may paint
    std::vector<QRectF> areas;
    for (const TRAROverlayPath* path : drawn) {
        if (path->pathVisible())
            appendPieceBounds(areas, path->bezierPath(), 2 * TRAROverlayPath::kLineWidth + 1);
        const double dot = static_cast<double>(path->majorPositionRadius()) + 2;
        for (const QPointF& c : path->dots())
            areas.emplace_back(c.x() - dot, c.y() - dot, 2 * dot, 2 * dot);
    }
    drawThroughLayer(context, r, areas, static_cast<double>(alpha), [&](QPainter& layer) {
        for (TRAROverlayPath* path : drawn) {
            const QColor color = path->pathColor();
            const std::optional<QColor> major = path->majorPositionColor();
            path->setPathColor(opaque(color));
            if (major)
                path->setMajorPositionColor(opaque(*major));
            path->paint(layer);
            path->setPathColor(color);
            path->setMajorPositionColor(major);
        }
    });
}

void ARDrawingView::drawHorizon(QPainter& context) {
    if (horizonCoordinates_.empty()) {
        for (int k = 0; k < 36; ++k)
            horizonCoordinates_.emplace_back(0.0, k * 0.17453292519943295);
    }
    const QRectF bounds(0, 0, width(), height());
    QPointF p[36];
    bool inside[36];
    for (int k = 0; k < 36; ++k) {
        p[k] = getViewLocationOfHorizontalCoordinate(horizonCoordinates_[static_cast<std::size_t>(k)], false);
        // left and top edges count as inside, right and bottom ones do not
        inside[k] = ARPointIsShown(p[k]) && p[k].x() >= bounds.left() && p[k].x() < bounds.right() &&
                    p[k].y() >= bounds.top() && p[k].y() < bounds.bottom();
    }
    ARPolyline line(bounds);
    int first = -1;
    bool usedFirst = false, usedLast = false;
    for (int k = 0; k < 36; ++k) {
        const bool used = ARPointIsShown(p[k]) && (inside[k] || inside[(k + 1) % 36] || inside[(k + 35) % 36]);
        if (!used)
            continue;
        if (first < 0)
            first = k;
        if (k == 0)
            usedFirst = true;
        if (k == 35)
            usedLast = true;
        // used points are joined in order of k, also across points that were left out
        line.lineTo(p[k]);
    }
    if (first >= 0 && usedFirst && usedLast)
        line.lineTo(p[first]);
    horizonPath_ = line.path();
    if (first < 0 || horizonPath_.isEmpty())
        return;
    // drawn opaque through a layer laid over at 0.8 (see drawPaths)
    constexpr double kHorizonWidth = 5;
    std::vector<QRectF> areas;
    appendPieceBounds(areas, horizonPath_, 2 * kHorizonWidth + 1);
    drawThroughLayer(context, bounds, areas, 0.8, [this](QPainter& layer) {
        QPen pen(colorWithHex(kHorizonColor), kHorizonWidth);
        pen.setCapStyle(Qt::FlatCap);
        layer.setPen(pen);
        layer.setBrush(Qt::NoBrush);
        layer.drawPath(horizonPath_);
    });
}

} // namespace tarvo
