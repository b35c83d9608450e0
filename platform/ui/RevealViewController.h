#pragma once
// The side-menu container: a rear menu screen under a front module screen that slides aside to
// show it. The rear screen appears when the menu opens and disappears when it closes; a tap on
// the visible strip of the front screen (or Esc) closes the menu. Where the container is wide
// enough for both (kRearWidth + kBesideFrontMinimumWidth), the front screen narrows beside the open
// menu instead and stays usable. The open menu's first row takes the focus; closed, the focus goes
// back to the control that had it (or to the module in front when another was chosen).
//
// Front screens are kept, not deleted, when another takes their place (the menu keeps every
// module for the life of the process); they stay hidden children of the container.
#include "platform/ui/ViewController.h"

#include <functional>

namespace tarvo {

class RevealViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kRearWidth = 280;
    static constexpr int kBesideFrontMinimumWidth = 390;

    explicit RevealViewController(ViewController* rear = nullptr, ViewController* front = nullptr,
                                  QWidget* parent = nullptr);

    // The container that encloses `widget` (any widget inside the front or the rear screen).
    static RevealViewController* revealViewController(const QWidget* widget);

    ViewController* rearViewController() const { return rear_; }
    void setRearViewController(ViewController* rear);
    // Makes the rear screen when it is first needed (the menu opens, or makeRearIfNeeded() is
    // called) rather than now: a menu nobody sees yet costs nothing at the start.
    void setRearViewControllerMaker(std::function<ViewController*()> maker) { rearMaker_ = std::move(maker); }
    void makeRearIfNeeded();
    ViewController* frontViewController() const { return front_; }
    // Takes `front` as the front screen and closes the menu; the previous front is kept hidden.
    void pushFrontViewController(ViewController* front, bool animated);

    bool isRearOpen() const { return open_; }
    // Opens the menu when closed, closes it when open.
    void revealToggleAnimated(bool animated);
    void setRearOpen(bool open, bool animated);
    // How far the front screen is moved aside when open (the rear's width, at most width - 60).
    int revealWidth() const;
    // Whether the open menu lies beside the front screen (wide) rather than pushing it aside.
    bool menuBeside() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutScreens(double openness);
    void focusMenu();
    void focusFrontAfterMenu();
    QPointer<QWidget> menuOpener_;
    QPointer<ViewController> rear_;
    std::function<ViewController*()> rearMaker_;
    QPointer<ViewController> front_;
    QWidget* frontCatcher_ = nullptr; // takes taps on the front screen while the menu is open
    bool open_ = false;
    double openness_ = 0.0;
};

} // namespace tarvo
