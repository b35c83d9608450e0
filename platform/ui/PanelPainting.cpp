/*
 * Fills a rounded-rectangle path with antialiasing switched on, leaving that hint set on the
 * caller's painter.
 */
#include "platform/ui/PanelPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvo {

void fillRoundedPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace tarvo
