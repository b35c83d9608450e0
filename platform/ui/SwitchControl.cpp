/*
 * A checkable button painted as a phone-style switch. A user flip goes through nextCheckState,
 * which emits valueChanged after the state has changed. setOn and setOnTintColor change state or
 * colour quietly and request a repaint.
 */
#include "platform/ui/SwitchControl.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace tarvo {

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchControl::setOn(bool on) {
    const QSignalBlocker block(this);
    setChecked(on);
    update();
}

void SwitchControl::setOnTintColor(const QColor& color) {
    onTint_ = color;
    update();
}

void SwitchControl::nextCheckState() {
    QAbstractButton::nextCheckState();
    emit valueChanged(isChecked());
}

void SwitchControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = sizeHint();
    // The track always keeps the 51 by 31 hint size, centred in the widget rather than stretched;
    // a widget 71 wide puts the track's left edge at (71-51)/2=10.
    const QRectF track(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    const double radius = track.height() / 2.0;
    QColor trackColor = isChecked() ? onTint_ : QColor(0x78, 0x78, 0x80, 0x66);
    // When disabled the track keeps its hue at half opacity, so the off grey's alpha 0x66 (0.4)
    // becomes 0.2.
    if (!isEnabled()) trackColor.setAlphaF(trackColor.alphaF() * 0.5);
    QPainterPath path;
    path.addRoundedRect(track, radius, radius);
    p.fillPath(path, trackColor);
    const double knob = track.height() - 4.0;
    const double x = isChecked() ? track.right() - 2.0 - knob : track.left() + 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xDD, 0xDD, 0xDD));
    p.drawEllipse(QRectF(x, track.top() + 2.0, knob, knob));
}

} // namespace tarvo
