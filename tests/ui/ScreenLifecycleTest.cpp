// Load, appearance, presentation, dismissal and navigation of screens.
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Records every step it goes through into a shared log, prefixed with its name.
class Probe : public ViewController {
public:
    // The log is not owned; every test declares its log before anything holding a probe, so it
    // outlives them.
    Probe(QString name, QStringList* log) : name_(std::move(name)), log_(log) {}
    // Counts calls to viewDidLoad, so tests can show that the view never loads twice.
    int loads = 0;
    int dismissCalls = 0;
    // Records the call and then forwards it to the base class, so the real dismissal still runs.
    // Logging first lets tests see the presented screen's call before its presenter's.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {}) override {
        ++dismissCalls;
        log_->append(name_ + ":dismiss");
        ViewController::dismissViewControllerAnimated(animated, std::move(completion));
    }

protected:
    // Counted as well as logged, because the later checks in the tests clear the log.
    void viewDidLoad() override {
        ++loads;
        log_->append(name_ + ":load");
    }
    void viewWillAppear(bool) override { log_->append(name_ + ":willAppear"); }
    void viewDidAppear(bool) override { log_->append(name_ + ":didAppear"); }
    void viewWillDisappear(bool) override { log_->append(name_ + ":willDisappear"); }
    void viewDidDisappear(bool) override { log_->append(name_ + ":didDisappear"); }

private:
    QString name_;
    QStringList* log_;
};

} // namespace

// Building a probe must not load its view; showing it in a window loads it and runs the appearance
// steps in order.
TEST(ScreenLifecycle, LoadsOnceAndOnlyWhenFirstNeeded) {
    QStringList log;
    auto* root = new Probe("root", &log);
    EXPECT_FALSE(root->isViewLoaded());
    EXPECT_TRUE(log.isEmpty());
    auto window = UiHarness::showInWindow(root);
    EXPECT_EQ(log, QStringList({"root:load", "root:willAppear", "root:didAppear"}));
    // Neither an explicit load request after loading nor hiding and showing the window may load
    // the view again.
    root->loadViewIfNeeded();
    window->hide();
    window->show();
    EXPECT_EQ(root->loads, 1);
}

TEST(ScreenLifecycle, FullScreenPresentationSwapsAppearanceAndDismissalGoesThroughThePresenter) {
    QStringList log;
    auto* root = new Probe("root", &log);
    auto window = UiHarness::showInWindow(root);
    // Clearing drops the root's own start-up steps, so only the presentation's steps are compared.
    log.clear();

    // QPointer lets the test see the modal deleted after dismissal without touching freed memory.
    QPointer<Probe> modal = new Probe("modal", &log);
    bool presented = false;
    // The completion runs before presentViewController returns, as the check right after expects.
    root->presentViewController(modal, true, [&] { presented = true; });
    EXPECT_TRUE(presented);
    EXPECT_EQ(root->presentedViewController(), modal.data());
    EXPECT_EQ(modal->presentingViewController(), root);
    // The presented screen loads before any appearance step. The presenter's willDisappear comes
    // before the modal's willAppear, and the presenter's didDisappear comes last.
    EXPECT_EQ(log, QStringList({"modal:load", "root:willDisappear", "modal:willAppear", "modal:didAppear",
                                "root:didDisappear"}));
    // It covers the content area of the window.
    EXPECT_EQ(modal->geometry(), window->contentArea()->rect());

    log.clear();
    bool done = false;
    modal->dismissViewControllerAnimated(true, [&] { done = true; });
    EXPECT_TRUE(done);
    // The presented screen asks its presenter, whose own override sees the dismissal.
    EXPECT_EQ(root->dismissCalls, 1);
    // Dismissal reverses the swap: the modal's willDisappear comes before the root's willAppear,
    // and each didDisappear comes before the other screen's didAppear.
    EXPECT_EQ(log, QStringList({"modal:dismiss", "root:dismiss", "modal:willDisappear", "root:willAppear",
                                "modal:didDisappear", "root:didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Presented without a parent, so owned by the presentation and gone after it.
    UiHarness::settle();
    EXPECT_TRUE(modal.isNull());
}

TEST(ScreenLifecycle, OverCurrentContextLeavesThePresenterOnScreenAndAKeptScreenSurvives) {
    QStringList log;
    auto* root = new Probe("root", &log);
    auto window = UiHarness::showInWindow(root);
    // The popup gets a parent and is hidden before presentation, which is what lets it survive
    // dismissal.
    auto* kept = new Probe("popup", &log);
    kept->setParent(root); // the root keeps it for later
    kept->hide();
    kept->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
    log.clear();

    root->presentViewController(kept, false);
    // Over the current context only the popup's steps are logged; the root stays Appeared
    // underneath.
    EXPECT_EQ(log, QStringList({"popup:load", "popup:willAppear", "popup:didAppear"}));
    EXPECT_EQ(root->appearance(), ViewController::Appearance::Appeared);
    // Dismissal is asked of the presenter, which closes the screen it presented.
    root->dismissViewControllerAnimated(false);
    UiHarness::settle();
    // After dismissal the popup is back under the root, hidden and still alive, because it had a
    // parent.
    EXPECT_EQ(kept->parentWidget(), root);
    EXPECT_TRUE(kept->isHidden());
    // It can be presented again, and loads only once.
    root->presentViewController(kept, false);
    EXPECT_EQ(kept->loads, 1);
    EXPECT_EQ(root->presentedViewController(), kept);
}

// While the root already presents a screen, a second presentation is ignored and the refused
// screen gets no presenter.
TEST(ScreenLifecycle, ASecondPresentationIsRefusedAndDismissingAChainClosesItAll) {
    QStringList log;
    auto* root = new Probe("root", &log);
    auto window = UiHarness::showInWindow(root);
    QPointer<Probe> first = new Probe("first", &log);
    root->presentViewController(first, false);
    QPointer<Probe> refused = new Probe("refused", &log);
    root->presentViewController(refused, false);
    EXPECT_EQ(root->presentedViewController(), first.data());
    EXPECT_EQ(refused->presentingViewController(), nullptr);

    QPointer<Probe> second = new Probe("second", &log);
    // The first presented screen presents another, making a chain two deep above the root.
    first->presentViewController(second, false);
    EXPECT_EQ(window->topViewController(), second.data());
    // Dismissing from the root closes the whole chain; both presented screens are deleted once
    // events settle, and the root appears again.
    root->dismissViewControllerAnimated(false);
    UiHarness::settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(window->topViewController(), root);
    EXPECT_EQ(root->appearance(), ViewController::Appearance::Appeared);
}

TEST(ScreenLifecycle, DeletingAPresentedScreenGivesThePresenterBackItsAppearance) {
    QStringList log;
    auto* root = new Probe("root", &log);
    auto window = UiHarness::showInWindow(root);
    auto* modal = new Probe("modal", &log);
    root->presentViewController(modal, false);
    EXPECT_EQ(root->appearance(), ViewController::Appearance::Disappeared);
    // Deleting the presented screen directly, without dismissing it, must still clear the link and
    // restore the root's appearance.
    delete modal;
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->appearance(), ViewController::Appearance::Appeared);
}

TEST(ScreenLifecycle, EmbeddedChildrenFollowTheirParent) {
    QStringList log;
    auto* root = new Probe("root", &log);
    auto* child = new Probe("child", &log);
    // Adding a child loads its view at once, even before the parent has loaded.
    root->addChildViewController(child);
    EXPECT_EQ(log, QStringList({"child:load"}));
    auto window = UiHarness::showInWindow(root);
    // The parent's willAppear comes before the child's, and the parent's didAppear comes before
    // the child's didAppear.
    EXPECT_EQ(log, QStringList({"child:load", "root:load", "root:willAppear", "child:willAppear", "root:didAppear",
                                "child:didAppear"}));
    EXPECT_EQ(child->parentViewController(), root);
    auto* late = new Probe("late", &log);
    // A child added to a parent already on screen takes the Appeared state at once. Removing it
    // sets Disappeared and drops it from the children list.
    root->addChildViewController(late);
    EXPECT_EQ(late->appearance(), ViewController::Appearance::Appeared);
    late->removeFromParentViewController();
    EXPECT_EQ(late->appearance(), ViewController::Appearance::Disappeared);
    EXPECT_EQ(root->childViewControllers(), QList<ViewController*>({child}));
}

TEST(ScreenLifecycle, NavigationStackPushesPopsAndDeletesPoppedScreens) {
    QStringList log;
    auto* first = new Probe("first", &log);
    auto* nav = new NavigationController(first);
    auto window = UiHarness::showInWindow(nav);
    first->setTitle("First");
    QPointer<Probe> second = new Probe("second", &log);
    second->setTitle("Second");
    log.clear();
    nav->pushViewController(second, true);
    // Unlike a full-screen presentation, pushing ends the old screen's disappearance
    // (first:didDisappear) before the new screen's didAppear.
    EXPECT_EQ(log, QStringList({"second:load", "first:willDisappear", "second:willAppear", "first:didDisappear",
                                "second:didAppear"}));
    EXPECT_EQ(second->navigationController(), nav);
    EXPECT_EQ(nav->topViewController(), second.data());
    EXPECT_EQ(nav->navigationBarHeight(), NavigationController::kBarHeight);
    // A pushed screen fills the content area less the navigation bar's height.
    EXPECT_EQ(second->geometry().height(), window->contentArea()->height() - NavigationController::kBarHeight);

    // The back button pops.
    auto* back = nav->navigationBar()->findChild<QWidget*>("NavigationBackButton");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    // Tapping back pops the second screen and deletes it at once; no settle is needed before the
    // null check.
    UiHarness::tap(back);
    EXPECT_EQ(nav->viewControllers(), QList<ViewController*>({first}));
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(back->isVisible());
    nav->popViewControllerAnimated(false); // never pops the root
    EXPECT_EQ(nav->topViewController(), first);
}
