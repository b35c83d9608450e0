#pragma once
// An on/off switch: a rounded track with a knob, blue when on. Toggled by a tap, Space or Return;
// `toggledByUser(bool)` and `valueChanged(bool)` tell the state the user chose (setOn from code emits
// neither).
#include <QAbstractButton>

namespace tarvo {

class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    // Sets the state without telling `toggledByUser` or `valueChanged`; the knob moves at once.
    void setOn(bool on, bool animated = false);

    QSize sizeHint() const override { return QSize(51, 31); }

signals:
    // The state the user switched to.
    void toggledByUser(bool on);
    // The same, under the name the camera screen's settings popup listens to.
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
};

} // namespace tarvo
