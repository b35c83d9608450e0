/*
 * Shows a rear menu screen under a front screen that slides aside by up to revealWidth(). Every
 * open or close goes through setRearOpen, which records the new state and starts or ends the
 * rear's appearance transition. It also moves the keyboard focus at once, then runs an animation
 * whose steps call layoutScreens with an openness between 0 and 1. The animation's finish ends the
 * transition and hides a closed rear. layoutScreens stores that openness for resizes and new
 * rears, and places the front, the rear and a catcher widget that closes the menu when the front
 * strip is tapped. pushFrontViewController swaps the front screen and then closes the menu.
 */
#include "platform/ui/RevealViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/KeyboardNavigation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

namespace tarvo {

namespace {

// Length of an animated slide; a change without animation passes 0.0 to the same Animation::run
// call.
constexpr double kSlideSeconds = 0.25;

// Lies over the visible strip of the pushed-aside front screen and takes its presses, so taps
// there close the menu instead of reaching the module underneath.
class FrontCatcher : public QWidget {
public:
    explicit FrontCatcher(RevealViewController* owner) : QWidget(owner), owner_(owner) {
        setObjectName(QStringLiteral("RevealFrontCatcher"));
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // The menu closes only when the release is still inside the catcher, so a press dragged off it
    // and released elsewhere does nothing.
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (rect().contains(e->position().toPoint()))
            owner_->setRearOpen(false, true);
    }

private:
    RevealViewController* owner_;
};

} // namespace

// The catcher is made before the rear and front are installed, because both setters end in
// layoutScreens, which places frontCatcher_. StrongFocus lets the container itself hold the keys
// (and so see Esc) when the menu has nothing to focus.
RevealViewController::RevealViewController(ViewController* rear, ViewController* front, QWidget* parent)
    : ViewController(parent) {
    setFocusPolicy(Qt::StrongFocus);
    frontCatcher_ = new FrontCatcher(this);
    if (rear)
        setRearViewController(rear);
    if (front)
        pushFrontViewController(front, false);
}

// Walks from `widget` itself up the parent chain and returns the first container found; a null
// widget or a chain without one gives nullptr.
RevealViewController* RevealViewController::revealViewController(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* reveal = qobject_cast<RevealViewController*>(const_cast<QWidget*>(w)))
            return reveal;
    }
    return nullptr;
}

// With kRearWidth 280 and kBesideFrontMinimumWidth 390, the menu lies beside the front from a
// width of 670 upwards.
bool RevealViewController::menuBeside() const { return width() >= kRearWidth + kBesideFrontMinimumWidth; }

// Leaves at least 60 of the front showing: width 800 gives 280, width 300 gives 240, and width 50
// gives 0 rather than a negative shift.
int RevealViewController::revealWidth() const { return std::max(0, std::min(kRearWidth, width() - 60)); }

// Setting the current rear again does nothing. A replaced rear is taken out of the controller tree
// and hidden, not deleted. The new one is shown only while the menu is open and lowered under the
// front, then laid out at the current openness.
void RevealViewController::setRearViewController(ViewController* rear) {
    if (rear == rear_)
        return;
    if (ViewController* old = rear_) {
        old->removeFromParentViewController();
        old->hide();
    }
    rear_ = rear;
    if (!rear)
        return;
    rear->setParent(this);
    rear->setVisible(open_);
    addChildViewController(rear);
    rear->lower();
    layoutScreens(openness_);
}

// std::exchange empties rearMaker_ before the maker runs, so it is called at most once; if it
// returns nullptr there is no rear and no second try.
void RevealViewController::makeRearIfNeeded() {
    if (rear_ || !rearMaker_)
        return;
    setRearViewController(std::exchange(rearMaker_, {})());
}

// A null front is ignored, and pushing the current front only closes the menu. The old front gets
// disappearance callbacks only while the container has appeared. It stays a hidden child widget.
void RevealViewController::pushFrontViewController(ViewController* front, bool animated) {
    if (!front)
        return;
    if (front == front_) {
        setRearOpen(false, animated);
        return;
    }
    const bool onScreen = appearance() == Appearance::Appeared;
    if (ViewController* old = front_) {
        if (onScreen)
            old->beginAppearanceTransition(false, false);
        old->hide();
        if (onScreen)
            old->endAppearanceTransition();
        old->removeFromParentViewController();
    }
    front_ = front;
    front->setParent(this);
    // Hidden, parented and laid out before it is shown, so the new front appears already in its
    // place.
    front->hide();
    addChildViewController(front);
    layoutScreens(openness_);
    if (onScreen)
        front->beginAppearanceTransition(true, false);
    front->show();
    front->raise();
    // Raised after the front so the catcher stays above the new screen.
    frontCatcher_->raise();
    if (onScreen)
        front->endAppearanceTransition();
    // Returns at once when the menu is already closed, so pushing without the menu open causes no
    // slide.
    setRearOpen(false, animated);
}

void RevealViewController::revealToggleAnimated(bool animated) { setRearOpen(!open_, animated); }

// Repeating the current state is ignored, so a second call does not restart the slide. open_ is
// set before the focus moves and the animation starts, and both read it.
void RevealViewController::setRearOpen(bool open, bool animated) {
    if (open == open_)
        return;
    if (open)
        makeRearIfNeeded();
    open_ = open;
    ViewController* rear = rear_;
    const bool onScreen = appearance() == Appearance::Appeared;
    if (open && rear) {
        // The rear is shown as soon as the menu opens; when it closes it stays visible until the
        // slide has finished.
        rear->show();
        rear->lower();
        if (onScreen)
            rear->beginAppearanceTransition(true, animated);
    } else if (!open && rear && onScreen) {
        rear->beginAppearanceTransition(false, animated);
    }
    frontCatcher_->setVisible(open && !menuBeside());
    frontCatcher_->raise();
    // the keys go to the menu at once (not after the slide), and back when it closes
    if (open) {
        QWidget* focus = QApplication::focusWidget();
        // The focused widget is remembered for the close, unless it is inside the menu itself (a
        // toggle from within the menu), which the close could not return to.
        menuOpener_ = rear && rear->isAncestorOf(focus) ? nullptr : focus;
        focusMenu();
    } else {
        focusFrontAfterMenu();
    }
    // Starting from the stored openness lets a reversed slide continue from where it stopped:
    // closing at 0.4 runs 0.4 to 0.0 rather than jumping to 1.0.
    const double from = openness_;
    const double to = open ? 1.0 : 0.0;
    // Both callbacks may run after the container is gone, so they go through a guarded pointer.
    QPointer<RevealViewController> self(this);
    Animation::run(
        this, animated ? kSlideSeconds : 0.0,
        [self, from, to](double t) {
            if (self)
                self->layoutScreens(from + (to - from) * t);
        },
        [self, open, onScreen] {
            // A slide overtaken by a later call in the other direction finds open_ changed and
            // neither ends the transition nor hides the rear.
            if (!self || self->open_ != open)
                return;
            ViewController* r = self->rear_;
            if (r && onScreen)
                r->endAppearanceTransition();
            if (r && !open)
                r->hide();
        });
}

// Falls back to the container itself when KeyboardNavigation reports that it focused nothing, so
// Esc still reaches keyPressEvent.
void RevealViewController::focusMenu() {
    // the menu's first control (its first row), so the arrows and Return work at once
    if (!KeyboardNavigation::focusFirstControl(rear_))
        setFocus(Qt::OtherFocusReason);
}

// The focus counts as lost when nothing, the container, a widget in the menu or a hidden widget
// holds it. Otherwise a control already has it and is left alone.
void RevealViewController::focusFrontAfterMenu() {
    QWidget* focus = QApplication::focusWidget();
    const bool lost = !focus || focus == this || (rear_ && rear_->isAncestorOf(focus)) || !focus->isVisible();
    if (!lost)
        return;
    // back to the control that was focused before the menu opened; after a new module was chosen
    // (that control went with the old one) the module in front takes the keys
    if (menuOpener_ && menuOpener_->isVisible() && front_ && front_->isAncestorOf(menuOpener_)) {
        restoreFocus(menuOpener_);
        return;
    }
    if (front_)
        front_->setFocus(Qt::OtherFocusReason);
}

// The rear always stays full revealWidth() wide at x 0, and only the front and catcher move. With
// revealWidth 280 and openness 0.5 the shift is lround(140.0) = 140.
void RevealViewController::layoutScreens(double openness) {
    openness_ = openness;
    const int shift = static_cast<int>(std::lround(revealWidth() * openness));
    if (rear_)
        rear_->setGeometry(0, 0, revealWidth(), height());
    if (menuBeside()) {
        // room for both: the module narrows beside the menu and stays usable
        if (front_)
            front_->setGeometry(shift, 0, width() - shift, height());
        frontCatcher_->hide();
        return;
    }
    // Too narrow for both, the front keeps the full width and is pushed partly off the right edge.
    if (front_)
        front_->setGeometry(shift, 0, width(), height());
    frontCatcher_->setGeometry(shift, 0, std::max(0, width() - shift), height());
    // Shown only while open_, so a closing slide drops the catcher at once, and taps reach the
    // front while it slides back.
    frontCatcher_->setVisible(open_);
}

// The shift, rear width and side-by-side choice all come from width(), so a resize lays out again
// at the stored openness.
void RevealViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutScreens(openness_);
}

// Esc only closes an open menu; otherwise the key goes on to the base class.
void RevealViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && open_) {
        event->accept();
        setRearOpen(false, true);
        return;
    }
    ViewController::keyPressEvent(event);
}

} // namespace tarvo
