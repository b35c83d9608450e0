#pragma once
// The screen ratio of what a painter paints on, also when a widget's painting is redirected into a
// picture (a grab), where the painter's device is the widget. (Header only: the camera layer, below
// the widgets, uses it too.)
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace tarvo {

inline qreal paintRatioOf(const QPainter& painter) {
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

} // namespace tarvo
