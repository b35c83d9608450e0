/*
 * Installs itself as an event filter on a view and every widget inside it, including children
 * added later. It turns left-button drags that start on non-control widgets into a Began, Changed,
 * Ended sequence reported through one callback. Translation is measured from a global anchor, so
 * it holds across child widgets, and setTranslation shifts that anchor.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QMouseEvent>

namespace tarvo {

PanGestureRecognizer::PanGestureRecognizer(Action action, QObject* parent)
    : QObject(parent), action_(std::move(action)) {}

PanGestureRecognizer::~PanGestureRecognizer() { removeFromView(); }

void PanGestureRecognizer::addToView(QWidget* view) {
    removeFromView();
    view_ = view;
    if (view)
        watchTree(view);
}

void PanGestureRecognizer::watchTree(QWidget* root) {
    root->installEventFilter(this);
    // findChildren is recursive, so nested widgets are watched too.
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void PanGestureRecognizer::removeFromView() {
    if (view_) {
        view_->removeEventFilter(this);
        for (QWidget* child : view_->findChildren<QWidget*>())
            child->removeEventFilter(this);
    }
    view_ = nullptr;
    tracking_ = false;
    state_ = State::Ended;
}

void PanGestureRecognizer::setTranslation(QPointF translation) {
    // keep the pointer where it is: the anchor moves so that the pointer reads `translation`
    anchor_ += translation_ - translation;
    translation_ = translation;
}

bool PanGestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded && view_) {
        // The widget added is filtered itself, but widgets it already contains are not.
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !view_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // controls keep their own presses; only the backdrop starts a pan
        if (mouse->button() != Qt::LeftButton || qobject_cast<QAbstractButton*>(widget))
            return false;
        // A widget that takes focus on click keeps its presses, unless it is the view itself.
        if (widget->focusPolicy() & Qt::ClickFocus && widget != view_)
            return false;
        tracking_ = true;
        state_ = State::Began;
        anchor_ = mouse->globalPosition();
        translation_ = QPointF();
        return true;
    }
    case QEvent::MouseMove: {
        if (!tracking_)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        translation_ = mouse->globalPosition() - anchor_;
        // The action runs before state_ becomes Changed, so the first move after a press reports
        // Began.
        if (action_)
            action_(*this);
        state_ = State::Changed;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!tracking_)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        translation_ = mouse->globalPosition() - anchor_;
        tracking_ = false;
        state_ = State::Ended;
        // The release reports Ended with the final translation.
        if (action_)
            action_(*this);
        return true;
    }
    default:
        return false;
    }
}

} // namespace tarvo
