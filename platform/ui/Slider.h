#pragma once
// A horizontal slider: a track filled up to a round thumb. The user drags or taps the track, turns
// the wheel or uses the arrow keys (one keyboardStep; Page Up/Down one pageStep, ten keyboard steps
// unless set; Home/End the ends); each such change emits valueChanged. setValue from code sends
// nothing. A press and a release of the pointer on the track emit pressed and released.
#include "platform/ui/PaintCache.h"

#include <QColor>
#include <QWidget>

namespace tarvo {

class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);

    double minimumValue() const { return minimum_; }
    double maximumValue() const { return maximum_; }
    // Sets both ends (a reversed pair is swapped) and clamps the value into them.
    void setRange(double minimum, double maximum);
    double value() const { return value_; }
    // Clamped into the range; a non-finite value is ignored. Emits nothing.
    void setValue(double value);
    double keyboardStep() const { return step_; }
    void setKeyboardStep(double step);
    double pageStep() const { return pageStep_ > 0 ? pageStep_ : 10 * step_; }
    void setPageStep(double step);
    // When set, every value the user gives is rounded to a whole number of keyboard steps.
    void setSnapsToKeyboardStep(bool snaps) { snaps_ = snaps; }

    void setMinimumTrackTintColor(const QColor& color);

    // Moves the value by `steps` keyboard steps as the user would (valueChanged when it moved).
    void stepBy(int steps);
    // Moves the value to `value` as the user would (valueChanged when it moved).
    void moveTo(double value) { userSet(value); }

    // The thumb's centre for the current value, in the slider's coordinates.
    QPointF thumbCenter() const;
    static constexpr double kThumbDiameter = 26;

    QSize sizeHint() const override { return {200, 34}; }

signals:
    void valueChanged(double value);
    void pressed();
    void released();
    // A key the slider took (an arrow, Page Up/Down, Home, End), also one that could not move it
    // further; after its valueChanged.
    void keyboardAction();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // the track, its filled part up to the thumb at `c` and the thumb
    void paintLook(QPainter& p, QPointF c) const;
    double valueAt(double x) const;
    void userSet(double value);
    double minimum_ = 0;
    double maximum_ = 1;
    double value_ = 0;
    double step_ = 0.01;
    double pageStep_ = 0;
    bool snaps_ = false;
    double wheelRemainder_ = 0;
    bool dragging_ = false;
    QColor minimumTint_{0x24, 0x86, 0xF8};
    QColor maximumTint_{255, 255, 255, 70};
    QColor thumbTint_{Qt::white};
    // its look (it lies over moving pictures and is painted again with each of their frames)
    PaintCache look_;
};

} // namespace tarvo
