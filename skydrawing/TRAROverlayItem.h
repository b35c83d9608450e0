#pragma once
// Something the sky overlays draw at projected sky positions: a path or a text label.
#include "skydrawing/ARUtilities.h"
#include <QPainter>
#include <QRectF>

namespace tarvo {

class TRAROverlayItem {
public:
    virtual ~TRAROverlayItem() = default;
    virtual void draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform) = 0;
    virtual void draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform, double offsetX,
                      double offsetY) = 0;
    // Items that turn with the device; the default draws nothing.
    virtual void draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform, float rotation,
                      double offsetX, double offsetY) {
        (void)context, (void)rect, (void)projectionTransform, (void)rotation, (void)offsetX, (void)offsetY;
    }
};

} // namespace tarvo
