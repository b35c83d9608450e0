// The camera screen driven by the keyboard alone: Tab order and ring, Return on a control, the
// shortcuts, the simulated device's keys, and the first-run tutorial taking every key.
#include "ARScreenTestSupport.h"
#include "platform/motion/SimulatedDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "shell/LocationHeaderViewController.h"
#include "shell/WalkthroughLabelView.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::ScreenBench;

// Presses Tab until `target` has the focus; false when a whole round never reaches it.
bool tabTo(QWidget* window, QWidget* target) {
    for (int i = 0; i < 60; ++i) {
        UiHarness::key(window, Qt::Key_Tab);
        if (window->focusWidget() == target)
            return true;
    }
    return false;
}

TEST(ARScreenKeyboard, TabVisitsEveryShownControlInRowsAndShowsTheRing) {
    ScreenBench bench;
    QWidget* window = bench.window.get();
    const std::vector<QWidget*> order = KeyboardNavigation::tabOrder(window);
    // every shown button of the screen is visited, each once
    for (Button* b : bench.screen->findChildren<Button*>()) {
        if (!b->isVisible() || b->focusPolicy() == Qt::NoFocus)
            continue;
        EXPECT_EQ(std::count(order.begin(), order.end(), b), 1) << b->objectName().toStdString();
        EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
    }
    // in the order they are seen: a later control is lower, or in the same row further right
    for (std::size_t i = 1; i < order.size(); ++i) {
        const QRect a(order[i - 1]->mapTo(window, QPoint()), order[i - 1]->size());
        const QRect b(order[i]->mapTo(window, QPoint()), order[i]->size());
        const bool sameRowFurtherRight = b.center().y() <= a.bottom() + a.height() && b.left() > a.left();
        EXPECT_TRUE(b.center().y() > a.center().y() || sameRowFurtherRight)
            << order[i - 1]->objectName().toStdString() << " before " << order[i]->objectName().toStdString();
    }
    // Tab goes round in that order with the ring on the focused control
    QWidget* first = nullptr;
    for (std::size_t i = 0; i < order.size() + 1; ++i) {
        UiHarness::key(window, Qt::Key_Tab);
        QWidget* focus = window->focusWidget();
        ASSERT_NE(focus, nullptr);
        if (i == 0)
            first = focus;
        if (i == order.size()) {
            EXPECT_EQ(focus, first);
        }
        EXPECT_TRUE(KeyboardNavigation::focusRingVisible(window));
        EXPECT_TRUE(KeyboardNavigation::focusRingRect(window).contains(
            QRect(focus->mapTo(window, QPoint()), focus->size()).intersected(window->rect())));
    }
    UiHarness::key(window, Qt::Key_Backtab);
    EXPECT_EQ(window->focusWidget(), order.back() == first ? order[order.size() - 2] : order.back());
    // a mouse press puts the ring away
    UiHarness::tap(bench.screen->settingsButton()->parentWidget(), QPoint(1, 1));
    EXPECT_FALSE(KeyboardNavigation::focusRingVisible(window));
}

TEST(ARScreenKeyboard, ReturnAndSpacePressTheFocusedButtonAndShortcutsWorkWithoutFocus) {
    ScreenBench bench;
    QWidget* window = bench.window.get();
    Button* date = bench.screen->selectedDateButton();
    const QString today = date->currentTitle();

    ASSERT_TRUE(tabTo(window, bench.screen->incrementDateButton()));
    UiHarness::key(window, Qt::Key_Return);
    const QString tomorrow = date->currentTitle();
    EXPECT_NE(tomorrow, today);
    ASSERT_TRUE(tabTo(window, bench.screen->decrementDateButton()));
    UiHarness::key(window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(date->currentTitle(), today);

    // shortcuts reach the screen wherever the focus is, also nowhere
    if (QWidget* f = window->focusWidget())
        f->clearFocus();
    UiHarness::key(window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(date->currentTitle(), tomorrow);
    UiHarness::key(window, Qt::Key_Left, Qt::ControlModifier);
    UiHarness::key(window, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_NE(date->currentTitle(), today);
    UiHarness::key(window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(date->currentTitle(), today);
    EXPECT_TRUE(bench.screen->usingCurrentTime());
    const int body = bench.screen->currentSkyObject();
    UiHarness::key(window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_NE(bench.screen->currentSkyObject(), body);
}

TEST(ARScreenKeyboard, SimulatedDeviceKeysWorkWhereverTheFocusIsOnTheScreen) {
    ScreenBench bench;
    QWidget* window = bench.window.get();
    auto device = SimulatedDevice::shared();
    device->setPose(DevicePose{100.0, 0.0, 0.0});

    if (QWidget* f = window->focusWidget())
        f->clearFocus();
    UiHarness::key(window, Qt::Key_W);
    EXPECT_NEAR(device->pose().pitch, 5.0, 1e-9);
    ASSERT_TRUE(tabTo(window, bench.screen->nowButton()));
    UiHarness::key(window, Qt::Key_D);
    EXPECT_NEAR(device->pose().yaw, 105.0, 1e-9);
    UiHarness::key(window, Qt::Key_E);
    EXPECT_NEAR(device->pose().roll, 5.0, 1e-9);
    UiHarness::key(window, Qt::Key_Home);
    EXPECT_NEAR(device->pose().pitch, 0.0, 1e-9);
    EXPECT_NEAR(device->pose().roll, 0.0, 1e-9);
    EXPECT_NEAR(device->pose().yaw, 105.0, 1e-9);
}

TEST(ARScreenKeyboard, TheTutorialTakesEveryKeyButItsOwnAndEscSkipsIt) {
    ScreenBench bench(false);
    QWidget* window = bench.window.get();
    ASSERT_TRUE(Walkthrough::isRunning());
    TimeOfDaySlider* slider = bench.screen->timeSlider();
    const double time = slider->value();
    const DevicePose pose = SimulatedDevice::shared()->pose();

    // a control beneath the overlay with the focus: its keys do nothing, nor do the shortcuts
    slider->setFocus();
    UiHarness::key(window, Qt::Key_Right);
    UiHarness::key(window, Qt::Key_End);
    UiHarness::key(window, Qt::Key_W);
    UiHarness::key(window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(slider->value(), time);
    EXPECT_EQ(SimulatedDevice::shared()->pose().pitch, pose.pitch);
    EXPECT_TRUE(Walkthrough::isRunning());

    // Tab visits only what the tutorial shows: its bubble's Skip and the control in the hole
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    const std::vector<QWidget*> order = KeyboardNavigation::tabOrder(window);
    EXPECT_NE(std::find(order.begin(), order.end(), overlay->helpLabel()->skipButton()), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), bench.screen->locationHeader()->locationButton()), order.end());
    for (QWidget* w : order) {
        const bool inHole = bench.screen->locationHeader()->locationButton()->isAncestorOf(w) ||
                            w == bench.screen->locationHeader()->locationButton();
        EXPECT_TRUE(overlay->isAncestorOf(w) || inHole) << w->objectName().toStdString();
    }

    UiHarness::key(window, Qt::Key_Escape);
    UiHarness::settle();
    EXPECT_FALSE(Walkthrough::isRunning());
    for (const char* key : CustomWalkthroughView::TRWalkthroughCompleteKeys())
        EXPECT_TRUE(CustomWalkthroughView::isComplete(key)) << key;
    // and the keys reach the screen again
    slider->setFocus();
    UiHarness::key(window, Qt::Key_Right);
    EXPECT_NE(slider->value(), time);
}

// The camera screen with the focus ring on a control reached by Tab.
TEST(CameraScreenGrabs, KeyboardFocusRing) {
    ScreenBench bench;
    QWidget* window = bench.window.get();
    ASSERT_TRUE(tabTo(window, bench.screen->incrementDateButton()));
    ASSERT_TRUE(KeyboardNavigation::focusRingVisible(window));
    EXPECT_TRUE(UiHarness::grab(window, UiHarness::grabDirectory() + QStringLiteral("/camera-keyboard-focus.png")));
}

} // namespace
} // namespace tarvo
