/*
 * Keeps one Keyboard that turns the input method's visibility changes into didShow and willHide
 * signals, recording whether it is shown and its end frame.
 */
#include "platform/ui/Keyboard.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace tarvo {

Keyboard& Keyboard::instance() {
    static Keyboard* keyboard = new Keyboard();
    return *keyboard;
}

Keyboard::Keyboard() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QInputMethod* im = app->inputMethod();
        connect(im, &QInputMethod::visibleChanged, this, [this, im] {
            // A visible keyboard with an empty rectangle posts nothing.
            if (im->isVisible() && !im->keyboardRectangle().isEmpty()) {
                postDidShow(im->keyboardRectangle());
            } else if (!im->isVisible() && shown_) {
                postWillHide();
            }
        });
    }
}

void Keyboard::postDidShow(const QRectF& endFrameGlobal) {
    shown_ = true;
    frame_ = endFrameGlobal;
    emit didShow(endFrameGlobal);
}

void Keyboard::postWillHide() {
    shown_ = false;
    emit willHide();
    // The frame is cleared only after the signal, so willHide handlers can still read frame().
    frame_ = QRectF();
}

} // namespace tarvo
