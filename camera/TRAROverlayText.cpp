/*
 * A text label pinned to a sky position and drawn at the point where that position projects.
 * measure rebuilds the size and a prepared QStaticText whenever the text or font changes. The draw
 * overloads narrow down in steps: without a rotation or offset they pass zero, a coordinate is
 * then projected to a view point, and the last overload paints at that point.
 */
#include "camera/TRAROverlayText.h"
#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

namespace tarvo {

// The coordinate comes from the position, and may be absent, in which case nothing is drawn.
TRAROverlayText::TRAROverlayText(const QString& text, const QColor& color, const QFont& font,
                                 const TRARSkyObjectPosition& position)
    : coord_(position.coordinate()), text_(text), font_(font), color_(color), position_(position)
{
    measure();
}

TRAROverlayText::TRAROverlayText(const QString& text, const QColor& color, const QFont& font, double altitude,
                                 double azimuth)
    : altitude_(static_cast<float>(altitude)), azimuth_(static_cast<float>(azimuth)), text_(text), font_(font),
      color_(color)
{
    // The coordinate is built from the float copies, so it matches altitude_ and azimuth_ exactly.
    coord_ = HorizontalCoordinate(static_cast<double>(altitude_), static_cast<double>(azimuth_));
    measure();
}

void TRAROverlayText::setText(const QString& text)
{
    text_ = text;
    measure();
}

void TRAROverlayText::setFont(const QFont& font)
{
    font_ = font;
    measure();
}

void TRAROverlayText::measure()
{
    const QFontMetricsF metrics(font_);
    textSize_ = metrics.size(Qt::TextSingleLine, text_);
    staticText_ = QStaticText(text_);
    staticText_.setTextFormat(Qt::PlainText);
    staticText_.setPerformanceHint(QStaticText::AggressiveCaching);
    // Prepared with the identity transform, so the layout is done once per text and font rather
    // than at every draw.
    staticText_.prepare(QTransform(), font_);
}

void TRAROverlayText::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform)
{
    draw(context, rect, projectionTransform, 0.0, 0.0);
}

void TRAROverlayText::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform,
                           double offsetX, double offsetY)
{
    draw(context, rect, projectionTransform, 0.0f, offsetX, offsetY);
}

void TRAROverlayText::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform,
                           float rotation, double offsetX, double offsetY)
{
    if (!coord_)
        return;
    const QPointF p = ARUtilities::getViewLocationOfHorizontalCoordinate(*coord_, rect, projectionTransform, false);
    if (!ARPointIsShown(p))
        return;
    draw(context, rect, p, rotation, offsetX, offsetY);
}

void TRAROverlayText::draw(QPainter& context, const QRectF& rect, const QPointF& p, float rotation, double ox,
                           double oy)
{
    // Labels far outside the drawing would only cost time (and very far ones upset the rasteriser).
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    const double w = textSize_.width();
    const double h = textSize_.height();
    // The margin grows with the label and its offset. Example: w = 80, h = 20, ox = 10, oy = 0
    // gives a margin of 100, so the point must lie within 100 of the rect.
    const double margin = 10.0 + std::max(w, h) + std::fabs(ox) + std::fabs(oy);
    if (!rect.adjusted(-margin, -margin, margin, margin).contains(p))
        return;

    const double theta = static_cast<double>(rotation);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // The offset turns with the label. Example: a rotation of pi/2 with ox = 10, oy = 0 gives dx ≈
    // 0, dy = 10.
    const double dx = static_cast<float>(c * ox - s * oy);
    const double dy = static_cast<float>(s * ox + c * oy);

    context.save();
    context.translate(p.x() + dx, p.y() + dy);
    // QPainter::rotate takes degrees, but the rotation is held in radians.
    context.rotate(theta * 180.0 / M_PI);
    if (!hideBackground_) {
        QPainterPath background;
        // The backing is 5 wider on each side and 2 taller top and bottom than the text, with
        // corner radius 5.
        background.addRoundedRect(QRectF(-w / 2 - 5, -h / 2 - 2, w + 10, h + 4), 5, 5);
        context.fillPath(background, QColor::fromRgbF(0, 0, 0, 0.25f));
    }
    context.setFont(font_);
    context.setPen(color_);
    // Placing the top-left corner at (-w/2, -h/2) centres the text on the translated point.
    context.drawStaticText(QPointF(-w / 2, -h / 2), staticText_);
    context.restore();
}

} // namespace tarvo
