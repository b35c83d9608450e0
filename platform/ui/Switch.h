#pragma once
// An on/off switch: a rounded track with a round knob, blue when on. A tap (or Space / Return while
// focused) flips it and emits valueChanged; setOn from code emits nothing.
#include <QColor>
#include <QWidget>

namespace tarvo {

class Switch : public QWidget {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    // `animated` slides the knob over 0.2 s.
    void setOn(bool on, bool animated = false);
    void setOnTintColor(const QColor& color);

    QSize sizeHint() const override { return {51, 31}; }

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void userToggle();
    bool on_ = false;
    bool pressed_ = false;
    double position_ = 0; // 0 off .. 1 on, the knob's place
    QColor onTint_{0x24, 0x86, 0xF8};
};

} // namespace tarvo
