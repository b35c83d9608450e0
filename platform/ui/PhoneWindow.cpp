/*
 * Builds the window from a painted status strip and a content area, lays both out on every resize,
 * and owns the root screen it places in the content area. The window made or shown last is kept in
 * a function-local static QPointer for current(). The root's appearance transitions follow root
 * replacement and the window's own non-spontaneous show and hide events. The strip paints the navy
 * background, then any walkthrough dimming, then each visible content widget tagged with the dim
 * property.
 */
#include "platform/ui/PhoneWindow.h"

#include "platform/ui/FillParent.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WalkthroughOverlay.h"

#include <QPainter>
#include <QShowEvent>
#include <algorithm>

namespace tarvo {

namespace {

QPointer<PhoneWindow>& currentWindow() {
    static QPointer<PhoneWindow> w;
    return w;
}

// The strip where a phone shows its status bar: light content on the dark navy of the screens.
class StatusStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), screenBackgroundColor());
        // A running walkthrough dims the whole window, this strip included.
        if (WalkthroughOverlay* overlay = Walkthrough::runningOverlay()) {
            // Only an overlay running over this same window dims the strip.
            if (overlay->window() == window())
                p.fillRect(rect(), overlay->dimColor());
        }
        // So do the dimmed backgrounds of popups.
        auto* phone = qobject_cast<PhoneWindow*>(window());
        if (!phone)
            return;
        // findChildren is recursive, so a tagged dimmer at any depth of the content area counts.
        // Each one fills the strip in turn, so overlapping dimmers stack.
        const auto dimmers = phone->contentArea()->findChildren<QWidget*>();
        for (QWidget* w : dimmers) {
            const QVariant dim = w->property(PhoneWindow::kStatusBarDimProperty);
            if (!dim.isValid() || !w->isVisible())
                continue;
            QColor color = dim.value<QColor>();
            if (auto* vc = qobject_cast<ViewController*>(w))
                color.setAlphaF(color.alphaF() * vc->viewAlpha());
            p.fillRect(rect(), color);
        }
    }
};

} // namespace

PhoneWindow::PhoneWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Tarvo"));
    setObjectName(QStringLiteral("PhoneWindow"));
    // the smallest phone the screens are laid out for; below it the map and the menu no longer fit
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    KeyboardNavigation::install();
    resize(defaultSize());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, screenBackgroundColor());
    setPalette(pal);

    statusBar_ = new StatusStrip(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar"));
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("ContentArea"));
    layoutParts();
    // The new window becomes current at once, before it is ever shown.
    currentWindow() = this;
}

PhoneWindow::~PhoneWindow() {
    // The root goes first, while the content area and its presented screens still exist.
    delete root_.data();
}

PhoneWindow* PhoneWindow::current() { return currentWindow(); }

void PhoneWindow::statusBarDimChanged(QWidget* dimmer) {
    // Only a dimmer inside a PhoneWindow repaints a strip; a null widget or one in another kind of
    // window does nothing.
    if (auto* phone = dimmer ? qobject_cast<PhoneWindow*>(dimmer->window()) : nullptr)
        phone->statusBar()->update();
}

void PhoneWindow::setRootViewController(ViewController* root) {
    if (root == root_)
        return;
    if (ViewController* old = root_) {
        // The old root is told it disappears only while the window is visible, and before it is
        // deleted.
        if (isVisible()) {
            old->beginAppearanceTransition(false, false);
            old->endAppearanceTransition();
        }
        delete old;
    }
    root_ = root;
    if (!root)
        return;
    root->setParent(content_);
    root->loadViewIfNeeded();
    new FillParent(root, content_);
    // The geometry is also set here directly, so the root fills the content area at once.
    root->setGeometry(content_->rect());
    root->show();
    if (isVisible()) {
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
    }
}

ViewController* PhoneWindow::topViewController() const {
    ViewController* vc = root_;
    while (vc && vc->presentedViewController())
        vc = vc->presentedViewController();
    return vc;
}

QRect PhoneWindow::safeAreaRect() const { return content_->geometry(); }

void PhoneWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    currentWindow() = this;
    // Spontaneous show events come from the window system and send nothing. The appearance check
    // keeps a root that has already appeared from being told twice.
    if (!event->spontaneous() && root_ && root_->appearance() == ViewController::Appearance::Disappeared) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void PhoneWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous() && root_ && root_->appearance() == ViewController::Appearance::Appeared) {
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
    }
}

void PhoneWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void PhoneWindow::setStatusBarStyle(StatusBarStyle style) {
    statusBarStyle_ = style;
    QPalette pal = statusBar_->palette();
    pal.setColor(QPalette::WindowText, style == StatusBarStyle::LightContent ? Qt::white : Qt::black);
    statusBar_->setPalette(pal);
    statusBar_->update();
}

void PhoneWindow::setStatusBarHidden(bool hidden) {
    statusBarHidden_ = hidden;
    statusBar_->setVisible(!hidden);
    layoutParts();
}

void PhoneWindow::layoutParts() {
    const int bar = statusBarHidden_ ? 0 : kStatusBarHeight;
    statusBar_->setGeometry(0, 0, width(), bar);
    // wider than a tablet, the screens keep a readable width in the middle of the window
    const int contentWidth = std::min(width(), kMaximumContentWidth);
    // E.g. a 1000-wide window gets a 760-wide content area starting at x 120, and a 390-wide
    // window fills its width.
    content_->setGeometry((width() - contentWidth) / 2, bar, contentWidth, std::max(0, height() - bar));
}

} // namespace tarvo
