#pragma once
// An on/off switch: a rounded track with a knob, blue when on. Toggled by a tap, Space or Return;
// `toggled(bool)` tells the new state (setOn from code does not emit it).
#include <QAbstractButton>

namespace tarvo {

class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    // Sets the state without telling `toggledByUser`.
    void setOn(bool on);

    QSize sizeHint() const override { return QSize(51, 31); }

signals:
    // The state the user switched to.
    void toggledByUser(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
};

} // namespace tarvo
