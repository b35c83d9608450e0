/*
 * Turns sky directions (bearing and pitch) into shapes drawn over a panorama view: a horizon ring,
 * a body's path, and text, image and dot markers. Each item's updateWithPanoramaView projects its
 * directions through the view's pointForOrientation and stores the result. Its draw then paints
 * only from that stored state, so update must run after each view change and before drawing. Line
 * items share buildPolyline, which breaks the line at each direction whose point TRSVPointIsValid
 * rejects. Point items skip drawing when their single point is rejected.
 */
#include "mapviews/TRSVOverlayItem.h"
#include "platform/assets/AssetCatalog.h"
#include "skydrawing/ARPolyline.h"
#include "skydrawing/ARShared.h"
#include "skydrawing/TRAROverlayPath.h"
#include "platform/panorama/PanoramaView.h"
#include "platform/ui/TRColors.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

// Joins the points of `directions` (heading, pitch) in order; a direction with no point breaks the
// line. Segments are clipped a little outside the view, so a point far off screen (a direction
// nearly square to the camera) still gives a line running to the edge. Returns whether any point
// was placed; `closing` also joins the last point back to the first when both were placed.
template <class Directions>
bool buildPolyline(const PanoramaView& view, const Directions& directions, bool closing, QPainterPath& out) {
    // The line is bounded by the view's own rectangle; `finite` keeps each placed point usable
    // within it.
    ARPolyline line(QRectF(QPointF(0, 0), QSizeF(view.size())));
    bool visible = false;
    std::optional<QPointF> first;
    bool lastValid = false;
    bool firstSeen = false;
    // Only the first direction decides `first`. If that one is rejected, `first` stays empty and
    // no closing segment is drawn.
    for (const auto& d : directions) {
        const QPointF p = view.pointForOrientation(d.first, d.second);
        const bool valid = TRSVPointIsValid(p);
        if (!firstSeen) {
            firstSeen = true;
            if (valid)
                first = p;
        }
        if (valid) {
            line.lineTo(line.finite(p));
            visible = true;
        } else {
            line.breakLine();
        }
        lastValid = valid;
    }
    // Closing needs both ends placed. A ring whose last or first point is off the view stays open
    // rather than bridging a gap.
    if (closing && lastValid && first)
        line.lineTo(line.finite(*first));
    out = line.path();
    return visible;
}

} // namespace

TRSVOverlayHorizon::TRSVOverlayHorizon() : horizonColor_(colorWithHex(TRPalette::kBlue)) {}

void TRSVOverlayHorizon::updateWithPanoramaView(const PanoramaView& panoramaView) {
    // Eight bearings at pitch 0: 0, 45, …, 315. With closing set, 315 is joined back to 0 to
    // complete the ring.
    std::vector<std::pair<double, double>> bearings;
    for (int b = 0; b < 360; b += 45)
        bearings.emplace_back(b, 0.0);
    horizonVisible_ = buildPolyline(panoramaView, bearings, true, bezierPath_);
}

void TRSVOverlayHorizon::draw(QPainter& context, const QRectF&) {
    if (!horizonVisible_)
        return;
    context.strokePath(bezierPath_, QPen(horizonColor_, kLineWidth));
}

TRSVOverlayPath::TRSVOverlayPath() : pathColor_(QColor::fromRgbF(1, 1, 0, 0.65f)) {}

void TRSVOverlayPath::updateWithPanoramaView(const PanoramaView& panoramaView) {
    // Without positions, neither `bezierPath_` nor `pathVisible_` changes, so the last built path
    // keeps being drawn.
    if (!pathPositions_)
        return;
    std::vector<std::pair<double, double>> directions;
    directions.reserve(pathPositions_->size());
    for (const TRSVSkyObjectPosition& s : *pathPositions_)
        directions.emplace_back(s.heading(), s.pitch());
    pathVisible_ = buildPolyline(panoramaView, directions, false, bezierPath_);
}

void TRSVOverlayPath::draw(QPainter& context, const QRectF&) {
    if (!pathVisible_)
        return;
    context.strokePath(bezierPath_, QPen(pathColor_, kLineWidth));
}

TRSVOverlayText::TRSVOverlayText(const QString& text, const QColor& color, const QFont& font, float bearing,
                                 float pitch)
    : bearing_(bearing), pitch_(pitch), label_(text, color, font, 0.0, 0.0) {}

void TRSVOverlayText::updateWithPanoramaView(const PanoramaView& panoramaView) {
    screenLocation_ = panoramaView.pointForOrientation(bearing_, pitch_);
}

// The same as drawing with no offset.
void TRSVOverlayText::draw(QPainter& context, const QRectF& inRect) { draw(context, inRect, 0, 0); }

void TRSVOverlayText::draw(QPainter& context, const QRectF& inRect, double offsetX, double offsetY) {
    if (!TRSVPointIsValid(screenLocation_))
        return;
    label_.draw(context, inRect, screenLocation_, 0.0f, offsetX, offsetY);
}

TRSVOverlayImage::TRSVOverlayImage(const QString& image, float width, float height, float bearing, float pitch)
    : bearing_(bearing), pitch_(pitch), width_(width), height_(height), image_(image) {}

void TRSVOverlayImage::updateWithPanoramaView(const PanoramaView& panoramaView) {
    screenLocation_ = panoramaView.pointForOrientation(bearing_, pitch_);
}

void TRSVOverlayImage::draw(QPainter& context, const QRectF& inRect) {
    // `!(width_ > 0)` also rejects a NaN size, which `width_ <= 0` would let through.
    if (!TRSVPointIsValid(screenLocation_) || image_.isEmpty() || !(width_ > 0) || !(height_ > 0))
        return;
    // Centred on the projected point. A width of 20 at x = 100 spans 90 to 110.
    const QRectF frame(screenLocation_.x() - width_ / 2.0, screenLocation_.y() - height_ / 2.0, width_, height_);
    if (!frame.intersects(inRect))
        return;
    // With no paint device, the picture is requested at ratio 1.
    const qreal dpr = context.device() ? context.device()->devicePixelRatioF() : 1.0;
    const QImage picture = AssetCatalog::image(image_, frame.size(), dpr);
    if (!picture.isNull())
        context.drawImage(frame, picture);
}

TRSVOverlayCircle::TRSVOverlayCircle(const QColor& color, float bearing, float pitch, float radius)
    : bearing_(bearing), pitch_(pitch), radius_(radius), color_(color) {}

void TRSVOverlayCircle::updateWithPanoramaView(const PanoramaView& panoramaView) {
    screenLocation_ = panoramaView.pointForOrientation(bearing_, pitch_);
}

void TRSVOverlayCircle::draw(QPainter& context, const QRectF& inRect) {
    if (!TRSVPointIsValid(screenLocation_))
        return;
    // The radius is a fraction of the rectangle's smaller side. A radius of 0.01 in a 400×300 rect
    // gives r = 3, so the square is 6×6.
    const double r = static_cast<float>(radius_ * static_cast<float>(std::min(inRect.width(), inRect.height())));
    const QRectF square(screenLocation_.x() - r, screenLocation_.y() - r, 2 * r, 2 * r);
    // The 2-pixel margin lets a dot whose rim just reaches the rect still be drawn.
    if (!square.adjusted(-2, -2, 2, 2).intersects(inRect))
        return;
    // A thin dark rim keeps the dot readable over a bright sky. The dot is drawn once per colour,
    // size and ratio and copied at whole device pixels.
    const qreal dpr = overlayPictureScale(context);
    const QImage& dot = overlayDotPicture(color_, static_cast<float>(r), dpr, QColor(0, 0, 0, 90));
    // The cached picture's device-pixel width divided by the ratio gives its logical size. The dot
    // is drawn at that size, centred on the point, whatever the computed r.
    const double side = dot.width() / dpr;
    context.drawImage(QRectF(screenLocation_.x() - side / 2, screenLocation_.y() - side / 2, side, side), dot);
}

} // namespace tarvo
