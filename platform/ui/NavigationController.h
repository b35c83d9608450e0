#pragma once
// A navigation stack of screens under a navigation bar (title, back button, bar buttons).
#include "platform/ui/ScreenHeader.h"
#include "platform/ui/ViewController.h"

#include <QIcon>
#include <QList>

class QLabel;

namespace tarvo {

class Button;

class NavigationController : public ViewController {
    Q_OBJECT
public:
    // The bar is a screen header (ScreenHeader): its height, slots and title face are the shared ones.
    static constexpr int kBarHeight = ScreenHeader::kHeight;

    explicit NavigationController(ViewController* root = nullptr, QWidget* parent = nullptr);

    // Pushes `vc` on top (owned by the stack from now on); the screen below disappears.
    void pushViewController(ViewController* vc, bool animated);
    // Pops the top screen (never the root), which is deleted once gone.
    void popViewControllerAnimated(bool animated);
    void popToRootViewControllerAnimated(bool animated);
    // Replaces the whole stack without animation; screens no longer in it are deleted.
    void setViewControllers(const QList<ViewController*>& stack);

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;

    QWidget* navigationBar() const { return bar_; }
    // The back button shown in the leading slot of a pushed screen.
    Button* backButton() const { return backButton_; }
    // Gives the back button the application's glyph in place of its text arrow; it keeps its name.
    void setBackButtonImage(const QIcon& image, QSizeF pointSize);
    bool isNavigationBarHidden() const;
    void setNavigationBarHidden(bool hidden);
    // The bar's height while shown, 0 while hidden.
    int navigationBarHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutStack();
    void refreshBar();
    // Puts a screen on top of the stack, hidden, as a child whose item changes refresh the bar.
    void appendScreen(ViewController* vc);
    void removeScreen(ViewController* vc);

    ScreenHeaderBar* bar_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    Button* backButton_ = nullptr;
    QWidget* stackArea_ = nullptr;
    QList<QPointer<ViewController>> stack_;
    QPointer<QWidget> shownLeft_;
    QPointer<QWidget> shownRight_;
};

} // namespace tarvo
