// The walkthrough overlay: dims everything, lets taps through its holes only.
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WalkthroughOverlay.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct TwoButtons {
    std::unique_ptr<PhoneWindow> window;
    Button* inHole = nullptr;
    Button* covered = nullptr;
    int inHoleTaps = 0;
    int coveredTaps = 0;

    TwoButtons() {
        auto* root = new ViewController;
        inHole = new Button("Date", root);
        inHole->setGeometry(40, 100, 120, 44);
        covered = new Button("Other", root);
        covered->setGeometry(200, 100, 120, 44);
        QObject::connect(inHole, &Button::clicked, [this] { ++inHoleTaps; });
        QObject::connect(covered, &Button::clicked, [this] { ++coveredTaps; });
        window = UiHarness::showInWindow(root);
    }
    ~TwoButtons() {
        Walkthrough::finish();
        UiHarness::settle();
    }
};

} // namespace

TEST(WalkthroughOverlay, TapsReachTheControlInAHoleAndNothingElse) {
    TwoButtons screen;
    auto* overlay = new WalkthroughOverlay;
    Walkthrough::start(overlay);
    ASSERT_TRUE(Walkthrough::isRunning());
    EXPECT_EQ(Walkthrough::runningOverlay(), overlay);
    EXPECT_EQ(overlay->geometry(), screen.window->contentArea()->rect());

    overlay->cutHoles({{screen.inHole, 5, 5, 5}});
    ASSERT_EQ(overlay->holeRects().size(), 1u);
    EXPECT_EQ(overlay->holeRects()[0], QRectF(35, 95, 130, 54));

    UiHarness::tap(screen.inHole);
    UiHarness::tap(screen.covered);
    EXPECT_EQ(screen.inHoleTaps, 1);
    EXPECT_EQ(screen.coveredTaps, 0);
    // Just inside the padding, off the button, the tap passes the overlay but hits no button.
    EXPECT_NE(UiHarness::widgetAt(screen.window.get(), screen.inHole->mapTo(screen.window.get(), QPoint(-3, 20))),
              overlay);

    // Without holes the overlay takes every tap.
    overlay->removeAllHoles();
    UiHarness::tap(screen.inHole);
    EXPECT_EQ(screen.inHoleTaps, 1);

    // A negative padding shrinks the hole: the button's edge is covered, its middle is not.
    overlay->cutHoles({{screen.inHole, -10, -5, 5}});
    UiHarness::tap(screen.inHole, QPoint(3, 22));
    EXPECT_EQ(screen.inHoleTaps, 1);
    UiHarness::tap(screen.inHole);
    EXPECT_EQ(screen.inHoleTaps, 2);
}

TEST(WalkthroughOverlay, DimsAllButTheRoundedHoleWhereverItsWidgetGoes) {
    TwoButtons screen;
    QWidget* window = screen.window.get();
    QImage plain;
    auto* overlay = new WalkthroughOverlay;
    Walkthrough::start(overlay);
    UiHarness::settle();
    overlay->cutHoles({{screen.inHole, 5, 5, 12}});
    // the window's pixel at a point of `w` (ratio 2), and whether it is the plain one
    auto at = [&](const QImage& image, QWidget* w, QPoint p) { return image.pixel(w->mapTo(window, p) * 2); };
    auto dimmed = [&](const QImage& image, QWidget* w, QPoint p) {
        const QColor was = QColor::fromRgb(at(plain, w, p));
        const QColor is = QColor::fromRgb(at(image, w, p));
        return is.lightness() < was.lightness() * 0.4 + 8;
    };
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            screen.inHole->move(60, 400); // the hole follows, the old place is dimmed
        overlay->hide();
        plain = UiHarness::render(window, 2.0);
        overlay->show();
        const QImage shown = UiHarness::render(window, 2.0);
        SCOPED_TRACE(round);
        EXPECT_EQ(at(shown, screen.inHole, {60, 22}), at(plain, screen.inHole, {60, 22})) << "the hole's middle";
        EXPECT_EQ(at(shown, screen.inHole, {8, 1}), at(plain, screen.inHole, {8, 1})) << "inside the hole's edge";
        EXPECT_TRUE(dimmed(shown, screen.inHole, {-4, -4})) << "the hole's rounded corner";
        EXPECT_TRUE(dimmed(shown, screen.covered, {60, 22})) << "a covered button";
        if (round == 1) {
            EXPECT_TRUE(dimmed(shown, screen.covered, {-100, 22})) << "where the hole was";
        }
    }
}

TEST(WalkthroughOverlay, HolesFollowTheirWidgetAndFinishingFreesTheScreen) {
    TwoButtons screen;
    QPointer<WalkthroughOverlay> overlay = new WalkthroughOverlay;
    Walkthrough::start(overlay);
    overlay->cutHoles({{screen.inHole, 0, 0, 0}});
    screen.inHole->move(200, 300);
    EXPECT_EQ(overlay->holeRects()[0], QRectF(200, 300, 120, 44));
    UiHarness::tap(screen.inHole);
    EXPECT_EQ(screen.inHoleTaps, 1);

    // A hidden or deleted widget leaves no hole.
    screen.inHole->hide();
    EXPECT_TRUE(overlay->holeRects().empty());
    delete screen.inHole;
    EXPECT_TRUE(overlay->holeRects().empty());

    Walkthrough::finish();
    EXPECT_FALSE(Walkthrough::isRunning());
    UiHarness::settle();
    EXPECT_TRUE(overlay.isNull());
    UiHarness::tap(screen.covered);
    EXPECT_EQ(screen.coveredTaps, 1);
}

TEST(WalkthroughOverlay, StartingASecondWalkthroughEndsTheFirst) {
    TwoButtons screen;
    QPointer<WalkthroughOverlay> first = new WalkthroughOverlay;
    Walkthrough::start(first);
    auto* second = new WalkthroughOverlay;
    Walkthrough::start(second);
    UiHarness::settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(Walkthrough::runningOverlay(), second);
}

// A walkthrough that starts with the window is drawn in its first frame as it stands; one that
// starts on a screen already shown fades in over it.
TEST(WalkthroughOverlay, OneStartedBeforeTheFirstFrameIsInItOthersFadeIn) {
    const double scale = Animation::durationScale(); // tests run animations at once
    Animation::setDurationScale(1.0);
    auto* root = new ViewController;
    auto window = std::make_unique<PhoneWindow>();
    window->resize(390, 844);
    window->setRootViewController(root);
    FirstFrame::watch(window.get());
    QPointer<WalkthroughOverlay> first = new WalkthroughOverlay;
    Walkthrough::start(first);
    EXPECT_DOUBLE_EQ(Animation::alpha(first), 1.0);
    window->show();
    ASSERT_TRUE(UiHarness::waitUntil([] { return FirstFrame::isPainted(); }));
    Walkthrough::finish();
    UiHarness::settle();

    QPointer<WalkthroughOverlay> second = new WalkthroughOverlay;
    Walkthrough::start(second);
    EXPECT_LT(Animation::alpha(second), 0.5);
    EXPECT_TRUE(UiHarness::waitUntil([&] { return second && Animation::alpha(second) == 1.0; }));
    Animation::setDurationScale(scale);
    Walkthrough::finish();
    UiHarness::settle();
}
