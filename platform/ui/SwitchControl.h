#pragma once
// An on/off switch in the phone style: a rounded track with a round knob. A click (or Space)
// flips it and emits valueChanged; setOn from code emits nothing.
#include <QAbstractButton>
#include <QColor>

namespace tarvo {

class SwitchControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchControl(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on);
    // The track colour while on (off: a dim grey).
    QColor onTintColor() const { return onTint_; }
    void setOnTintColor(const QColor& color);

    QSize sizeHint() const override { return {51, 31}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user flipped the switch.
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    QColor onTint_ = QColor(0x2486F8);
};

} // namespace tarvo
