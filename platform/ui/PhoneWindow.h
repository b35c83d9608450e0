#pragma once
// The application's phone-shaped window: a status-bar strip at the top and, below it, the content
// area where the root screen and every presented screen live (centred, at most
// kMaximumContentWidth wide).
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace tarvo {

// What is drawn in the status strip: dark content (Default) or white content (LightContent).
enum class StatusBarStyle { Default = 0, LightContent = 1 };

class PhoneWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 390;
    static constexpr int kDefaultHeight = 844;
    static constexpr int kStatusBarHeight = 47;
    static constexpr int kMinimumWidth = 320;
    static constexpr int kMinimumHeight = 568;
    // The content area is at most this wide, centred in a wider window (a maximised desktop window
    // shows the screens at a tablet's width instead of stretching their controls across it).
    static constexpr int kMaximumContentWidth = 760;

    explicit PhoneWindow(QWidget* parent = nullptr);
    ~PhoneWindow() override;

    static QSize defaultSize() { return {kDefaultWidth, kDefaultHeight}; }
    // The window shown (or made) last that still exists; nullptr when none.
    static PhoneWindow* current();

    // Takes ownership of `root` (the previous root is deleted) and shows it in the content area.
    void setRootViewController(ViewController* root);
    ViewController* rootViewController() const { return root_; }
    // The screen on top: the root, or the last of the chain of screens presented from it.
    ViewController* topViewController() const;

    QWidget* contentArea() const { return content_; }
    QWidget* statusBar() const { return statusBar_; }
    // A shown widget of the content area whose property kStatusBarDimProperty holds a colour dims
    // the status strip with it too (times its screen's alpha while it fades), as it dims the
    // screens beneath it. It calls statusBarDimChanged() when it shows, hides or repaints.
    static constexpr const char* kStatusBarDimProperty = "tarvoStatusBarDim";
    static void statusBarDimChanged(QWidget* dimmer);
    // The part of the window that no bar covers, in window coordinates (the content area).
    QRect safeAreaRect() const;

    // The status strip's content colour (its palette's window text) and whether it is shown; a
    // hidden strip leaves the whole window to the content area.
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    QWidget* statusBar_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<ViewController> root_;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
};

} // namespace tarvo
