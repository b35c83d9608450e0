#include "app/WindowFit.h"
#include "platform/ui/PhoneWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace tarvo {

namespace {
// What a window manager's frame usually takes before the window is framed: a title bar and thin
// borders. Corrected to the real frame once the window is shown.
constexpr QMargins kLikelyFrame(4, 30, 4, 4);

QRect availableAreaOf(const QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame the window manager gave the window (none before it is framed).
QMargins frameOf(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Sets the size and keeps the frame inside the free area.
void place(QWidget* window, const QRect& available, const QMargins& frame) {
    const QSize size = fittedWindowSize(available, frame);
    window->setMinimumSize(std::min(PhoneWindow::kMinimumWidth, size.width()),
                           std::min(PhoneWindow::kMinimumHeight, size.height()));
    window->resize(size);
    const QSize outer = size.grownBy(frame);
    const QRect geometry = window->frameGeometry();
    const int x =
        std::clamp(geometry.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width()));
    const int y =
        std::clamp(geometry.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != geometry.topLeft())
        window->move(x, y);
}

// Waits for the window manager's frame, then fits the window again with it.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Expose))
            QTimer::singleShot(0, this, [this] { refit(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void refit() {
        if (!window_ || !window_->isVisible() || window_->isMaximized() || window_->isFullScreen())
            return;
        const QMargins frame = frameOf(window_);
        if (frame.isNull())
            return; // not framed yet
        window_->removeEventFilter(this);
        const QRect available = availableAreaOf(window_);
        if (!available.isEmpty() && !available.contains(window_->frameGeometry()))
            place(window_, available, frame);
        deleteLater();
    }
    QPointer<QWidget> window_;
};
} // namespace

QSize fittedWindowSize(const QRect& available, const QMargins& frame) {
    const QSize phone = PhoneWindow::defaultSize();
    if (available.isEmpty())
        return phone;
    const int roomWidth = std::max(1, available.width() - frame.left() - frame.right());
    const int roomHeight = std::max(1, available.height() - frame.top() - frame.bottom());
    if (phone.width() <= roomWidth && phone.height() <= roomHeight)
        return phone;
    // the phone's proportions as far as the height allows, then no narrower than the narrowest phone
    const int height = std::min(phone.height(), roomHeight);
    const int proportional = (phone.width() * height + phone.height() / 2) / phone.height();
    const int width = std::min({roomWidth, phone.width(), std::max(proportional, PhoneWindow::kMinimumWidth)});
    return QSize(width, height);
}

void fitWindowToScreen(QWidget* window) {
    const QRect available = availableAreaOf(window);
    if (available.isEmpty())
        return;
    place(window, available, kLikelyFrame);
    new FrameWatch(window);
}

} // namespace tarvo
