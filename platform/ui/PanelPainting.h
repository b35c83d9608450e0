#pragma once
// Painting shared by the interface's screens and panels.
#include <QColor>
#include <QRectF>

class QPainter;

namespace tarvo {

// The dark navy behind the screens, their bars and the status strip.
inline QColor screenBackgroundColor() { return QColor(0x0F, 0x1C, 0x2C); }

// Fills `rect` as a panel with rounded corners of `radius` in `color`; the painter is left
// antialiased.
void fillRoundedPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);

} // namespace tarvo
