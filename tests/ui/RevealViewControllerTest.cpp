// The side-menu container: toggling, swapping the front screen, closing by a tap on the front.
#include "platform/ui/RevealViewController.h"
#include "platform/ui/UiHarness.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {
class Counting : public ViewController {
public:
    int appeared = 0;
    int disappeared = 0;

protected:
    void viewDidAppear(bool) override { ++appeared; }
    void viewDidDisappear(bool) override { ++disappeared; }
};
} // namespace

TEST(RevealViewController, MenuOpensClosesAndSwapsModulesWithoutDeletingThem) {
    auto* menu = new Counting;
    auto* camera = new Counting;
    auto* reveal = new RevealViewController(menu, camera);
    auto window = UiHarness::showInWindow(reveal);
    EXPECT_EQ(camera->appeared, 1);
    EXPECT_EQ(menu->appeared, 0); // the menu is closed at start
    EXPECT_EQ(RevealViewController::revealViewController(camera), reveal);

    reveal->revealToggleAnimated(true);
    EXPECT_TRUE(reveal->isRearOpen());
    EXPECT_EQ(menu->appeared, 1);
    EXPECT_EQ(camera->x(), reveal->revealWidth());

    // A tap on the front strip closes the menu and does not reach the front screen.
    UiHarness::tapAt(window.get(), camera->mapTo(window.get(), QPoint(20, 300)));
    EXPECT_FALSE(reveal->isRearOpen());
    EXPECT_EQ(menu->disappeared, 1);
    EXPECT_EQ(camera->x(), 0);

    QPointer<Counting> map = new Counting;
    reveal->revealToggleAnimated(false);
    reveal->pushFrontViewController(map, true);
    EXPECT_EQ(reveal->frontViewController(), map.data());
    EXPECT_FALSE(reveal->isRearOpen());
    EXPECT_EQ(camera->disappeared, 1);
    EXPECT_EQ(map->appeared, 1);
    EXPECT_TRUE(camera->isHidden());

    // Back to the kept camera screen; the map screen is kept too.
    reveal->pushFrontViewController(camera, true);
    UiHarness::settle();
    EXPECT_FALSE(map.isNull());
    EXPECT_EQ(camera->appeared, 2);
    // Pushing the screen already in front only closes the menu.
    reveal->revealToggleAnimated(false);
    reveal->pushFrontViewController(camera, true);
    EXPECT_FALSE(reveal->isRearOpen());
    EXPECT_EQ(camera->appeared, 2);
}

TEST(RevealViewController, AMenuMadeLaterIsMadeOnceWhenItFirstOpens) {
    auto* camera = new Counting;
    auto* reveal = new RevealViewController(nullptr, camera);
    int made = 0;
    QPointer<Counting> menu;
    reveal->setRearViewControllerMaker([&]() -> ViewController* {
        ++made;
        menu = new Counting;
        return menu;
    });
    auto window = UiHarness::showInWindow(reveal);
    EXPECT_EQ(reveal->rearViewController(), nullptr); // nothing made while nobody looks
    EXPECT_EQ(made, 0);

    reveal->revealToggleAnimated(false);
    ASSERT_FALSE(menu.isNull());
    EXPECT_EQ(reveal->rearViewController(), menu.data());
    EXPECT_EQ(menu->appeared, 1);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(camera->x(), reveal->revealWidth());

    reveal->revealToggleAnimated(false);
    reveal->makeRearIfNeeded();
    reveal->revealToggleAnimated(false);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(menu->appeared, 2);
}
