/*
 * Draws a horizontal slider and turns pointer, key and wheel input into a value. Every input from
 * the user goes through userSet, which optionally snaps to keyboard steps, clamps through setValue
 * and emits valueChanged only when the value really moved. thumbCenter and valueAt convert in
 * opposite directions between values and x positions along a span that is the width less one thumb
 * diameter. Painting hands the look object a key of everything the picture depends on, along with
 * a callback that draws the track and thumb.
 */
#include "platform/ui/Slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
constexpr double kTrackHeight = 4;
} // namespace

// Strong focus lets both clicks and Tab give the slider the keyboard, which the arrow keys and the
// focus ring rely on.
Slider::Slider(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // its thumb over the track looks the same in the first frame as in every other
    look_.setPaintsFirstFrameDirectly(false);
}

void Slider::setRange(double minimum, double maximum) {
    // A NaN or infinite end leaves the range and value untouched.
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    if (maximum < minimum)
        std::swap(minimum, maximum);
    minimum_ = minimum;
    maximum_ = maximum;
    // Narrowing the range pulls the value inside it, for example 0.8 becomes 0.5 under setRange(0,
    // 0.5), and no signal is sent.
    value_ = std::clamp(value_, minimum_, maximum_);
    update();
}

void Slider::setValue(double value) {
    if (!std::isfinite(value))
        return;
    value_ = std::clamp(value, minimum_, maximum_);
    update();
}

void Slider::setKeyboardStep(double step) {
    if (std::isfinite(step) && step > 0)
        step_ = step;
}

void Slider::setPageStep(double step) {
    if (std::isfinite(step) && step > 0)
        pageStep_ = step;
}

void Slider::setMinimumTrackTintColor(const QColor& color) {
    minimumTint_ = color;
    update();
}

void Slider::stepBy(int steps) { userSet(value_ + steps * step_); }

void Slider::userSet(double value) {
    const double before = value_;
    // Snapping counts steps from the minimum, so with minimum 0 and step 0.25 an input of 0.6
    // gives round(2.4) = 2, which is 0.5. The clamp in setValue then keeps it within the range.
    if (snaps_ && std::isfinite(value))
        value = minimum_ + std::round((value - minimum_) / step_) * step_;
    setValue(value);
    if (value_ != before)
        emit valueChanged(value_);
}

QPointF Slider::thumbCenter() const {
    const double r = kThumbDiameter / 2;
    // With width 226 and a 26-point thumb, r is 13 and span is 200, so value 0.25 in [0, 1] puts
    // the centre at x = 63.
    const double span = std::max(0.0, width() - 2 * r);
    // An empty range (maximum equal to minimum) parks the thumb at the left end.
    const double t = maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0.0;
    return {r + t * span, height() / 2.0};
}

double Slider::valueAt(double x) const {
    const double r = kThumbDiameter / 2;
    const double span = width() - 2 * r;
    if (span <= 0)
        return minimum_;
    // Points left of the first thumb centre or right of the last one clamp to the ends. Inverting
    // the earlier example, x = 63 gives 0.25.
    const double t = std::clamp((x - r) / span, 0.0, 1.0);
    return minimum_ + t * (maximum_ - minimum_);
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPointF c = thumbCenter();
    // The thumb's x stands for the value, and hasFocus is included because the focus ring changes
    // the picture.
    const QString key = QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(c.x())
                            .arg(minimumTint_.name(QColor::HexArgb), maximumTint_.name(QColor::HexArgb),
                                 thumbTint_.name(QColor::HexArgb))
                            .arg(hasFocus());
    look_.draw(painter, size(), key, [&](QPainter& p) { paintLook(p, c); });
}

void Slider::paintLook(QPainter& p, QPointF c) const {
    p.setRenderHint(QPainter::Antialiasing);
    const double r = kThumbDiameter / 2;
    const double y = height() / 2.0 - kTrackHeight / 2;
    const QRectF track(r, y, std::max(0.0, width() - 2 * r), kTrackHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(maximumTint_);
    p.drawRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    p.setBrush(minimumTint_);
    // The filled part runs from the track's left end to the thumb centre.
    p.drawRoundedRect(QRectF(track.left(), y, c.x() - track.left(), kTrackHeight), kTrackHeight / 2, kTrackHeight / 2);
    // the thumb with a soft shadow, and a focus ring while the keyboard drives it
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(c + QPointF(0, 1.5), r, r);
    p.setBrush(thumbTint_);
    p.drawEllipse(c, r - 0.5, r - 0.5);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(minimumTint_, 2));
        p.drawEllipse(c, r - 2, r - 2);
    }
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragging_ = true;
    emit pressed();
    // A press jumps the value to the pressed point at once, after pressed is emitted.
    userSet(valueAt(event->position().x()));
    event->accept();
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        event->ignore();
        return;
    }
    userSet(valueAt(event->position().x()));
    event->accept();
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        event->ignore();
        return;
    }
    dragging_ = false;
    // The release position is applied before released, so listeners of released see the final
    // value.
    userSet(valueAt(event->position().x()));
    emit released();
    event->accept();
}

void Slider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        stepBy(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        stepBy(1);
        break;
    case Qt::Key_PageDown:
        userSet(value_ - pageStep());
        break;
    case Qt::Key_PageUp:
        userSet(value_ + pageStep());
        break;
    case Qt::Key_Home:
        userSet(minimum_);
        break;
    case Qt::Key_End:
        userSet(maximum_);
        break;
    default:
        // Other keys go to QWidget without an accept or keyboardAction.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // This is sent for every handled key, even one that could not move the value further.
    emit keyboardAction();
}

void Slider::wheelEvent(QWheelEvent* event) {
    // one keyboard step per notch (120 eighths of a degree); finer wheels add up
    wheelRemainder_ += event->angleDelta().y() / 120.0 + event->angleDelta().x() / 120.0;
    // Truncation toward zero keeps partial notches in either direction, so two deltas of 60 make
    // one step and a single -60 leaves -0.5 pending.
    const int steps = static_cast<int>(wheelRemainder_);
    wheelRemainder_ -= steps;
    if (steps != 0)
        stepBy(steps);
    event->accept();
}

} // namespace tarvo
