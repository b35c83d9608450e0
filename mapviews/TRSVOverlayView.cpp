/*
 * Builds and draws the panorama overlay's items. The twelve horizon labels are made once at
 * construction. Each setter for the day's or a season's samples rebuilds that set's dots, labels
 * and path. updateWithPanoramaView gives the camera to every item so each finds its screen point,
 * and each paint runs drawRect, which draws what the display switches allow from back to front. No
 * setter recomputes screen points, so new items get theirs only at the next
 * updateWithPanoramaView.
 */
#include "mapviews/TRSVOverlayView.h"
#include "platform/ui/Fonts.h"
#include "skydrawing/OverlayLabelSpace.h"
#include "skydrawing/ARLabelFormatters.h"
#include "skydrawing/ARShared.h"
#include "platform/panorama/PanoramaView.h"
#include "platform/ui/TRColors.h"

#include <QPaintEvent>

namespace tarvo {

namespace {

// The radius of every TRSVOverlayCircle built here: hour dots, season dots and the projection dot
// on the horizon alike.
constexpr double kDotRadius = 0.02;
constexpr const char* kLabelFace = "AvenirNextCondensed-DemiBold";

// Any type other than the sun takes the moon's colour.
QColor bodyColour(SkyObjectType type, double alpha) {
    return colorWithHexAlpha(type != SkyObjectTypeSun ? TRPalette::kMoon : TRPalette::kSun, alpha);
}

// An absent time gives an empty label.
QString textOf(const std::optional<Instant>& time, DateFormatter& formatter) {
    return time ? QString::fromStdString(formatter.stringFromDate(*time)) : QString();
}

} // namespace

// Mouse events pass through to the panorama, and with no system background only the items are
// painted. An in-memory switch set is installed here so displaySwitches_ is never null, because
// drawRect dereferences it without a check.
TRSVOverlayView::TRSVOverlayView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    initialize();
    setDisplaySwitches(std::make_shared<SkyDisplaySwitches>());
}

TRSVOverlayView::~TRSVOverlayView() = default;

void TRSVOverlayView::setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches) {
    // The callback ignores which switch changed and asks for a full redraw; its token replaces the
    // one kept for the previous set.
    displaySwitchesObservation_ = switches->observe([this](DisplaySwitch) { setNeedsDisplay(); });
    displaySwitches_ = std::move(switches);
    setNeedsDisplay();
}

void TRSVOverlayView::initialize() {
    skyObjectOverlayItems_.reserve(24);
    skyObjectTextOverlayItems_.reserve(24);
    const QColor white(Qt::white);
    struct Bearing {
        const char* text;
        int bearing;
    };
    // The cardinal letters at 14 points go in first, then the other eight multiples of 30 degrees
    // at 12 points with a degree sign: twelve labels, all at pitch 0.
    static constexpr Bearing cardinals[] = {{"N", 0}, {"E", 90}, {"S", 180}, {"W", 270}};
    for (const Bearing& b : cardinals)
        horizonTextOverlayItems_.emplace_back(QString::fromLatin1(b.text), white,
                                              Fonts::font(QString::fromLatin1(kLabelFace), 14),
                                              static_cast<float>(b.bearing), 0.0f);
    for (int bearing : {30, 60, 120, 150, 210, 240, 300, 330})
        horizonTextOverlayItems_.emplace_back(QString::number(bearing) + QChar(0x00B0), white,
                                              Fonts::font(QString::fromLatin1(kLabelFace), 12),
                                              static_cast<float>(bearing), 0.0f);
}

DateFormatter& TRSVOverlayView::timeFormatter() const {
    // A single static set of formatters serves every overlay view; this view's zone picks the
    // formatter from it at each call.
    static ar::LabelFormatters formatters;
    return formatters.forZone(timeZone_);
}

DateFormatter& TRSVOverlayView::dateLabelFormatter() const {
    // One static formatter serves every view, so its zone is set again at each call, using the
    // default zone when none was handed; use the reference before another view calls this with
    // another zone.
    static DateFormatter formatter("MMM d");
    formatter.setTimeZone(timeZone_ ? *timeZone_ : TimeZone::defaultZone());
    return formatter;
}

void TRSVOverlayView::rebuildDayItems() {
    // Both lists are cleared and refilled in step, one dot and one label per sample in sample
    // order, so index i of each list refers to the same sample.
    skyObjectOverlayItems_.clear();
    skyObjectTextOverlayItems_.clear();
    // The colour here, and the picture name below, are read as they stand at this call;
    // setSkyObjectType and setSkyObjectImage rebuild nothing, so their changes show only after the
    // next rebuild.
    const QColor dot = bodyColour(skyObjectType_, 1);
    if (skyObjectPositions_) {
        DateFormatter& formatter = timeFormatter();
        const QFont font = Fonts::font(QString::fromLatin1(kLabelFace), 12);
        for (const TRSVSkyObjectPosition& s : *skyObjectPositions_) {
            const auto heading = static_cast<float>(s.heading());
            const auto pitch = static_cast<float>(s.pitch());
            skyObjectOverlayItems_.emplace_back(dot, heading, pitch, static_cast<float>(kDotRadius));
            skyObjectTextOverlayItems_.emplace_back(textOf(s.time(), formatter), QColor(Qt::white), font, heading,
                                                    pitch);
        }
    }
    // The picture is a square a tenth of the view's smaller side, measured at rebuild time: a 390
    // by 844 view gives 39, and a later resize keeps that size until the next rebuild.
    const float side = static_cast<float>(std::min(width(), height())) * 0.1f;
    const TRSVSkyObjectPosition current = currentSkyObjectPosition_.value_or(TRSVSkyObjectPosition());
    currentPositionOverlay_.emplace(skyObjectImage_, side, side, static_cast<float>(current.heading()),
                                    static_cast<float>(current.pitch()));
    // The projection dot keeps the body's heading but has pitch 0, which puts it on the horizon
    // below the picture.
    currentPositionProjectionOverlay_.emplace(dot, static_cast<float>(current.heading()), 0.0f,
                                              static_cast<float>(kDotRadius));
    setNeedsDisplay();
}

void TRSVOverlayView::setSkyObjectPositions(Positions positions) {
    // The samples are stored first and the path copies the stored value, so the path and
    // rebuildDayItems see the same samples; the path is drawn at alpha 0.75 over opaque dots.
    skyObjectPositions_ = std::move(positions);
    skyObjectPath_.setPathPositions(skyObjectPositions_);
    skyObjectPath_.setPathColor(bodyColour(skyObjectType_, 0.75));
    rebuildDayItems();
}

void TRSVOverlayView::setCurrentSkyObjectPosition(std::optional<TRSVSkyObjectPosition> position) {
    currentSkyObjectPosition_ = std::move(position);
    rebuildDayItems();
}

// Shared by the three season setters, which differ only in their palette colour and the members
// they pass. The samples are stored before the path copies them; the dots are opaque and the path
// is at half alpha.
void TRSVOverlayView::setSeasonPositions(Positions positions, std::uint32_t colour, TRSVOverlayPath& path,
                                         std::vector<TRSVOverlayCircle>& dots, std::vector<TRSVOverlayText>& labels,
                                         Positions& stored) {
    stored = std::move(positions);
    dots.clear();
    labels.clear();
    path.setPathPositions(stored);
    path.setPathColor(colorWithHexAlpha(colour, 0.5));
    if (stored) {
        DateFormatter& time = timeFormatter();
        DateFormatter& date = dateLabelFormatter();
        const QFont font = Fonts::font(QString::fromLatin1(kLabelFace), 12);
        for (const TRSVSkyObjectPosition& s : *stored) {
            const auto heading = static_cast<float>(s.heading());
            const auto pitch = static_cast<float>(s.pitch());
            dots.emplace_back(colorWithHex(colour), heading, pitch, static_cast<float>(kDotRadius));
            // Each label is the hour text, a space, then the "MMM d" date; a sample with no time
            // gives a single space.
            labels.emplace_back(QStringLiteral("%1 %2").arg(textOf(s.time(), time), textOf(s.time(), date)),
                                QColor(Qt::white), font, heading, pitch);
        }
    }
    setNeedsDisplay();
}

void TRSVOverlayView::setEquinoxSkyObjectPositions(Positions positions) {
    setSeasonPositions(std::move(positions), TRPalette::kEquinox, equinoxSkyObjectPath_, equinoxSkyObjectOverlayItems_,
                       equinoxSkyObjectTextOverlayItems_, equinoxSkyObjectPositions_);
}

void TRSVOverlayView::setSummerSolsticeSkyObjectPositions(Positions positions) {
    setSeasonPositions(std::move(positions), TRPalette::kJuneSolstice, summerSolsticeSkyObjectPath_,
                       summerSolsticeSkyObjectOverlayItems_, summerSolsticeSkyObjectTextOverlayItems_,
                       summerSolsticeSkyObjectPositions_);
}

void TRSVOverlayView::setWinterSolsticeSkyObjectPositions(Positions positions) {
    setSeasonPositions(std::move(positions), TRPalette::kDecemberSolstice, winterSolsticeSkyObjectPath_,
                       winterSolsticeSkyObjectOverlayItems_, winterSolsticeSkyObjectTextOverlayItems_,
                       winterSolsticeSkyObjectPositions_);
}

void TRSVOverlayView::updateWithPanoramaView(const PanoramaView& view) {
    horizon_.updateWithPanoramaView(view);
    // Every item of every list is updated whether or not its switch shows it, so turning a switch
    // on needs no camera update to place its items.
    for (auto* list : {&horizonTextOverlayItems_, &skyObjectTextOverlayItems_, &equinoxSkyObjectTextOverlayItems_,
                       &winterSolsticeSkyObjectTextOverlayItems_, &summerSolsticeSkyObjectTextOverlayItems_})
        for (TRSVOverlayText& item : *list)
            item.updateWithPanoramaView(view);
    for (auto* list : {&skyObjectOverlayItems_, &equinoxSkyObjectOverlayItems_, &winterSolsticeSkyObjectOverlayItems_,
                       &summerSolsticeSkyObjectOverlayItems_})
        for (TRSVOverlayCircle& item : *list)
            item.updateWithPanoramaView(view);
    for (TRSVOverlayPath* path :
         {&skyObjectPath_, &equinoxSkyObjectPath_, &winterSolsticeSkyObjectPath_, &summerSolsticeSkyObjectPath_})
        path->updateWithPanoramaView(view);
    if (currentPositionOverlay_)
        currentPositionOverlay_->updateWithPanoramaView(view);
    if (currentPositionProjectionOverlay_)
        currentPositionProjectionOverlay_->updateWithPanoramaView(view);
}

void TRSVOverlayView::setNeedsDisplay() {
    // The count rises on every request, while Qt merges pending update calls into one paint, so it
    // counts requests, not paints.
    ++needsDisplayCount_;
    update();
}

void TRSVOverlayView::paintEvent(QPaintEvent* event) {
    QPainter context(this);
    drawRect(context, QRectF(rect()));
    (void)event;
}

void TRSVOverlayView::drawRect(QPainter& context, const QRectF& rect) {
    context.save();
    context.setRenderHint(QPainter::Antialiasing);
    // The overlay starts transparent over the panorama (a child widget is painted over what lies
    // below it in the same backing store, so it must not clear its area).
    const bool sun = skyObjectType_ == SkyObjectTypeSun;
    auto drawAll = [&](auto& items, double dx, double dy) {
        for (auto& item : items)
            item.draw(context, rect, dx, dy);
    };
    auto drawDots = [&](auto& items) {
        for (auto& item : items)
            item.draw(context, rect);
    };

    using enum DisplaySwitch;
    const SkyDisplaySwitches& switches = *displaySwitches_;
    if (switches.shows(Horizon))
        horizon_.draw(context, rect);
    // Season paths and dots are drawn only for the sun and only when their own switch is on; the
    // day's path, dots and hour labels are drawn whatever the switches say.
    if (sun) {
        if (switches.shows(EquinoxPath))
            equinoxSkyObjectPath_.draw(context, rect);
        if (switches.shows(SummerSolsticePath))
            summerSolsticeSkyObjectPath_.draw(context, rect);
        if (switches.shows(WinterSolsticePath))
            winterSolsticeSkyObjectPath_.draw(context, rect);
    }
    skyObjectPath_.draw(context, rect);
    OverlayLabelSpace labelSpace; // no label over another: the compass first, then the hours, then the dates
    drawAll(horizonTextOverlayItems_, 0, 0);
    if (sun) {
        if (switches.shows(EquinoxPath))
            drawDots(equinoxSkyObjectOverlayItems_);
        if (switches.shows(SummerSolsticePath))
            drawDots(summerSolsticeSkyObjectOverlayItems_);
        if (switches.shows(WinterSolsticePath))
            drawDots(winterSolsticeSkyObjectOverlayItems_);
    }
    drawDots(skyObjectOverlayItems_);
    drawAll(skyObjectTextOverlayItems_, 0, 20);
    // Date labels need both the dates switch and their own path's switch. The offsets place
    // equinox labels at (0, 20), December ones at (-40, 0) and June ones at (40, 0) from their
    // dots, and hour labels also use (0, 20).
    if (sun && switches.shows(EquinoxSolsticeDates)) {
        if (switches.shows(EquinoxPath))
            drawAll(equinoxSkyObjectTextOverlayItems_, 0, 20);
        if (switches.shows(WinterSolsticePath))
            drawAll(winterSolsticeSkyObjectTextOverlayItems_, -40, 0);
        if (switches.shows(SummerSolsticePath))
            drawAll(summerSolsticeSkyObjectTextOverlayItems_, 40, 0);
    }
    // The picture and its horizon dot are drawn last, over every path and label.
    if (currentPositionOverlay_)
        currentPositionOverlay_->draw(context, rect);
    if (currentPositionProjectionOverlay_)
        currentPositionProjectionOverlay_->draw(context, rect);
    context.restore();
}

} // namespace tarvo
