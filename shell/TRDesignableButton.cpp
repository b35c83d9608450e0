/*
 * Keeps a corner radius, a border width and a border colour for a Button and paints its background
 * from them: a rounded fill in the background colour, then a border stroked inside the bounds.
 * Each setter stores a cleaned value and calls appearanceChanged so that the next paint uses it.
 */
#include "shell/TRDesignableButton.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
// Negative values and NaN or infinity become 0, so a radius of -4 draws square corners and a width
// of NaN draws no border.
double sane(double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; }
} // namespace

TRDesignableButton::TRDesignableButton(QWidget* parent) : Button(parent) {}

TRDesignableButton::TRDesignableButton(const QString& title, QWidget* parent) : Button(title, parent) {}

void TRDesignableButton::setCornerRadius(double radius) {
    cornerRadius_ = sane(radius);
    appearanceChanged();
}

void TRDesignableButton::setBorderWidth(double width) {
    borderWidth_ = sane(width);
    appearanceChanged();
}

void TRDesignableButton::setBorderColor(const QColor& color) {
    borderColor_ = color;
    appearanceChanged();
}

void TRDesignableButton::paintBackground(QPainter& p) {
    const QRectF r = QRectF(rect());
    // The radius is capped at half the shorter side: a 100×40 button with radius 30 is drawn with
    // 20, a full pill.
    const double radius = std::min(cornerRadius_, std::min(r.width(), r.height()) / 2.0);
    QPainterPath outline;
    outline.addRoundedRect(r, radius, radius);
    if (backgroundColor().alpha() > 0)
        p.fillPath(outline, backgroundColor());
    if (borderWidth_ > 0 && borderColor_.isValid() && borderColor_.alpha() > 0) {
        // Drawn inside the bounds, as a layer border is.
        const double half = borderWidth_ / 2.0;
        const QRectF inner = r.adjusted(half, half, -half, -half);
        // The pen is centred on the inset path, so a width of 4 insets by 2 and its outer edge
        // meets the bounds; the radius shrinks by the same 2 (20 becomes 18) so the curves stay
        // concentric with the fill.
        const double innerRadius = std::max(0.0, radius - half);
        QPainterPath border;
        border.addRoundedRect(inner, innerRadius, innerRadius);
        p.save();
        p.setPen(QPen(borderColor_, borderWidth_));
        p.setBrush(Qt::NoBrush);
        p.drawPath(border);
        p.restore();
    }
}

} // namespace tarvo
