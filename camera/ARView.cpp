#include "camera/ARView.h"
#include "services/SkyReadout.h"
#include "astronomy/SunObject.h"
#include "camera/SkyObjectViewFactory.h"
#include "platform/system/LocationProvider.h"
#include "platform/ui/Animation.h"
#include "platform/ui/FirstFrame.h"
#include <QRegion>
#include <QResizeEvent>
#include <cmath>

namespace tarvo {

namespace {
constexpr double kArrowAnimationSeconds = static_cast<double>(0.15f);
constexpr double kArrowBackgroundTransitionSeconds = static_cast<double>(0.2f);
constexpr double kArrowImageTransitionSeconds = 0.25;
constexpr double kArrowSide = 105.0;
const QSizeF kArrowSize(100, 35);
// In a low window the disc keeps this far below the middle of the shown part, where a level
// device's horizon and its compass letters (plates about 25 points high) are drawn; it is never
// made smaller than kSmallestArrowSide.
constexpr double kCompassLetterRoom = 16.0;
constexpr double kSmallestArrowSide = 64.0;

QRectF lerp(const QRectF& a, const QRectF& b, double t) {
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
                  a.height() + (b.height() - a.height()) * t);
}
QSizeF lerp(const QSizeF& a, const QSizeF& b, double t) {
    return QSizeF(a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}
double lerp(double a, double b, double t) { return a + (b - a) * t; }
} // namespace

ARView::ARView(QWidget* parent) : QWidget(parent) {
    captureView_ = new TRCameraPreviewView(this);
    captureView_->setGeometry(rect());
    captureView_->lower();
    arDrawingView_ = new ARDrawingView(this);
    markerLayer_ = new ARMarkerLayer(this);
    arDrawingView_->setGeometry(rect());
    markerLayer_->setGeometry(rect());
    arDrawingView_->installEventFilter(this);
    setDisplaySwitches(std::make_shared<SkyDisplaySwitches>());

    arrowBackground_ = std::make_shared<ARImageView>(QStringLiteral("sun_arrow_bg"));
    arrowBackground_->setPictureSize(QSizeF(kArrowSide, kArrowSide));
    arrowBackground_->setHidden(true);
    arrowBackground_->setAlpha(0);
    arrowBackground_->setFrame(arrowDiscHiddenFrame());
    markerLayer_->addSubview(arrowBackground_);

    arrowView_ = std::make_shared<ARImageView>(QStringLiteral("sun_arrow"));
    arrowView_->setPictureSize(kArrowSize);
    arrowView_->setSize(kArrowSize);
    arrowView_->setCenter(arrowBackground_->center());
    arrowView_->setHidden(true);
    markerLayer_->addSubview(arrowView_);
}

ARView::~ARView() {
    displayLink_.reset();
    if (motionManager_)
        motionManager_->stopDeviceMotionUpdates();
}

QRectF ARView::visibleRect() const {
    const QRectF whole(rect());
    if (!visibleRect_)
        return whole;
    const QRectF shown = visibleRect_->intersected(whole);
    return shown.isEmpty() ? whole : shown;
}

void ARView::setVisibleRect(const std::optional<QRectF>& rect) {
    if (rect == visibleRect_)
        return;
    visibleRect_ = rect;
    setNeedsMarkerFrame();
    layoutSubviews();
}

void ARView::setCoveredBottom(double points) {
    if (points == coveredBottom_)
        return;
    coveredBottom_ = points;
    setNeedsMarkerFrame();
    layoutSubviews();
}

ARView::ArrowPlace ARView::arrowPlace() const {
    const QRectF shown = visibleRect();
    const double y = shown.top() + std::min(0.67 * shown.height(), shown.height() - 72.5);
    const double low = shown.bottom() - coveredBottom_ - 4; // the disc's lowest edge, above the panel
    if (y + kArrowSide / 2 <= low)
        return {QPointF(shown.center().x(), y), kArrowSide};
    // raised above the panel, and in a band too short for it under the horizon's letters, smaller
    const double side = std::clamp(low - (shown.center().y() + kCompassLetterRoom), kSmallestArrowSide, kArrowSide);
    return {QPointF(shown.center().x(), std::max(shown.top() + side / 2, low - side / 2)), side};
}

QPointF ARView::arrowCenter() const { return arrowPlace().center; }

double ARView::arrowDiscSide() const { return arrowPlace().side; }

QSizeF ARView::arrowSize() const { return kArrowSize * (arrowDiscSide() / kArrowSide); }

QRectF ARView::arrowDiscFrame() const {
    const auto [c, side] = arrowPlace();
    return QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
}

QRectF ARView::arrowDiscHiddenFrame() const {
    // before the arrow was ever shown the disc grows from the arrow's place, later from the middle
    return QRectF(arrowEverShown_ ? visibleRect().center() : arrowCenter(), QSizeF(0, 0));
}

void ARView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    wakeDisplayLink();
    layoutSubviews();
    // the perspective is made for the view's aspect: a new shape needs a new one
    if (projectionSetting_ && width() > 0 && height() > 0) {
        const auto [fieldOfView, zoom] = *projectionSetting_;
        configureProjection(fieldOfView, zoom);
    }
}

void ARView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window paints what its widgets hold when it handles its update request: the stale paths
    // are computed just before, so that the paint shows them (and the updates they ask for join it).
    QWidget* shown = window();
    if (shown == paintWatchedWindow_)
        return;
    if (paintWatchedWindow_)
        paintWatchedWindow_->removeEventFilter(this);
    paintWatchedWindow_ = shown;
    shown->installEventFilter(this);
}

bool ARView::eventFilter(QObject* watched, QEvent* event) {
    // (a grab paints without an update request: the overlay's own paint is the last moment)
    if (event->type() == QEvent::UpdateRequest || (event->type() == QEvent::Paint && watched == arDrawingView_))
        updatePathsIfNeeded();
    // A running view paints no window without its markers and overlay: when the window paints
    // before the frame loop's first tick, that tick's step runs first.
    if (event->type() == QEvent::UpdateRequest && inForeground_ && !drawnInputs_ && displayLink_ &&
        !displayLink_->isPaused())
        onDisplayLink(*displayLink_);
    return QWidget::eventFilter(watched, event);
}

void ARView::layoutSubviews() {
    captureView_->setGeometry(rect());
    arDrawingView_->setGeometry(rect());
    markerLayer_->setGeometry(rect());
    placeArrow();
}

void ARView::placeArrow() {
    // The arrow and its disc stand where the view's current shape puts them, also while they
    // grow in or the disc shrinks away (the animations take their ends from here at every step).
    arrowView_->setCenter(arrowCenter());
    if (arrowAppearing_ || arrowHiding_)
        return;
    if (!arrowView_->isHidden())
        arrowView_->setSize(arrowSize());
    arrowBackground_->setFrame(arrowView_->isHidden() ? arrowDiscHiddenFrame() : arrowDiscFrame());
}

// ---------------------------------------------------------------------------------------------
// Projection

QPointF ARView::getViewLocationOfHorizontalCoordinate(const HorizontalCoordinate& coordinate,
                                                      bool allowingPointsBehind) const {
    return ARUtilities::projectAltitudeAzimuth(coordinate.altitude(), coordinate.azimuth() + azimuthOffset_, width(),
                                               height(), projectionCameraTransform_, allowingPointsBehind);
}

void ARView::configureProjection(float fieldOfView, double zoomFactor) {
    setNeedsFrame();
    projectionSetting_ = std::make_pair(fieldOfView, zoomFactor);
    // A view that has no size yet gets its perspective when it is given one.
    if (width() <= 0 || height() <= 0)
        return;
    projectionSize_ = size();
    const double aspect = static_cast<double>(width()) / static_cast<double>(height());
    horizontalFOV_ = makeCameraProjection(projectionTransform_, fieldOfView, zoomFactor, aspect);
}

// ---------------------------------------------------------------------------------------------
// Running

void ARView::start() {
    startDeviceMotion();
    startDisplayLink();
    started_ = true;
}

void ARView::stop() {
    stopDeviceMotion();
    stopDisplayLink();
    started_ = false;
}

// ---------------------------------------------------------------------------------------------
// Motion and the frame loop

void ARView::startDeviceMotion() {
    if (motionManager_)
        motionManager_->stopDeviceMotionUpdates();
    motionManager_ = std::make_shared<DeviceMotionManager>();
    arDrawingView_->setMotionManager(motionManager_);
    motionManager_->setShowsDeviceMovementDisplay(false);
    motionManager_->setDeviceMotionUpdateInterval(0.01);
    motionManager_->startDeviceMotionUpdatesUsingReferenceFrame(AttitudeReferenceFrame::XTrueNorthZVertical);
    movementWatch_ = motionManager_->observeMovement([this] { wakeDisplayLink(); });
}

void ARView::stopDeviceMotion() {
    if (motionManager_)
        motionManager_->stopDeviceMotionUpdates();
    movementWatch_.reset();
    motionManager_.reset();
    arDrawingView_->setMotionManager(nullptr);
}

void ARView::startDisplayLink() {
    stopDisplayLink();
    dozing_ = false;
    displayLink_ = std::make_unique<DisplayLink>([this](DisplayLink& link) { onDisplayLink(link); });
    displayLink_->setPreferredFramesPerSecond(60);
    displayLink_->addToRunLoop();
}

void ARView::stopDisplayLink() {
    if (!displayLink_)
        return;
    displayLink_->setPaused(true);
    displayLink_->invalidate();
    displayLink_.reset();
}

namespace {
// The turn of markers and labels for the device's tilt.
double rollForGravity(const Acceleration& g) { return -(std::atan2(g.y, g.x) + M_PI / 2); }
} // namespace

ARView::FrameInputs ARView::frameInputs(double roll) const {
    return FrameInputs{cameraTransform_, projectionTransform_, roll,         azimuthOffset_,
                       size(),           frameGeneration_,     inForeground_};
}

void ARView::wakeDisplayLink() {
    if (!dozing_)
        return;
    dozing_ = false;
    if (displayLink_)
        displayLink_->setPaused(false);
}

void ARView::onDisplayLink(DisplayLink& link) {
    if (!motionManager_)
        return;
    const auto motion = motionManager_->deviceMotion();
    if (!motion)
        return;
    matrixFromRotationMatrix(cameraTransform_, motion->rotationMatrix());
    if (drawnInputs_ && *drawnInputs_ == frameInputs(rollForGravity(motion->gravity))) {
        // the same frame again: nothing to paint, and with a still device no reason to tick on
        if (motionManager_->isStill()) {
            dozing_ = true;
            link.setPaused(true);
        }
        return;
    }
    drawFrame();
}

void ARView::drawFrame() {
    if (!inForeground_)
        return;
    updatePathsIfNeeded();
    // a view that was never shown has had no resize events yet
    if (arDrawingView_->size() != size() || markerLayer_->size() != size())
        layoutSubviews();
    // (nor, when it was resized while hidden, its perspective for the new shape)
    if (projectionSetting_ && projectionSize_ != size())
        configureProjection(projectionSetting_->first, projectionSetting_->second);

    multiplyMatrices(projectionCameraTransform_, projectionTransform_, cameraTransform_);
    arDrawingView_->setProjectionCameraTransform(projectionCameraTransform_);

    Acceleration g;
    if (motionManager_) {
        if (const auto motion = motionManager_->deviceMotion())
            g = motion->gravity;
    }
    const double r = rollForGravity(g);
    // The same view of the sky with only the chosen time or the arrow changed: the paths and
    // labels stay where they are, and only the markers that moved are painted again.
    const bool markersOnly = drawnInputs_ && !overlayChanged_ && drawnInputs_->sameView(frameInputs(r));
    const std::vector<QRectF> before = markersOnly ? movingMarkerRects() : std::vector<QRectF>();
    if (!markersOnly)
        arDrawingView_->update();
    // the part of the view the screen shows decides what counts as on screen and where the arrow is
    const QRectF shown = visibleRect();
    const double L = shown.left();
    const double T = shown.top();
    const double R = shown.right();
    const double B = shown.bottom();

    bool hide = false;
    for (const auto& view : skyObjectViews_) {
        if (!view->coord())
            break;
        const QPointF p = getViewLocationOfHorizontalCoordinate(*view->coord(), false);
        const bool shown = ARPointIsShown(p);
        if (shown) {
            view->setCenter(p);
            view->setRotation(r);
        }
        view->setHidden(!shown);
        const double x = view->center().x();
        const double y = view->center().y();
        if (x > L + 20 && x < R - 20 && y > T + 20 && y < B - 20 && !view->isHidden() && arrowView_->isHidden()) {
            hide = true;
            continue;
        }
        if (x > L + 40 && x < R - 40 && y > T + 40 && y < B - 40 && !view->isHidden())
            hide = hide || !arrowView_->isHidden();
    }

    if (!currentSkyObjectPosition_)
        calculatePositionForSelectedTime();
    auto place = [&](const std::shared_ptr<SkyObjectView>& marker, const std::optional<HorizontalCoordinate>& c) {
        if (!marker)
            return;
        const QPointF p = c ? getViewLocationOfHorizontalCoordinate(*c, false) : ARHiddenPoint();
        if (ARPointIsShown(p)) {
            marker->setCenter(p);
            marker->setRotation(r);
            marker->setHidden(false);
        } else {
            marker->setHidden(true);
        }
    };
    place(currentSkyObjectView_, currentSkyObjectPosition_);
    place(currentSkyObjectHorizonProjection_,
          currentSkyObjectHorizonProjection_ ? currentSkyObjectHorizonProjection_->coord() : std::nullopt);

    if (hide) {
        hideArrow();
    } else {
        if (!currentSkyObjectPosition_)
            calculatePositionForSelectedTime();
        if (currentSkyObjectPosition_) {
            const QPointF p = getViewLocationOfHorizontalCoordinate(*currentSkyObjectPosition_, true);
            const QPointF c = shown.center();
            showArrowWithAngle(std::atan2(p.y() - c.y(), p.x() - c.x()));
        }
    }
    placeArrow();
    reserveLabelRoom(); // repaints the overlay where labels make way or come back
    if (markersOnly) {
        QRegion dirty;
        const std::vector<QRectF> after = movingMarkerRects();
        for (const auto* rects : {&before, &after}) {
            for (const QRectF& rect : *rects)
                dirty += rect.toAlignedRect();
        }
        markerLayer_->update(dirty);
    } else {
        markerLayer_->update();
    }
    overlayChanged_ = false;
    drawnInputs_ = frameInputs(r);
    ++framesDrawn_;
}

std::vector<QRectF> ARView::movingMarkerRects() const {
    std::vector<QRectF> rects;
    for (const auto& marker : {currentSkyObjectView_, currentSkyObjectHorizonProjection_}) {
        if (marker)
            rects.push_back(marker->drawnRect());
    }
    rects.push_back(arrowView_->drawnRect());
    rects.push_back(arrowBackground_->drawnRect());
    return rects;
}

void ARView::reserveLabelRoom() {
    // The overlay's labels make way for what the marker layer paints over them where a label
    // would be hidden: the marker of the chosen time, its foot on the horizon and the arrow with
    // its disc (where they end up, also while they grow in).
    std::vector<QRectF> taken;
    for (const auto& marker : {currentSkyObjectView_, currentSkyObjectHorizonProjection_}) {
        if (marker && !marker->isHidden())
            taken.push_back(marker->drawnRect());
    }
    if (!arrowView_->isHidden() || arrowAppearing_) {
        const QPointF c = arrowCenter();
        const QSizeF arrow = arrowSize();
        const double reach = std::max(arrowDiscSide(), std::hypot(arrow.width(), arrow.height())) / 2 + 1;
        taken.emplace_back(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach);
    }
    if (coveringControls_) {
        for (const QRectF& control : coveringControls_())
            taken.push_back(control);
    }
    arDrawingView_->setReservedLabelRects(std::move(taken));
}

// ---------------------------------------------------------------------------------------------
// What the screen hears from the location service

void ARView::locationDidFail() {
    updatePathsIfNeeded(); // the path stays, its markers go
    setNeedsFrame();
    for (const auto& view : skyObjectViews_)
        markerLayer_->removeFromSuperview(view.get());
    skyObjectViews_.clear();
    markerLayer_->update();
}

void ARView::headingDidChange(const Heading& heading) {
    if (heading.trueHeading < 0) {
        stopDisplayLink();
        return;
    }
    // A valid heading brings back a frame loop that a heading loss stopped, while the view runs.
    if (started_ && (!displayLink_ || (displayLink_->isPaused() && !dozing_)))
        startDisplayLink();
}

// ---------------------------------------------------------------------------------------------
// Model

void ARView::removeSelectedMarkers() {
    if (currentSkyObjectView_)
        markerLayer_->removeFromSuperview(currentSkyObjectView_.get());
    if (currentSkyObjectHorizonProjection_)
        markerLayer_->removeFromSuperview(currentSkyObjectHorizonProjection_.get());
    currentSkyObjectView_.reset();
    currentSkyObjectHorizonProjection_.reset();
}

void ARView::setSkyObject(std::shared_ptr<SkyObject> body) {
    setNeedsFrame();
    skyObject_ = std::move(body);
    removeSelectedMarkers();
    arDrawingView_->setSkyObjectType(skyObject_ ? skyObject_->skyObjectType() : SkyObjectTypeSun);
    if (skyObject_ && skyObject_->skyObjectType() != SkyObjectTypeSun)
        calculateEquinoxAndSolstices(); // only clears them: the overlay drops them at once
    setNeedsPaths();
}

void ARView::setSkyObjectViews(std::vector<std::shared_ptr<SkyObjectView>> views) {
    updatePathsIfNeeded(); // views given now are not replaced by a computation still due
    setNeedsFrame();
    skyObjectViews_ = std::move(views);
    if (selectedLocation_ && selectedLocation_->addressTimeZone()) {
        for (const auto& view : skyObjectViews_)
            view->setTimeZone(placeZone_);
    }
}

void ARView::setDate(std::optional<Instant> date) {
    setNeedsFrame();
    date_ = date;
    removeSelectedMarkers();
    setNeedsPaths();
}

void ARView::setSelectedPosition(Instant time, std::optional<HorizontalCoordinate> position) {
    setNeedsMarkerFrame();
    selectedPositionTime_ = time;
    currentSkyObjectPosition_ = position;
    if (!pathsStale_) // else the marker is placed with the paths
        calculatePositionForSelectedTime();
}

void ARView::setSelectedLocation(std::shared_ptr<TRLocation> place) {
    setNeedsFrame();
    selectedLocation_ = std::move(place);
    // the labels and samples keep the zone they have until the shown place's address names one
    if (const auto zone = selectedLocation_ ? selectedLocation_->addressTimeZone() : std::nullopt)
        placeZone_ = zone;
    if (placeZone_)
        arDrawingView_->setTimeZone(*placeZone_);
    if (updateRiseSetTimes_)
        updateRiseSetTimes_();
    setNeedsPaths();
}

void ARView::setPlaceTimeZone(const TimeZone& zone) {
    placeZone_ = zone;
    arDrawingView_->setTimeZone(zone);
    setNeedsPaths();
}

void ARView::setNeedsPaths() {
    setNeedsFrame();
    // the chosen time starts at the day's instant, as when the paths are computed at once
    if (date_ && skyObject_ && selectedLocation_ && !selectedPositionTime_)
        selectedPositionTime_ = date_;
    pathsStale_ = true;
    markerLayer_->update(); // brings the window's update request that computes them
}

void ARView::updatePathsIfNeeded() {
    if (!pathsStale_)
        return;
    pathsStale_ = false;
    calculateSkyObjectPositions();
    calculateEquinoxAndSolstices();
}

void ARView::applySampleCalendarZone() {
    if (placeZone_)
        sampleCalendar_.setTimeZone(*placeZone_);
}

std::vector<TRARSkyObjectPosition> ARView::daySamples(const DateComponents& day,
                                                      std::vector<std::shared_ptr<SkyObjectView>>* views) {
    const SkyObject& body = *skyObject_;
    // every half hour from 00:00 to the next midnight: the whole hours carry the major markers,
    // the half hours the minor ones (added after all of the major ones)
    const std::vector<SkySample> samples =
        dayPathSamples(body, selectedLocation_->clLocation(), day, sampleCalendar(), 30);
    std::vector<TRARSkyObjectPosition> path;
    path.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        path.emplace_back(samples[i].coordinate, samples[i].time);
        path.back().setIsMajorPosition(i % 2 == 0 && i + 1 < samples.size());
    }
    if (views) {
        for (int minor = 0; minor < 2; ++minor) {
            for (std::size_t i = static_cast<std::size_t>(minor); i + 1 < path.size(); i += 2) {
                const TRARSkyObjectPosition& sample = path[i];
                auto view = minor ? minorViewForTime(body, sample.time()) : majorViewForTime(body, sample.time());
                if (!view)
                    continue;
                view->setCoord(sample.coordinate());
                view->setHidden(true);
                markerLayer_->addSubview(view);
                views->push_back(std::move(view));
            }
        }
    }
    return path;
}

void ARView::calculateSkyObjectPositions() {
    setNeedsFrame();
    if (!date_ || !skyObject_ || !selectedLocation_)
        return;
    if (!selectedPositionTime_)
        selectedPositionTime_ = date_;
    for (const auto& view : skyObjectViews_)
        markerLayer_->removeFromSuperview(view.get());

    applySampleCalendarZone();
    const DateComponents day = sampleCalendar().components(*date_);
    std::vector<std::shared_ptr<SkyObjectView>> views;
    std::vector<TRARSkyObjectPosition> path = daySamples(day, &views);

    setSkyObjectViews(std::move(views));
    calculatePositionForSelectedTime();
    arDrawingView_->setSkyObjectPositions(std::move(path));
    markerLayer_->update();
}

void ARView::calculatePositionForSelectedTime() {
    setNeedsMarkerFrame();
    if (!date_ || !skyObject_ || !selectedLocation_)
        return;
    const SkyObject& body = *skyObject_;
    if (!currentSkyObjectView_) {
        currentSkyObjectView_ = selectedViewForTime(body, *date_);
        if (currentSkyObjectView_) {
            currentSkyObjectView_->setHidden(true);
            markerLayer_->addSubview(currentSkyObjectView_);
        }
    }
    if (!currentSkyObjectHorizonProjection_) {
        currentSkyObjectHorizonProjection_ = majorViewForTime(body, *date_);
        if (currentSkyObjectHorizonProjection_) {
            currentSkyObjectHorizonProjection_->setHidden(true);
            markerLayer_->insertSubviewBelow(currentSkyObjectHorizonProjection_, arrowBackground_.get());
        }
    }
    const std::optional<HorizontalCoordinate>& c = currentSkyObjectPosition_;
    if (currentSkyObjectView_)
        currentSkyObjectView_->setCoord(c);
    if (currentSkyObjectHorizonProjection_)
        currentSkyObjectHorizonProjection_->setCoord(c ? std::optional(HorizontalCoordinate(0.0, c->azimuth()))
                                                       : std::nullopt);
    if (currentSkyObjectView_)
        markerLayer_->bringSubviewToFront(currentSkyObjectView_.get());
    // a running frame loop repaints where the marker was and will be at its next tick
    if (!displayLink_ || displayLink_->isPaused())
        markerLayer_->update();
}

void ARView::calculateEquinoxAndSolstices() {
    setNeedsFrame();
    if (skyObject_ && skyObject_->skyObjectType() != SkyObjectTypeSun) {
        arDrawingView_->setEquinoxSkyObjectPositions({});
        arDrawingView_->setSummerSolsticeSkyObjectPositions({});
        arDrawingView_->setWinterSolsticeSkyObjectPositions({});
        return;
    }
    if (!date_ || !skyObject_ || !selectedLocation_)
        return;
    applySampleCalendarZone();
    auto seasonPath = [&](Instant season) -> std::vector<TRARSkyObjectPosition> {
        if (!season.isValid())
            return {};
        return daySamples(sampleCalendar().components(season), nullptr);
    };
    arDrawingView_->setEquinoxSkyObjectPositions(seasonPath(SunObject::vernalEquinoxForYear(*date_)));
    arDrawingView_->setSummerSolsticeSkyObjectPositions(seasonPath(SunObject::summerSolsticeForYear(*date_)));
    arDrawingView_->setWinterSolsticeSkyObjectPositions(seasonPath(SunObject::winterSolsticeForYear(*date_)));
}

// ---------------------------------------------------------------------------------------------
// Arrow

void ARView::setArrowBackground(const QString& imageName) {
    arrowBackground_->setImageName(imageName, 0.0);
    const int id = ++arrowBackgroundTransition_;
    Animation::run(
        this, kArrowBackgroundTransitionSeconds,
        [this, id](double t) {
            if (id == arrowBackgroundTransition_)
                arrowBackground_->setTransitionProgress(t);
            markerLayer_->update();
        },
        [this, id] {
            if (id == arrowBackgroundTransition_)
                arrowBackground_->setTransitionProgress(1.0);
        },
        QEasingCurve(QEasingCurve::Linear));
}

void ARView::setArrowImage(const QString& imageName) {
    arrowView_->setImageName(imageName, 0.0);
    const int id = ++arrowImageTransition_;
    Animation::run(
        this, kArrowImageTransitionSeconds,
        [this, id](double t) {
            if (id == arrowImageTransition_)
                arrowView_->setTransitionProgress(t);
            markerLayer_->update();
        },
        [this, id] {
            if (id == arrowImageTransition_)
                arrowView_->setTransitionProgress(1.0);
        },
        QEasingCurve(QEasingCurve::Linear));
}

void ARView::showArrowWithAngle(double radians) {
    if (std::isnan(radians))
        return;
    if (!arrowView_->isHidden() || arrowAppearing_) {
        arrowView_->setRotation(radians);
        return;
    }
    setNeedsMarkerFrame();
    arrowView_->setRotation(radians);
    arrowView_->setCenter(arrowCenter());
    if (!FirstFrame::isPainted()) {
        // Still before the window's first frame: the arrow is part of the first screen as it stands,
        // with no growing in that would hold the finished screen back.
        arrowEverShown_ = true;
        arrowHiding_ = false;
        ++backgroundAnimation_;
        ++arrowAnimation_;
        arrowBackground_->setFrame(arrowDiscFrame());
        arrowBackground_->setAlpha(1.0);
        arrowView_->setSize(arrowSize());
        arrowView_->setAlpha(1.0);
        arrowView_->setHidden(false);
        arrowBackground_->setHidden(false);
        markerLayer_->update();
        return;
    }
    arrowEverShown_ = true;
    arrowAppearing_ = true;
    arrowHiding_ = false;
    arrowView_->setSize(QSizeF(0, 0));
    arrowView_->setAlpha(0);

    const QRectF backgroundFrom = arrowBackground_->frame();
    const double backgroundAlphaFrom = arrowBackground_->alpha();
    const int backgroundId = ++backgroundAnimation_;
    const int arrowId = ++arrowAnimation_;
    Animation::run(
        this, kArrowAnimationSeconds,
        [=, this](double t) {
            // the disc grows toward where the arrow stands now (the view may change its shape meanwhile)
            if (backgroundId == backgroundAnimation_) {
                arrowBackground_->setFrame(lerp(backgroundFrom, arrowDiscFrame(), t));
                arrowBackground_->setAlpha(lerp(backgroundAlphaFrom, 1.0, t));
            }
            if (arrowId == arrowAnimation_) {
                arrowView_->setSize(lerp(QSizeF(0, 0), arrowSize(), t));
                arrowView_->setAlpha(t);
            }
            markerLayer_->update();
        },
        [this, arrowId] {
            if (arrowId != arrowAnimation_)
                return; // hidden meanwhile
            arrowView_->setHidden(false);
            arrowBackground_->setHidden(false);
            arrowAppearing_ = false;
            placeArrow();
            // The shown arrow is a new state of the frame: the next tick weighs it against the
            // markers (a still device would otherwise leave it standing over them).
            setNeedsMarkerFrame();
            markerLayer_->update();
        },
        QEasingCurve(QEasingCurve::OutQuad));
}

void ARView::hideArrow() {
    // an arrow still growing in counts as shown: its appearance is called off
    if (arrowView_->isHidden() && !arrowAppearing_)
        return;
    arrowView_->setHidden(true);
    arrowAppearing_ = false;
    ++arrowAnimation_;
    arrowHiding_ = true;
    setNeedsMarkerFrame();
    const QRectF from = arrowBackground_->frame();
    const double alphaFrom = arrowBackground_->alpha();
    const int id = ++backgroundAnimation_;
    Animation::run(
        this, kArrowAnimationSeconds,
        [=, this](double t) {
            if (id != backgroundAnimation_)
                return;
            arrowBackground_->setFrame(lerp(from, arrowDiscHiddenFrame(), t));
            arrowBackground_->setAlpha(lerp(alphaFrom, 0.0, t));
            markerLayer_->update();
        },
        [this, id] {
            if (id != backgroundAnimation_)
                return;
            arrowHiding_ = false;
            arrowBackground_->setFrame(arrowDiscHiddenFrame());
            arrowBackground_->setAlpha(0.0);
            setNeedsMarkerFrame();
            markerLayer_->update();
        },
        QEasingCurve(QEasingCurve::OutQuad));
}

// ---------------------------------------------------------------------------------------------
// Display switches

void ARView::setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches) {
    displaySwitchesObservation_ = switches->observe([this](DisplaySwitch) { setNeedsFrame(); });
    arDrawingView_->setDisplaySwitches(std::move(switches));
    setNeedsFrame();
}

} // namespace tarvo
