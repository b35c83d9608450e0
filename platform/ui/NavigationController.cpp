/*
 * Keeps a stack of screens as QPointers, each reparented into a stack area under a shared header
 * bar, with only the top one shown. Push, pop and replace reparent or delete screens and switch
 * them directly or by cross-dissolve. They send appearance transitions only while this controller
 * has itself appeared. Every stack change ends in refreshBar, which copies the top screen's title
 * and bar buttons into the header and picks its left control or the back button.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"

#include <QLabel>

namespace tarvo {

namespace {
constexpr double kPushSeconds = 0.25;
} // namespace

NavigationController::NavigationController(ViewController* root, QWidget* parent) : ViewController(parent) {
    setStyleSheet(QString());
    bar_ = new ScreenHeaderBar(this);
    bar_->setObjectName(QStringLiteral("NavigationBar"));
    titleLabel_ = bar_->titleLabel();
    // an arrow glyph until the application gives the button its image
    backButton_ = new Button(QStringLiteral("\u2039"), bar_);
    backButton_->setObjectName(QStringLiteral("NavigationBackButton"));
    backButton_->setAccessibleName(QStringLiteral("Back"));
    backButton_->setTitleColor(Qt::white);
    backButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 30));
    backButton_->hide();
    connect(backButton_, &Button::clicked, this, [this] { popViewControllerAnimated(true); });
    stackArea_ = new QWidget(this);
    if (root)
        setViewControllers({root});
}

void NavigationController::setBackButtonImage(const QIcon& image, QSizeF pointSize) {
    // Clearing the text leaves only the icon, and the accessible name is set again so the button
    // keeps its Back name without a title.
    backButton_->setTitle(QString());
    backButton_->setImage(image, Button::ControlState::Normal, pointSize);
    backButton_->setAccessibleName(QStringLiteral("Back"));
}

QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> out;
    // A screen deleted elsewhere leaves a null QPointer in stack_; it is skipped here, so every
    // reader of the stack sees only live screens.
    for (const auto& vc : stack_) {
        if (vc)
            out.append(vc.data());
    }
    return out;
}

ViewController* NavigationController::topViewController() const {
    const auto list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

void NavigationController::pushViewController(ViewController* vc, bool animated) {
    // A null screen, or one already on the stack, is ignored, so a screen never appears twice.
    if (!vc || stack_.contains(QPointer<ViewController>(vc)))
        return;
    ViewController* below = topViewController();
    appendScreen(vc);
    // Appearance callbacks go out only while this controller itself has appeared; off screen, a
    // push only changes which screen is visible.
    const bool onScreen = appearance() == Appearance::Appeared;
    if (onScreen) {
        if (below)
            below->beginAppearanceTransition(false, animated);
        vc->beginAppearanceTransition(true, animated);
    }
    refreshBar();
    // The finishing step holds QPointers, so a screen deleted during the cross-dissolve is skipped
    // rather than called.
    QPointer<ViewController> b(below), top(vc);
    auto finish = [b, top, onScreen] {
        if (!onScreen)
            return;
        if (b)
            b->endAppearanceTransition();
        if (top)
            top->endAppearanceTransition();
    };
    if (below && animated) {
        Animation::crossDissolve(below, vc, kPushSeconds, finish);
    } else {
        if (below)
            below->hide();
        vc->show();
        finish();
    }
}

void NavigationController::popViewControllerAnimated(bool animated) {
    const auto list = viewControllers();
    if (list.size() < 2)
        return;
    ViewController* top = list.last();
    ViewController* below = list.at(list.size() - 2);
    // The top leaves stack_ at once, so viewControllers and refreshBar already see the screen
    // below. The top itself is deleted only in finish, after the dissolve.
    stack_.removeAll(QPointer<ViewController>(top));
    const bool onScreen = appearance() == Appearance::Appeared;
    if (onScreen) {
        top->beginAppearanceTransition(false, animated);
        below->beginAppearanceTransition(true, animated);
    }
    below->setGeometry(stackArea_->rect());
    refreshBar();
    QPointer<ViewController> t(top), b(below);
    // self keeps removeScreen from running on a controller deleted before an animated pop
    // finishes.
    QPointer<NavigationController> self(this);
    auto finish = [t, b, self, onScreen] {
        if (onScreen) {
            if (t)
                t->endAppearanceTransition();
            if (b)
                b->endAppearanceTransition();
        }
        if (t && self)
            self->removeScreen(t);
    };
    if (animated) {
        Animation::crossDissolve(top, below, kPushSeconds, finish);
    } else {
        top->hide();
        below->show();
        finish();
    }
}

void NavigationController::popToRootViewControllerAnimated(bool animated) {
    // Removes the screens just under the top one, one at a time, with no transitions or animation,
    // until only root and top remain; then a normal pop goes from top to root. E.g. [root, A, B,
    // C] loses B, then A, and C is popped onto root.
    while (viewControllers().size() > 2) {
        ViewController* second = viewControllers().at(viewControllers().size() - 2);
        stack_.removeAll(QPointer<ViewController>(second));
        removeScreen(second);
    }
    popViewControllerAnimated(animated);
}

void NavigationController::setViewControllers(const QList<ViewController*>& newStack) {
    const bool onScreen = appearance() == Appearance::Appeared;
    ViewController* oldTop = topViewController();
    const auto old = viewControllers();
    stack_.clear();
    for (ViewController* vc : newStack) {
        if (!vc)
            continue;
        appendScreen(vc);
    }
    ViewController* newTop = topViewController();
    // The old top is told it disappears only when it is replaced, and before it may be deleted
    // below.
    if (onScreen && oldTop && oldTop != newTop) {
        oldTop->beginAppearanceTransition(false, false);
        oldTop->endAppearanceTransition();
    }
    for (ViewController* vc : old) {
        // Old screens missing from the new list are deleted. Kept ones were only reparented and
        // hidden by appendScreen, and only the new top is shown again.
        if (!newStack.contains(vc))
            removeScreen(vc);
    }
    if (newTop) {
        newTop->show();
        if (onScreen && newTop != oldTop) {
            newTop->beginAppearanceTransition(true, false);
            newTop->endAppearanceTransition();
        }
    }
    refreshBar();
}

void NavigationController::appendScreen(ViewController* vc) {
    vc->setParent(stackArea_);
    vc->setGeometry(stackArea_->rect());
    vc->hide();
    stack_.append(vc);
    addChildViewController(vc);
    // UniqueConnection keeps a screen appended again (a kept one in setViewControllers) from
    // refreshing the bar twice per change.
    connect(vc->navigationItem(), &NavigationItem::changed, this, &NavigationController::refreshBar,
            Qt::UniqueConnection);
}

void NavigationController::removeScreen(ViewController* vc) {
    if (!vc)
        return;
    // Disconnecting first stops a leaving screen's item from refreshing the bar. deleteLater
    // defers deletion to the event loop, so a screen removed from inside its own handler can
    // return from it.
    disconnect(vc->navigationItem(), nullptr, this, nullptr);
    vc->removeFromParentViewController();
    vc->hide();
    vc->deleteLater();
}

bool NavigationController::isNavigationBarHidden() const { return bar_->isHidden(); }

void NavigationController::setNavigationBarHidden(bool hidden) {
    bar_->setHidden(hidden);
    layoutStack();
}

int NavigationController::navigationBarHeight() const { return bar_->isHidden() ? 0 : kBarHeight; }

void NavigationController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutStack();
}

void NavigationController::layoutStack() {
    const int barH = navigationBarHeight();
    // The bar keeps its full height even while hidden; only the stack area's top depends on barH,
    // so a hidden bar gives the screens the whole height.
    bar_->setGeometry(0, 0, width(), kBarHeight);
    stackArea_->setGeometry(0, barH, width(), std::max(0, height() - barH));
    for (ViewController* vc : viewControllers())
        vc->setGeometry(stackArea_->rect());
    refreshBar();
}

void NavigationController::refreshBar() {
    ViewController* top = topViewController();
    const auto list = viewControllers();
    NavigationItem* item = top ? top->navigationItem() : nullptr;
    titleLabel_->setText(item ? item->title() : QString());

    // Controls of the screen that is no longer on top are hidden; a control the top item still
    // uses is left alone.
    if (shownLeft_ && (!item || shownLeft_ != item->leftBarButtonItem()))
        shownLeft_->hide();
    if (shownRight_ && (!item || shownRight_ != item->rightBarButtonItem()))
        shownRight_->hide();
    shownLeft_ = item ? item->leftBarButtonItem() : nullptr;
    shownRight_ = item ? item->rightBarButtonItem() : nullptr;

    // The shared header slots: the screen's own left control, else the back button, at the leading
    // edge; its right control at the trailing edge; the title centred on the strip.
    const bool showBack = !shownLeft_ && list.size() > 1 && !(item && item->hidesBackButton());
    backButton_->setVisible(showBack);
    QWidget* leading = shownLeft_ ? shownLeft_.data() : (showBack ? backButton_ : nullptr);
    if (bar_->leadingControl() != leading)
        bar_->setLeadingControl(leading);
    if (shownRight_) {
        // The trailing slot takes the control's size hint but is never narrower than the shared
        // side-button width.
        const int wanted = std::max(shownRight_->sizeHint().width(), ScreenHeader::kSideButtonWidth);
        bar_->setTrailingControl(shownRight_, wanted);
    } else if (bar_->trailingControl()) {
        bar_->setTrailingControl(nullptr);
    }
    bar_->layoutParts();
}

} // namespace tarvo
