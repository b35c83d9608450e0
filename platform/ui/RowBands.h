#pragma once
// Painting a tall area in bands of rows. Qt's raster engine hands a fill of more than about 95 spans
// (a span: a run of pixels of one row that get the same coverage) to its thread pool in pieces and
// waits for them; for pictures made again many times a second (a camera frame, a layer over it)
// waking the pool's threads costs more than the fill itself. Clipped to bands of a few rows of the
// device, each fill stays on the painting thread. What is painted is the same either way (smoothed
// edges of a turned fill may come out a few units apart). (Header only: the camera layer, below the
// widgets, uses it too.)
#include "platform/ui/PaintRatio.h"

#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <algorithm>

namespace tarvo {

// Rows of a band for a fill with one span a row (a picture or a gradient filling a rectangle).
inline constexpr int kPaintBandRows = 64;
// Rows of a band for a fill with smoothed edges (a few spans a row), also turned.
inline constexpr int kSmoothPaintBandRows = 16;

// Calls `paint` once for each band of `rows` rows of the device that `area` (in the painter's
// coordinates, turned or not) covers, with the painter's clip narrowed to that band. A turned painter
// without smoothed edges paints it in one go.
template <typename Paint>
void paintInRowBands(QPainter& painter, const QRectF& area, Paint&& paint, int rows = kPaintBandRows) {
    const qreal dpr = paintRatioOf(painter);
    const QTransform world = painter.worldTransform();
    // (a turned fill without smoothed edges may take or leave an edge pixel otherwise)
    const bool turned = world.type() > QTransform::TxScale;
    if (!(dpr > 0) || rows < 1 || !world.isInvertible() ||
        (turned && !painter.testRenderHint(QPainter::Antialiasing))) {
        paint(painter);
        return;
    }
    // the area on the device (in points: the painter's coordinates before any transform), and its
    // rows as the painter rounds a clip's edges
    const QRectF onDevice = world.mapRect(area);
    const int top = qRound(onDevice.top() * dpr);
    const int bottom = qRound(onDevice.bottom() * dpr);
    if (bottom <= top)
        return;
    const int first = top - ((top % rows) + rows) % rows;
    for (int row = first; row < bottom; row += rows) {
        const int from = std::max(row, top);
        const int to = std::min(row + rows, bottom);
        painter.save();
        painter.resetTransform();
        painter.setClipRect(QRectF(onDevice.left(), from / dpr, onDevice.width(), (to - from) / dpr),
                            Qt::IntersectClip);
        painter.setWorldTransform(world);
        paint(painter);
        painter.restore();
    }
}

} // namespace tarvo
