#include "platform/ui/Switch.h"

#include "platform/ui/Animation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tarvo {

Switch::Switch(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void Switch::setOn(bool on, bool animated) {
    on_ = on;
    if (!animated) {
        position_ = on ? 1 : 0;
        update();
        return;
    }
    const double from = position_;
    const double to = on ? 1 : 0;
    Animation::run(this, 0.2, [this, from, to](double t) {
        position_ = from + (to - from) * t;
        update();
    });
}

void Switch::setOnTintColor(const QColor& color) {
    onTint_ = color;
    update();
}

void Switch::userToggle() {
    setOn(!on_, true);
    emit valueChanged(on_);
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = track.height() / 2;
    const QColor off(255, 255, 255, 50);
    QColor fill;
    fill.setRgbF(off.redF() + (onTint_.redF() - off.redF()) * position_,
                 off.greenF() + (onTint_.greenF() - off.greenF()) * position_,
                 off.blueF() + (onTint_.blueF() - off.blueF()) * position_,
                 off.alphaF() + (onTint_.alphaF() - off.alphaF()) * position_);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    const double x = track.left() + 2 + position_ * (track.width() - 4 - knob);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
        p.drawRoundedRect(track, r, r);
    }
}

void Switch::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void Switch::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint()))
        userToggle();
}

void Switch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        userToggle();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tarvo
