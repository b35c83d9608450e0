#pragma once
// The application's side menu and its modules in a phone window, as the program builds them: the
// real menu over a placeholder front, the tutorial and the what's-new popup seen, the map asking no
// server. openRow opens a module as its row's tap does.
#include "app/AppDelegate.h"
#include "app/FirstScreen.h"
#include "app/LaunchEnvironment.h"
#include "camera/ARViewController.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/FeedbackPortal.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/NavigationMenuTableViewController.h"

#include <QApplication>
#include <memory>
#include <gtest/gtest.h>

namespace tarvo::test {

class MenuScreens : public ::testing::Test {
protected:
    void SetUp() override {
        Storyboard* main = Storyboard::named(kStoryboardMain);
        if (!main->hasScene(kSceneNavigationMenuTableViewController))
            GTEST_SKIP() << "no side menu in this build";
        FeedbackPortal::initialize({"https://feedback.test", "7", false, true});
        CustomWalkthroughView::setAllWalkthroughFlags(true); // no tutorial over the screens
        // nor the what's-new popup: this version has been seen
        PreferenceStore::standard().setString(ARViewController::kLastInstalledVersionKey, "9999");
        PreferenceStore::standard().setString(TRMapTileURLTemplatePreferenceKey, ""); // the map asks no server
        ApplicationDelegate::setShared(&delegate_);
        menu_ = qobject_cast<NavigationMenuTableViewController*>(
            main->instantiateViewControllerWithIdentifier(kSceneNavigationMenuTableViewController));
        ASSERT_NE(menu_, nullptr);
        reveal_ = new RevealViewController(menu_, new PlaceholderScreen());
        window_ = UiHarness::showInWindow(reveal_);
        QApplication::setActiveWindow(window_.get()); // where the keys go
        UiHarness::settle();
    }
    void TearDown() override {
        if (Walkthrough::isRunning())
            Walkthrough::finish();
        window_.reset();
        UiHarness::settle();
        ApplicationDelegate::setShared(nullptr);
        FeedbackPortal::resetForTesting();
        PreferenceStore::standard().removeObjectForKey(ARViewController::kLastInstalledVersionKey);
        PreferenceStore::standard().removeObjectForKey(TRMapTileURLTemplatePreferenceKey);
    }

    // Opens a module as its menu row's tap does and gives its screen with the menu closed.
    ViewController* openRow(int row) {
        reveal_->setRearOpen(true, false);
        UiHarness::settle();
        menu_->tableViewDidSelectRowAtIndexPath(row);
        UiHarness::settle();
        reveal_->setRearOpen(false, false);
        UiHarness::settle();
        return reveal_->frontViewController();
    }
    // The screen presented over the window's front, once presenting has settled.
    ViewController* present(ViewController* screen) {
        reveal_->frontViewController()->presentViewController(screen, false);
        UiHarness::settle();
        return screen;
    }

    SystemLaunchEnvironment environment_;
    AppDelegate delegate_{environment_};
    NavigationMenuTableViewController* menu_ = nullptr;
    RevealViewController* reveal_ = nullptr;
    std::unique_ptr<PhoneWindow> window_;
};

} // namespace tarvo::test
