// The location header follows the selected place, its address state and nickname, and the
// tracking switch; its buttons toggle the menu and open the location popup.
#include "LocationTestSupport.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Button.h"
#include "platform/ui/RevealViewController.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/LocationHeaderViewController.h"
#include "shell/LocationLabel.h"
#include "shell/LocationPopupViewController.h"
#include "shell/LocationTexts.h"
#include "shell/TRVerticalButton.h"
#include "shell/WalkthroughLabelView.h"

#include <QPointer>

using namespace tarvo;
using namespace tarvo::locationtest;

namespace {

class LocationHeaderTest : public LocationScreensTest {
protected:
    // The base SetUp provides the window. The module becomes the front screen of a
    // RevealViewController with a plain rear screen, so the header's menu button has a side menu
    // to open.
    void SetUp() override {
        LocationScreensTest::SetUp();
        // A module screen in front of a side menu, as the application shows it.
        module = new ViewController;
        container = new RevealViewController(new ViewController, module);
        window->setRootViewController(container);
        UiHarness::settle();
        header = qobject_cast<LocationHeaderViewController*>(module->performSegueWithIdentifier(kSegueEmbedHeader));
        ASSERT_NE(header, nullptr);
        header->setGeometry(0, 0, module->width(), LocationHeaderViewController::kPreferredHeight);
    }

    // These helpers read the label texts as std::string, so EXPECT_EQ can compare them with string
    // literals.
    std::string city() const { return header->cityLabel()->text().toStdString(); }
    std::string line() const { return header->addressLabel()->text().toStdString(); }

    // Address lookups stay pending until answerNext answers them, which lets the test check each
    // state before and after an answer.
    HeldGeocoding geocoding;
    RevealViewController* container = nullptr;
    ViewController* module = nullptr;
    QPointer<LocationHeaderViewController> header;
};

TEST_F(LocationHeaderTest, FollowsTheSelectedPlaceItsAddressAndNickname) {
    // A place made from a bare position has no placemark yet, so the city shows "---" and the line
    // shows the coordinates with six decimals.
    auto place = TRLocation::initWithCLLocation(Location(48.856613, 2.352222));
    manager().setSelectedLocation(place);
    EXPECT_EQ(header->selectedLocation(), place);
    EXPECT_EQ(city(), "---");
    EXPECT_EQ(line(), "48.856613, 2.352222");

    // This answers the lookup the selection started. The city becomes "Paris", while the line
    // keeps the coordinates.
    geocoding.answerNext(placemark(48.856613, 2.352222, "Paris", "Europe/Paris"));
    EXPECT_EQ(city(), "Paris");
    EXPECT_EQ(line(), "48.856613, 2.352222"); // the town's name under itself would say nothing

    // The markup is shown as typed, because the label's format is PlainText and the tags are not
    // rendered.
    place->setNickname("Home <b>sweet</b>");
    EXPECT_EQ(city(), "Home <b>sweet</b>");
    EXPECT_EQ(header->cityLabel()->textFormat(), Qt::PlainText);

    // Another place is selected: changes of the old one no longer reach the labels.
    auto other = TRLocation::initWithCLLocation(Location(-33.8688, 151.2093));
    manager().setSelectedLocation(other);
    // Answering with nullptr means no address was found. The line pads each coordinate to six
    // decimals, so -33.8688 becomes -33.868800.
    geocoding.answerNext(nullptr);
    EXPECT_EQ(city(), "Unavailable");
    EXPECT_EQ(line(), "-33.868800, 151.209300");
    // Changes to the place that is no longer selected must leave the header alone. Only changes to
    // other reach it.
    place->setNickname("Stale");
    place->setPlacemarkStatus(TRPlacemarkStatusPending);
    EXPECT_EQ(city(), "Unavailable");
    other->setNickname("Harbour");
    EXPECT_EQ(city(), "Harbour");
}

TEST_F(LocationHeaderTest, ArrowIsLitWhileThePlaceFollowsTheDevice) {
    // Turning tracking on lights the arrow. Choosing a place by hand then turns tracking off, and
    // the arrow goes out with it.
    manager().setTrackUserLocation(true);
    EXPECT_TRUE(header->locationArrowButton()->isSelected());
    manager().setSelectedLocation(TRLocation::initWithCLLocation(Location(10, 20)));
    EXPECT_FALSE(manager().trackUserLocation());
    EXPECT_FALSE(header->locationArrowButton()->isSelected());
    manager().setTrackUserLocation(true);
    EXPECT_TRUE(header->locationArrowButton()->isSelected());
}

TEST_F(LocationHeaderTest, MenuButtonTogglesAndMarksTheTutorialStepOnlyDuringAWalkthrough) {
    const char* key = CustomWalkthroughView::TRHamburgerWalkthroughCompleteKey();
    // Outside a walkthrough the tap only toggles the menu. The key stays false until a walkthrough
    // is running.
    CustomWalkthroughView::setComplete(key, false);
    UiHarness::tap(header->revealButton());
    EXPECT_TRUE(container->isRearOpen());
    EXPECT_FALSE(CustomWalkthroughView::isComplete(key));
    header->revealButtonPressed();
    EXPECT_FALSE(container->isRearOpen());

    Walkthrough::start(new CustomWalkthroughView);
    header->revealButtonPressed();
    EXPECT_TRUE(container->isRearOpen());
    EXPECT_TRUE(CustomWalkthroughView::isComplete(key));
}

TEST_F(LocationHeaderTest, PlaceButtonOpensThePopupOverTheModuleScreen) {
    // The popup is presented on the module, not on the window's root, and it shows the manager's
    // selected place.
    manager().setSelectedLocation(TRLocation::initWithCLLocation(Location(10, 20)));
    UiHarness::tap(header->locationButton());
    EXPECT_TRUE(logged("Location_header_tapped"));
    auto* popup = qobject_cast<LocationPopupViewController*>(module->presentedViewController());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->selectedLocation(), manager().selectedLocation());
    EXPECT_TRUE(popup->isVisible());
}

// Without a position service the program runs on the simulated device (here the real one, at a
// place set through TARVO_SIMULATED_LOCATION): the header, the popup and the tutorial say the
// position is simulated, never present it as the user's own, and point to choosing a real place.
TEST_F(LocationHeaderTest, ASimulatedPositionIsSaidToBeOneWhereverThePlaceIsShown) {
    // The variables are set only while makeDefault runs and are removed at once, so no later
    // device creation sees them.
    qputenv("TARVO_LOCATION_DEVICE", "simulated");
    qputenv("TARVO_SIMULATED_LOCATION", "51.4779,-0.0015,46");
    auto device = LocationDevice::makeDefault();
    qunsetenv("TARVO_LOCATION_DEVICE");
    qunsetenv("TARVO_SIMULATED_LOCATION");
    ASSERT_EQ(device->kind(), "simulated");
    TRLocationManager simulated(device, &services->settings);
    LocationScreenServices::install(&simulated, &store(), &services->settings);
    simulated.setTrackUserLocation(true);
    simulated.startUpdatingLocation();
    // The first simulated position comes in asynchronously, so this waits until the manager has a
    // selected place.
    ASSERT_TRUE(waitUntil([&] { return simulated.selectedLocation() != nullptr; }));
    EXPECT_TRUE(simulated.selectedLocation()->isSimulated());

    auto* screen = new ViewController;
    window->setRootViewController(new RevealViewController(new ViewController, screen));
    UiHarness::settle();
    auto* shown = qobject_cast<LocationHeaderViewController*>(screen->performSegueWithIdentifier(kSegueEmbedHeader));
    ASSERT_NE(shown, nullptr);
    // The header is embedded after the install, so it follows the simulated manager. The placemark
    // answers its lookup at the same coordinates as the environment setting.
    geocoding.answerNext(placemark(51.4779, -0.0015, "Blackheath", "Europe/London"));
    EXPECT_EQ(shown->cityLabel()->text().toStdString(), "Blackheath");
    EXPECT_EQ(shown->addressLabel()->text().toStdString(), kSimulatedPositionText);
    EXPECT_FALSE(shown->locationArrowButton()->isSelected()) << "no lit GPS arrow for a made-up position";

    UiHarness::tap(shown->locationButton());
    auto* popup = qobject_cast<LocationPopupViewController*>(screen->presentedViewController());
    ASSERT_NE(popup, nullptr);
    UiHarness::settle();
    Walkthrough::start(new CustomWalkthroughView);
    // The walkthrough starts after the popup is already open, so the popup's sub-step is triggered
    // by hand.
    popup->handleWalkthrough();
    EXPECT_EQ(popup->elevationLabel()->text().toStdString(), "---");
    EXPECT_FALSE(popup->gpsButton()->isSelected());
    EXPECT_TRUE(popup->simulatedLabel()->isVisible());
    EXPECT_EQ(popup->simulatedLabel()->text().toStdString(), kSimulatedPositionNote);
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->helpLabel()->text().toStdString(), LocationPopupViewController::kSimulatedWalkthroughText);
    Walkthrough::finish();

    // A real place chosen: no simulated line any more.
    simulated.setSelectedLocation(TRLocation::initWithCLLocation(Location(48.8566, 2.3522)));
    EXPECT_FALSE(popup->simulatedLabel()->isVisible());
    EXPECT_NE(shown->addressLabel()->text().toStdString(), kSimulatedPositionText);
    // The popup is dismissed while the simulated manager still exists. The fixture's manager is
    // reinstalled only after that.
    popup->dismiss();
    UiHarness::settle();
    LocationScreenServices::install(&manager(), &store(), &services->settings);
}

// Every location scene and cell is made from the storyboard by its identifier, as the right class.
TEST(LocationScenes, RegisteredByIdentifier) {
    // Each scene is checked by its run-time class name, so a wrong class registered under an
    // identifier fails here. Each unique_ptr deletes its instance at the end of the iteration.
    Storyboard* board = Storyboard::named(kStoryboardMain);
    const std::pair<const char*, const char*> scenes[] = {
        {"LocationHeaderViewController", "tarvo::LocationHeaderViewController"},
        {kSceneLocationPopupViewController, "tarvo::LocationPopupViewController"},
        {kSceneLocationSearchTableViewController, "tarvo::LocationSearchTableViewController"},
        {kSceneLoadLocationTableViewController, "tarvo::LoadLocationTableViewController"},
        {kSceneSaveLocationViewController, "tarvo::SaveLocationViewController"},
        {kSceneNotesViewController, "tarvo::NotesViewController"},
        {kSceneCoordinateEntryViewController, "tarvo::CoordinateEntryViewController"},
    };
    for (const auto& [identifier, className] : scenes) {
        std::unique_ptr<ViewController> scene(board->instantiateViewControllerWithIdentifier(identifier));
        ASSERT_NE(scene, nullptr) << identifier;
        EXPECT_STREQ(scene->metaObject()->className(), className);
    }
    const std::pair<const char*, const char*> cells[] = {
        {kCellSearchCompletion, "tarvo::LocationSearchTableViewCell"},
    };
    for (const auto& [identifier, className] : cells) {
        std::unique_ptr<QWidget> cell(board->dequeueReusableCellWithIdentifier(identifier));
        ASSERT_NE(cell, nullptr) << identifier;
        EXPECT_STREQ(cell->metaObject()->className(), className);
    }
    // The header is embedded rather than presented, which is what lets the other tests take it
    // from performSegueWithIdentifier.
    EXPECT_EQ(board->segueKind(kSegueEmbedHeader), SegueKind::Embed);
}

} // namespace
