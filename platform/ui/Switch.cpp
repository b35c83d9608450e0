/*
 * Draws and drives a checkable button as a switch. nextCheckState, which QAbstractButton calls for
 * a user click or key, flips the state and then emits toggledByUser. setOn changes the state with
 * every signal blocked. paintEvent reads only isChecked, isEnabled and hasFocus.
 */
#include "platform/ui/Switch.h"
#include <QPainter>
#include <QSignalBlocker>

namespace tarvo {

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Fixed to the 51 by 31 hint, so the track and knob geometry in paintEvent is always computed
    // from that size.
    setFixedSize(sizeHint());
}

void Switch::setOn(bool on) {
    // Blocks toggled and clicked as well as toggledByUser.
    const QSignalBlocker block(this);
    setChecked(on);
    update();
}

void Switch::nextCheckState() {
    QAbstractButton::nextCheckState();
    emit toggledByUser(isChecked());
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    p.setPen(isChecked() ? Qt::NoPen : QPen(QColor(255, 255, 255, 90), 1.5));
    p.setBrush(isChecked() ? QColor(0x24, 0x86, 0xF8) : QColor(255, 255, 255, 30));
    p.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    // With the 51 by 31 size the track is 49 by 29 from x=1 and the knob is 25 wide, so it sits at
    // x=3 when off and at 50-2-25=23 when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? Qt::white : QColor(200, 200, 200));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setPen(QPen(QColor(0x24, 0x86, 0xF8, 160), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

} // namespace tarvo
