#pragma once
// Painting a tall area in bands of rows. Qt's raster engine hands a fill of more than about 96 rows
// to its thread pool in pieces of 64 rows and waits for them; for pictures made again many times a
// second (a camera frame, a layer over it) waking the pool's threads costs more than the fill
// itself. Clipped to bands of 64 rows of the device, each fill stays on the painting thread. What
// is painted is the same either way. (Header only: the camera layer, below the widgets, uses it too.)
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace tarvo {

inline constexpr int kPaintBandRows = 64;

// Calls `paint` once for each band of `area` (in the painter's coordinates), with the painter's clip
// narrowed to that band. A painter turned or sheared paints it once.
template <typename Paint>
void paintInRowBands(QPainter& painter, const QRectF& area, Paint&& paint)
{
    const QPaintDevice* device = painter.paintEngine() && painter.paintEngine()->paintDevice()
                                     ? painter.paintEngine()->paintDevice()
                                     : painter.device();
    const qreal dpr = device ? device->devicePixelRatioF() : 1.0;
    if (!(dpr > 0) || painter.worldTransform().type() > QTransform::TxTranslate) {
        paint(painter);
        return;
    }
    // the device's rows, as the painter rounds a clip's edges
    const double shift = painter.worldTransform().dy();
    const int top = qRound((area.top() + shift) * dpr);
    const int bottom = qRound((area.bottom() + shift) * dpr);
    if (bottom <= top)
        return;
    const int first = top - ((top % kPaintBandRows) + kPaintBandRows) % kPaintBandRows;
    for (int row = first; row < bottom; row += kPaintBandRows) {
        const int from = std::max(row, top);
        const int to = std::min(row + kPaintBandRows, bottom);
        painter.save();
        painter.setClipRect(QRectF(area.left(), from / dpr - shift, area.width(), (to - from) / dpr), Qt::IntersectClip);
        paint(painter);
        painter.restore();
    }
}

} // namespace tarvo
