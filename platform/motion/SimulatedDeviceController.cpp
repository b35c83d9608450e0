/*
 * Turns mouse drags and key presses on the attached objects into nudges of a simulated device, and
 * emits poseChanged after each one. A left or right press starts a drag and records its position.
 * Each move converts the change since the last position into degrees. Only the release of the
 * button that started the drag ends it. Objects attached for keys only pass every non-key event
 * through untouched.
 */
#include "platform/motion/SimulatedDeviceController.h"
#include <QKeyEvent>
#include <QMouseEvent>

namespace tarvo {

// An empty pointer falls back to the process's shared device.
SimulatedDeviceController::SimulatedDeviceController(std::shared_ptr<SimulatedDevice> device, QObject* parent)
    : QObject(parent), device_(device ? std::move(device) : SimulatedDevice::shared()) {}

void SimulatedDeviceController::attach(QObject* target) {
    if (target)
        target->installEventFilter(this);
}

void SimulatedDeviceController::attachKeys(QObject* target) {
    if (!target)
        return;
    // Only the most recent keys-only target is remembered.
    keysOnly_ = target;
    target->installEventFilter(this);
}

bool SimulatedDeviceController::eventFilter(QObject* watched, QEvent* event) {
    // For a keys-only target, mouse and all other non-key events go straight to the base filter.
    if (watched == keysOnly_ && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
            dragging_ = e->button();
            last_ = e->position();
            // The press is consumed so the widget does not also act on it.
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (dragging_ == Qt::NoButton)
            break;
        // The change is measured from the previous move, so turning accumulates smoothly. Dragging
        // 10 points right at 0.2 degrees per point gives yaw -2. Screen y grows downward, so
        // dragging down raises pitch. A right-button drag maps x to roll.
        const QPointF d = e->position() - last_;
        last_ = e->position();
        if (dragging_ == Qt::LeftButton)
            device_->nudge(-d.x() * degreesPerPoint_, d.y() * degreesPerPoint_, 0.0);
        else
            device_->nudge(0.0, 0.0, d.x() * degreesPerPoint_);
        emit poseChanged();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A release of the other button is not consumed and does not end the drag.
        if (e->button() == dragging_) {
            dragging_ = Qt::NoButton;
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        // Shift is not in the mask, so shifted letters still move the device.
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            break; // shortcuts
        const double s = kKeyStepDegrees;
        switch (e->key()) {
        case Qt::Key_A:
            device_->nudge(-s, 0, 0);
            break;
        case Qt::Key_D:
            device_->nudge(s, 0, 0);
            break;
        case Qt::Key_W:
            device_->nudge(0, s, 0);
            break;
        case Qt::Key_S:
            device_->nudge(0, -s, 0);
            break;
        case Qt::Key_Q:
            device_->nudge(0, 0, -s);
            break;
        case Qt::Key_E:
            device_->nudge(0, 0, s);
            break;
        case Qt::Key_Home: {
            // Home keeps the heading and zeroes pitch and roll.
            DevicePose p = device_->pose();
            device_->setPose(DevicePose{p.yaw, 0.0, 0.0});
            break;
        }
        default:
            // Unhandled keys reach the base filter and emit no signal.
            return QObject::eventFilter(watched, event);
        }
        emit poseChanged();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarvo
