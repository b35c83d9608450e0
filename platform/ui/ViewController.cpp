/*
 * The screen life cycle: lazy loading through loadViewIfNeeded, the four-state appearance cycle
 * that begin/endAppearanceTransition drive and pass down to embedded children, and modal
 * presentation and dismissal. Presenting reparents the screen onto the window's content area,
 * records its former parent and the widget that had the focus, and runs appearance steps on both
 * sides, finishing them at once or when the fade ends. finishDismissalOf reverses this, then
 * releaseAfterDismissal either deletes the screen or hands it back, hidden, to its former parent.
 * Child and presentation links are QPointers, so a deleted screen drops out of them; the
 * destructor cuts the rest by hand.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/FillParent.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiLog.h"
#include "platform/ui/WalkthroughOverlay.h"

#include <QApplication>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tarvo {

namespace {
// Length of the fade both when a screen is presented and when it is dismissed with animation.
constexpr double kModalSeconds = 0.3;
} // namespace

// --- NavigationItem ---------------------------------------------------------------------------

void NavigationItem::setTitle(const QString& title) {
    // Only the title setter skips an unchanged value; the bar button and back button setters emit
    // changed on every call.
    if (title_ == title)
        return;
    title_ = title;
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(QWidget* item) {
    left_ = item;
    emit changed();
}

void NavigationItem::setRightBarButtonItem(QWidget* item) {
    right_ = item;
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBack_ = hides;
    emit changed();
}

// --- ViewController ---------------------------------------------------------------------------

ViewController::ViewController(QWidget* parent) : QWidget(parent), navigationItem_(new NavigationItem(this)) {
    // Lets a style sheet background paint on this plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground, true);
}

ViewController::~ViewController() {
    // Embedded screens are deleted with this widget; cut their way back first.
    for (const auto& child : children_) {
        if (child)
            child->parentVc_ = nullptr;
    }
    if (parentVc_)
        parentVc_->children_.removeAll(QPointer<ViewController>(this));

    // A screen presented from here that was owned by the presentation, or had no parent, is
    // deleted; one with another former parent goes back to it; one whose former parent is this
    // stays a child and is deleted along with this widget.
    if (ViewController* p = presented_) {
        p->presenting_ = nullptr;
        presented_ = nullptr;
        if (p->ownedByPresentation_ || !p->parentBeforePresentation_) {
            delete p;
        } else if (p->parentBeforePresentation_ != this) {
            p->setParent(p->parentBeforePresentation_);
        }
    }
    // When this screen covered its presenter full screen, no dismissal will run the presenter's
    // appear steps any more, so a presenter left Disappeared gets them here at once.
    if (ViewController* presenter = presenting_) {
        if (presenter->presented_ == this) {
            presenter->presented_ = nullptr;
            if (presentedStyle_ == ModalPresentationStyle::FullScreen &&
                presenter->appearance_ == Appearance::Disappeared) {
                presenter->beginAppearanceTransition(true, false);
                presenter->endAppearanceTransition();
            }
        }
    }
}

void ViewController::loadViewIfNeeded() {
    // loading_ stops a loadView that triggers loading again from recursing; loaded_ is set before
    // viewDidLoad, so a call made inside viewDidLoad returns at once.
    if (loaded_ || loading_)
        return;
    loading_ = true;
    loadView();
    loaded_ = true;
    loading_ = false;
    viewDidLoad();
    emit didLoad();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // A begin repeated in the same direction does nothing, but a begin in the other direction
        // mid-transition is taken and switches the state.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared)
            return;
        loadViewIfNeeded();
        appearance_ = Appearance::Appearing;
        animatedTransition_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared)
            return;
        appearance_ = Appearance::Disappearing;
        animatedTransition_ = animated;
        viewWillDisappear(animated);
    }
    for (const auto& child : childViewControllers()) {
        // Appearing reaches only visible children; disappearing reaches every child, and those
        // already Disappeared return at once.
        if (!child->isHidden() || !appearing)
            child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(animatedTransition_);
        // The parent's viewDidAppear runs before its children's, and only children that actually
        // began appearing are ended; hidden ones skipped at begin keep their state.
        for (const auto& child : childViewControllers()) {
            if (child->appearance_ == Appearance::Appearing)
                child->endAppearanceTransition();
        }
        emit didAppear();
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animatedTransition_);
        for (const auto& child : childViewControllers()) {
            if (child->appearance_ == Appearance::Disappearing)
                child->endAppearanceTransition();
        }
        emit didDisappear();
    }
}

void ViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadViewIfNeeded();
    // Only for a top-level window shown by the program (not a spontaneous show from the window
    // system) while Disappeared; embedded and presented screens get their steps from their
    // container or presenter instead.
    if (isWindow() && !event->spontaneous() && appearance_ == Appearance::Disappeared) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
}

void ViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (isWindow() && !event->spontaneous() && appearance_ == Appearance::Appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

QWidget* ViewController::presentationHost() const {
    QWidget* top = window();
    if (auto* phone = qobject_cast<PhoneWindow*>(top))
        return phone->contentArea();
    return top;
}

void ViewController::presentViewController(ViewController* vc, bool animated, std::function<void()> completion) {
    if (!vc) {
        qCWarning(lcUi) << "presentViewController: no screen to present";
        return;
    }
    // Refused: presenting oneself, presenting while already presenting, or presenting a screen
    // another screen already presents.
    if (vc == this || presented_ || vc->presenting_) {
        qCWarning(lcUi) << "presentViewController: refused," << metaObject()->className()
                        << (presented_ ? "already presents a screen" : "cannot present this screen");
        // Only a parentless screen presented nowhere else is adopted; any other refused screen is
        // left where it is.
        if (!vc->parentWidget() && vc != this && !vc->presenting_) {
            vc->setParent(this); // keep it owned; never shown
            vc->hide();
        }
        return;
    }
    QWidget* host = presentationHost();
    // Read before setParent below: the former parent and whether there was one decide, at release,
    // between handing the screen back and deleting it.
    vc->parentBeforePresentation_ = vc->parentWidget();
    vc->ownedByPresentation_ = vc->parentWidget() == nullptr;
    vc->presenting_ = this;
    // Taken before setFocus further down moves the focus into vc.
    vc->opener_ = QApplication::focusWidget();
    presented_ = vc;
    vc->loadViewIfNeeded();
    vc->setParent(host);
    // Any FillParent from an earlier presentation is deleted first, so exactly one ties vc to the
    // host.
    delete vc->hostFollower_;
    vc->hostFollower_ = new FillParent(vc, host);

    // Copied now so that a later setModalPresentationStyle cannot change how this presentation is
    // dismissed.
    vc->presentedStyle_ = vc->style_;
    const bool fullScreen = vc->presentedStyle_ == ModalPresentationStyle::FullScreen;
    // Full screen: the presenter begins disappearing before vc begins appearing; over the current
    // context the presenter gets no steps at all.
    if (fullScreen)
        beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    if (animated)
        Animation::setAlpha(vc, 0.0);
    vc->show();
    vc->raise();
    Walkthrough::raiseIfRunning();
    vc->setFocus(Qt::OtherFocusReason);

    QPointer<ViewController> self(this), guard(vc);
    // Holds QPointers because either screen may be deleted during the fade; vc finishes appearing
    // before the presenter finishes disappearing, and completion runs even when both are gone.
    auto finish = [self, guard, fullScreen, completion = std::move(completion)] {
        if (guard)
            guard->endAppearanceTransition();
        if (fullScreen && self)
            self->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (animated) {
        Animation::fade(vc, 1.0, kModalSeconds, std::move(finish));
    } else {
        finish();
    }
}

void ViewController::restoreFocus(QWidget* opener) {
    if (opener && opener->isVisible() && opener->isEnabled() && opener->focusPolicy() != Qt::NoFocus)
        opener->setFocus(Qt::OtherFocusReason);
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // A screen that both presents and is presented dismisses the screen it presents, not itself.
    if (presented_) {
        finishDismissalOf(presented_, animated, std::move(completion));
    } else if (presenting_) {
        presenting_->dismissViewControllerAnimated(animated, std::move(completion));
    } else {
        qCDebug(lcUi) << "dismissViewControllerAnimated: nothing to dismiss";
    }
}

void ViewController::finishDismissalOf(ViewController* p, bool animated, std::function<void()> completion) {
    // A second dismissal while the first is still fading returns here, and its completion never
    // runs.
    if (!p || p->dismissing_)
        return;
    // Screens presented further down the chain are dismissed first, at once and without a
    // completion.
    if (p->presented_)
        p->finishDismissalOf(p->presented_, false, {});
    p->dismissing_ = true;
    const bool fullScreen = p->presentedStyle_ == ModalPresentationStyle::FullScreen;
    p->beginAppearanceTransition(false, animated);
    if (fullScreen)
        beginAppearanceTransition(true, animated);

    QPointer<ViewController> self(this), guard(p);
    QPointer<QWidget> opener = p->opener_;
    auto finish = [self, guard, fullScreen, opener, completion = std::move(completion)] {
        if (guard) {
            // Order matters: hidden first, then focus back to the opener, then its disappear steps
            // end and its presenter link is cleared.
            guard->hide();
            // the control that opened the screen has the focus again, so the next Tab goes on from it;
            // under the tutorial, its step's own control when the opener is beneath the overlay
            restoreFocus(opener);
            Walkthrough::focusStepIfCovered();
            guard->endAppearanceTransition();
            guard->dismissing_ = false;
            guard->presenting_ = nullptr;
        }
        if (self) {
            // Cleared only while the presenter still points at this screen.
            if (self->presented_ == guard)
                self->presented_ = nullptr;
            if (fullScreen)
                self->endAppearanceTransition();
        }
        // Released last, after the presenter's own steps, because releasing may delete the screen.
        if (guard)
            guard->releaseAfterDismissal();
        if (completion)
            completion();
    };
    if (animated) {
        Animation::fade(p, 0.0, kModalSeconds, std::move(finish));
    } else {
        finish();
    }
}

void ViewController::releaseAfterDismissal() {
    // Stops following the host and resets the opacity that a fade left at 0, so a later
    // presentation starts from full opacity.
    delete hostFollower_;
    hostFollower_ = nullptr;
    Animation::setAlpha(this, 1.0);
    // A screen made with new and no parent is deleted, through deleteLater because this runs
    // inside its own fade callback; a screen the caller had parented goes back to that parent,
    // hidden.
    if (ownedByPresentation_ || !parentBeforePresentation_) {
        ownedByPresentation_ = false;
        deleteLater();
    } else {
        setParent(parentBeforePresentation_);
        hide();
    }
    parentBeforePresentation_ = nullptr;
}

void ViewController::addChildViewController(ViewController* child) {
    if (!child || child == this)
        return;
    // Adding to the same parent twice does nothing; a child of another screen is first removed
    // there, which runs its disappear steps.
    if (child->parentVc_ == this)
        return;
    if (child->parentVc_)
        child->removeFromParentViewController();
    child->parentVc_ = this;
    children_.append(child);
    // Only a parentless child is reparented and shown; one the caller already placed stays in
    // place.
    if (!child->parentWidget()) {
        child->setParent(this);
        child->show();
    }
    child->loadViewIfNeeded();
    // Under an Appeared parent the child runs begin and end at once; under an Appearing parent it
    // only begins, and the parent's endAppearanceTransition ends it.
    if ((appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) && !child->isHidden()) {
        child->beginAppearanceTransition(true, false);
        if (appearance_ == Appearance::Appeared)
            child->endAppearanceTransition();
    }
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = parentVc_;
    if (!parent)
        return;
    // Runs the disappear steps without animation; the widget parent is left as it was, so the view
    // stays where it is in the widget tree.
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    parent->children_.removeAll(QPointer<ViewController>(this));
    parentVc_ = nullptr;
}

QList<ViewController*> ViewController::childViewControllers() const {
    QList<ViewController*> out;
    // Deleted children are skipped, not pruned from children_.
    for (const auto& c : children_) {
        if (c)
            out.append(c.data());
    }
    return out;
}

NavigationController* ViewController::navigationController() const {
    // Follows parentVc_ links only, not widget parents or presenters, so a presented screen gets
    // no navigation stack unless it is embedded in one.
    for (ViewController* p = parentVc_; p; p = p->parentVc_) {
        if (auto* nav = qobject_cast<NavigationController*>(p))
            return nav;
    }
    return nullptr;
}

Storyboard* ViewController::storyboard() const {
    return storyboard_ ? storyboard_ : Storyboard::named(QStringLiteral("MainStoryboard"));
}

void ViewController::prepareForSegue(StoryboardSegue& segue, QObject* sender) {
    Q_UNUSED(segue);
    Q_UNUSED(sender);
}

ViewController* ViewController::performSegueWithIdentifier(const QString& identifier, QObject* sender,
                                                           QWidget* container) {
    Storyboard* board = storyboard();
    auto kind = board->segueKind(identifier);
    if (!kind) {
        qCWarning(lcUi) << "performSegueWithIdentifier: unknown segue" << identifier;
        return nullptr;
    }
    ViewController* destination = board->instantiateSegueDestination(identifier);
    // A segue whose destination cannot be made returns nullptr without a log.
    if (!destination)
        return nullptr;
    StoryboardSegue segue{identifier, this, destination};
    // Runs before this method shows, embeds or presents the destination.
    prepareForSegue(segue, sender);
    switch (*kind) {
    case SegueKind::Embed: {
        // Without a container the destination becomes a child widget of this screen; with one, it
        // is added to the container's layout, a zero-margin box layout made when there is none
        // yet.
        QWidget* place = container ? container : this;
        destination->setParent(place);
        destination->show();
        if (container) {
            if (!container->layout()) {
                auto* layout = new QVBoxLayout(container);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->setSpacing(0);
            }
            container->layout()->addWidget(destination);
        }
        // The destination already has a parent widget here, so addChildViewController leaves it in
        // place.
        addChildViewController(destination);
        break;
    }
    case SegueKind::Present:
        presentViewController(destination, true);
        break;
    case SegueKind::Show:
        // Pushed onto the nearest navigation stack when there is one, otherwise presented modally
        // with animation.
        if (NavigationController* nav = navigationController()) {
            nav->pushViewController(destination, true);
        } else {
            presentViewController(destination, true);
        }
        break;
    }
    return destination;
}

QString ViewController::title() const { return navigationItem_->title(); }

void ViewController::setTitle(const QString& title) { navigationItem_->setTitle(title); }

QMargins ViewController::safeAreaInsets() const {
    auto* phone = qobject_cast<PhoneWindow*>(window());
    if (!phone)
        return {};
    // Each side is the overlap of the safe rect with this screen's rect in window coordinates,
    // clamped at 0: a screen at y 0 under a safe top of 47 gets a top inset of 47, a screen at y
    // 100 gets 0.
    const QRect safe = phone->safeAreaRect();
    const QRect mine(mapTo(phone, QPoint(0, 0)), size());
    return QMargins(std::max(0, safe.left() - mine.left()), std::max(0, safe.top() - mine.top()),
                    std::max(0, mine.right() - safe.right()), std::max(0, mine.bottom() - safe.bottom()));
}

double ViewController::viewAlpha() const { return Animation::alpha(this); }

void ViewController::setViewAlpha(double alpha) { Animation::setAlpha(this, alpha); }

} // namespace tarvo
