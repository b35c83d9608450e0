#pragma once
// Notices of an on-screen keyboard: "did show" with the keyboard's end frame in global (screen)
// coordinates, and "will hide". Fed by the input method's virtual keyboard where there is one;
// tests post them by hand.
#include <QObject>
#include <QRectF>

namespace tarvo {

class Keyboard : public QObject {
    Q_OBJECT
public:
    static Keyboard& instance();

    void postDidShow(const QRectF& endFrameGlobal);
    void postWillHide();
    bool isShown() const { return shown_; }
    QRectF frame() const { return frame_; }

signals:
    void didShow(const QRectF& endFrameGlobal);
    void willHide();

private:
    Keyboard();
    bool shown_ = false;
    QRectF frame_;
};

} // namespace tarvo
