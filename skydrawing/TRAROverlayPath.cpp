/*
 * Draws a sky path in two steps. prepare projects the samples, builds the broken polyline,
 * collects dot centres and returns the area to repaint; paint then draws what prepare left in the
 * members, dots first. overlayDotPicture keeps a static list of drawn dots keyed by colour,
 * radius, ratio and rim, so a repeated dot costs a lookup and an image copy. overlayPictureScale
 * gives the ratio a painter really draws at.
 */
#include "skydrawing/TRAROverlayPath.h"
#include <QImage>
#include <QPaintDevice>
#include <QPen>
#include <cmath>
#include <utility>
#include <vector>

namespace tarvo {

const QImage& overlayDotPicture(const QColor& color, float radius, qreal dpr, const QColor& rim) {
    struct Key {
        QRgb rgba;
        float radius;
        qreal dpr;
        QRgb rim;
        bool operator==(const Key&) const = default;
    };
    static std::vector<std::pair<Key, QImage>> cache;
    // Every transparent rim is keyed as 0, so dots that differ only in an invisible rim share one
    // entry.
    const Key key{color.rgba(), radius, dpr, rim.alpha() > 0 ? rim.rgba() : 0};
    for (const auto& [k, image] : cache) {
        if (k == key)
            return image;
    }
    const float diameter = 2.0f * radius;
    // One point of margin on each side leaves room for antialiasing and the rim. Example: radius
    // 10 at ratio 2 gives ceil(22 * 2) = 44 pixels, which is 22 points.
    const int side = static_cast<int>(std::ceil((diameter + 2) * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The centre is measured in points: 44 pixels / 2 / 2 = 11.
    const double centre = side / dpr / 2;
    painter.drawEllipse(QRectF(centre - radius, centre - radius, diameter, diameter));
    if (rim.alpha() > 0) {
        painter.setPen(QPen(rim, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(centre - radius, centre - radius, diameter, diameter));
    }
    painter.end();
    // Past 64 entries the whole list is emptied, which ends every reference handed out earlier.
    if (cache.size() > 64)
        cache.clear();
    cache.emplace_back(key, std::move(image));
    return cache.back().second;
}

qreal overlayPictureScale(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    // This is the length of the transformed x axis, so rotation does not hide scaling. Example:
    // scale 2 turned by 90 degrees gives m11 = 0 and m12 = 2, so the scale is 2.
    const qreal scale = std::hypot(t.m11(), t.m12());
    return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

// The default path colour is yellow at 65% opacity.
TRAROverlayPath::TRAROverlayPath() : pathColor_(QColor::fromRgbF(1.0f, 1.0f, 0.0f, 0.65f)) {}

void TRAROverlayPath::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform, double,
                           double) {
    draw(context, rect, projectionTransform);
}

void TRAROverlayPath::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform) {
    if (pathPositions_.empty())
        return;
    prepare(rect, projectionTransform);
    paint(context);
}

QRectF TRAROverlayPath::prepare(const QRectF& rect, const ARMatrix4& projectionTransform) {
    dots_.clear();
    if (pathPositions_.empty()) {
        // nothing is drawn, and the last polyline stays as it was
        return QRectF();
    }
    ARPolyline line(rect);
    pathVisible_ = false;
    bool previousShown = false;
    const double reach = static_cast<double>(majorPositionRadius_);
    // The clip area is widened by the dot radius, so a dot whose centre lies just outside still
    // shows the part that reaches in.
    const QRectF dotArea = line.clipRect().adjusted(-reach, -reach, reach, reach);
    QRectF extent;
    for (const TRARSkyObjectPosition& sample : pathPositions_) {
        QPointF p = ARHiddenPoint();
        if (sample.coordinate())
            p = ARUtilities::getViewLocationOfHorizontalCoordinate(*sample.coordinate(), rect, projectionTransform,
                                                                   false);
        const bool shown = ARPointIsShown(p);
        if (shown) {
            // Starting a new piece after a hidden sample stops the line from jumping straight
            // across the hidden stretch.
            if (!previousShown)
                line.breakLine();
            line.lineTo(p);
            pathVisible_ = true;
            if (shouldStrokeMajorPositions_ && sample.isMajorPosition()) {
                const QPointF c = line.finite(p);
                if (dotArea.contains(c)) {
                    dots_.push_back(c);
                    // The dot's box plus one point of margin: radius 10 gives a 22 by 22 box
                    // around the centre.
                    extent |= QRectF(c.x() - reach - 1, c.y() - reach - 1, 2 * reach + 2, 2 * reach + 2);
                }
            }
        }
        previousShown = shown;
    }
    bezierPath_ = line.path();
    if (pathVisible_ && !bezierPath_.isEmpty())
        extent |=
            bezierPath_.controlPointRect().adjusted(-kLineWidth * 2, -kLineWidth * 2, kLineWidth * 2, kLineWidth * 2);
    return extent;
}

void TRAROverlayPath::paint(QPainter& context) const {
    const qreal dpr = context.device() ? context.device()->devicePixelRatioF() : 1.0;
    // the dots first, at once, then the line over them
    if (!dots_.empty()) {
        // Dots without their own colour take the path colour.
        const QImage& dot = overlayDotPicture(majorPositionColor_.value_or(pathColor_), majorPositionRadius_, dpr);
        // The picture's width in points, so each dot is centred on its projected point.
        const double side = dot.width() / dpr;
        for (const QPointF& c : dots_)
            context.drawImage(QRectF(c.x() - side / 2, c.y() - side / 2, side, side), dot);
    }
    if (pathVisible_) {
        // Saving and restoring keeps the caller's pen and brush unchanged after the line is
        // stroked.
        context.save();
        QPen pen(pathColor_, kLineWidth);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        context.setPen(pen);
        context.setBrush(Qt::NoBrush);
        context.drawPath(bezierPath_);
        context.restore();
    }
}

} // namespace tarvo
