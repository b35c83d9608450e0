// The walkthrough overlay: dims everything, lets taps through its holes only.
#include "platform/ui/Button.h"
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
