/*
 * Sizes the target widget to fill its host once at construction, then again on every Resize of the
 * host, caught through an event filter installed on the host.
 */
#include "platform/ui/FillParent.h"

#include <QEvent>

namespace tarvo {

FillParent::FillParent(QWidget* target, QWidget* host) : QObject(target), target_(target), host_(host) {
    if (host_) {
        host_->installEventFilter(this);
        if (target_)
            target_->setGeometry(target_->parentWidget() == host_ ? host_->rect() : QRect(QPoint(0, 0), host_->size()));
    }
}

FillParent::~FillParent() {
    if (host_)
        host_->removeEventFilter(this);
}

bool FillParent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize && target_ && host_) {
        target_->setGeometry(host_->rect());
    }
    // Returning false lets the host still handle its own resize.
    return false;
}

} // namespace tarvo
