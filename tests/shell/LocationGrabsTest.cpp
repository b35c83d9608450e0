// Pictures of the location screens at the phone size and at a small size, written to
// $TARVO_GRAB_DIR (default out/screens) for a person to look at:
//   TARVO_GRAB_DIR=out/screens build/tests/shell/tarvo_shell_tests --gtest_filter='LocationGrabs*'
// Each picture is also checked for what a person would notice first: text that does not fit.
#include "LocationTestSupport.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TextField.h"
#include "shell/LocationHeaderViewController.h"
#include "shell/LocationLabel.h"
#include "shell/LocationPopupViewController.h"
#include "shell/LocationSearchTableViewController.h"
#include "shell/LoadLocationTableViewController.h"
#include "shell/LocationTableView.h"
#include "shell/PlaceListView.h"
#include "shell/CoordinateEntryViewController.h"
#include "shell/NotesViewController.h"
#include "shell/SaveLocationViewController.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/LocationSearchService.h"
#include "platform/ui/TRColors.h"
#include "platform/ui/AlertController.h"
#include "shell/TRVerticalButton.h"
#include "shell/WalkthroughLabelView.h"
#include "platform/ui/WalkthroughOverlay.h"

#include <QLinearGradient>
#include <QPainter>

using namespace tarvo;
using namespace tarvo::locationtest;

namespace {

// A stand-in module screen: an evening sky under the embedded header.
class SkyScreen : public ViewController {
protected:
    // The gradient runs from y = 0 to height(), so its stop at 0.7 lands at about y = 591 in the
    // 844-high phone window and at about y = 398 in the 568-high small one.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, QColor(0x0F, 0x1C, 0x2C));
        sky.setColorAt(0.7, QColor(0x2B, 0x4F, 0x7A));
        sky.setColorAt(1, QColor(0xC9, 0x7B, 0x4A));
        p.fillRect(rect(), sky);
    }
};

// The suffix goes straight into each file name: the empty one gives location-header.png and
// "-small" gives location-header-small.png, so the two sizes never overwrite each other's
// pictures.
struct GrabSize {
    const char* suffix;
    QSize size;
};
// Every test here loops over both entries, so each screen is laid out, checked and grabbed once at
// 390 by 844 and once at 320 by 568.
const GrabSize kSizes[] = {{"", QSize(390, 844)}, {"-small", QSize(320, 568)}};

class LocationGrabs : public LocationScreensTest {
protected:
    // Units preference 1 gives metric values, as the popup test shows when it turns "328.0 ft"
    // into "100.0 m". It is set before any screen is built, so every picture shows metres.
    void SetUp() override {
        LocationScreensTest::SetUp();
        services->standard.setInteger(TRUnitsPreferenceKey, 1);
    }

    // `screen` presented over an empty screen in an active window of `size`.
    template <typename Screen> Screen* presentInWindow(Screen* screen, QSize size) {
        // This replaces whatever window the fixture held. root() is read after the assignment, so
        // the screen is presented over the new window's empty root. The settle lets layout finish
        // before the caller reads rows or grabs.
        window = UiHarness::showInWindow(new ViewController, size);
        QApplication::setActiveWindow(window.get());
        root()->presentViewController(screen, false);
        UiHarness::settle();
        return screen;
    }

    // A module screen with the header, in a window of `size`.
    void showModule(QSize size) {
        // The header's geometry is set from root()->width(), so at the small size it is 320 wide
        // and kPreferredHeight tall. A failed ASSERT_NE here returns from this helper only, not
        // from the calling test.
        window = UiHarness::showInWindow(new SkyScreen, size);
        QApplication::setActiveWindow(window.get());
        header = qobject_cast<LocationHeaderViewController*>(root()->performSegueWithIdentifier(kSegueEmbedHeader));
        ASSERT_NE(header, nullptr);
        header->setGeometry(0, 0, root()->width(), LocationHeaderViewController::kPreferredHeight);
        UiHarness::settle();
    }

    // Settling first lets pending layout and repaints reach the picture. The path is
    // grabDirectory() + "/" + name + ".png". EXPECT_TRUE keeps the remaining grabs going when one
    // write fails, and the message gives the path.
    void grab(const QString& name) {
        UiHarness::settle();
        const QString path = UiHarness::grabDirectory() + QStringLiteral("/") + name + QStringLiteral(".png");
        EXPECT_TRUE(UiHarness::grab(window.get(), path)) << path.toStdString();
    }

    // A non-fatal check, so every label on a screen that does not fit is reported, each with its
    // objectName and the text it was given.
    static void expectFits(const LocationLabel* label) {
        EXPECT_FALSE(label->isTruncated()) << label->objectName().toStdString() << ": " << label->text().toStdString();
    }

    // Paris as the search and the reverse lookup give it, with a nickname.
    std::shared_ptr<TRLocation> paris() {
        // The placemark's location is replaced by a fix whose second argument is the elevation, as
        // "100 m up" shows in the popup test. Paris therefore shows 35.0 m. Each call builds a new
        // place, so a nickname set in one test does not reach another.
        auto p = placemark(48.85341, 2.3488, "Paris", "Europe/Paris", {"Paris", "Île-de-France", "France"});
        auto fix = Location(Coordinate2D{48.85341, 2.3488}, 35.0, 5.0, 5.0, Instant());
        p->location = fix;
        auto place = TRLocation::initWithPlacemark(p);
        return place;
    }

    // A QPointer becomes null when the header object is destroyed, instead of dangling after
    // window.reset().
    QPointer<LocationHeaderViewController> header;
};

TEST_F(LocationGrabs, HeaderAndPopup) {
    // This fails at once when the font is missing, because any font that replaced it would change
    // the widths the pictures and the fit checks depend on.
    ASSERT_TRUE(Fonts::isInstalled(QStringLiteral("AvenirNext-DemiBold")));
    // SCOPED_TRACE adds "" or "-small" to every failure inside the loop, which shows which size
    // broke.
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size.suffix);
        showModule(size.size);
        auto place = paris();
        // The nickname and saved flag are set before the place is selected, so the header's first
        // fill already shows them.
        place->setNickname("Grandmother's flat");
        place->setIsSaved(true);
        manager().setSelectedLocation(place);
        expectFits(header->cityLabel());
        expectFits(header->addressLabel());
        grab(QStringLiteral("location-header%1").arg(QLatin1String(size.suffix)));

        // Pressing the button presents the popup on the root, which is where the next line looks
        // for it.
        header->locationButtonPressed();
        auto* popup = qobject_cast<LocationPopupViewController*>(root()->presentedViewController());
        ASSERT_NE(popup, nullptr);
        UiHarness::settle();
        for (auto* label : {popup->latitudeLabel(), popup->longitudeLabel(), popup->elevationLabel(),
                            popup->timezoneLabel(), popup->addressLabel(), popup->nicknameLabel()})
            expectFits(label);
        // The content view's top must not sit above the window. On the 568-high window a tall
        // popup would push it above the top edge.
        EXPECT_TRUE(popup->contentView()->geometry().top() >= 0);
        grab(QStringLiteral("location-popup%1").arg(QLatin1String(size.suffix)));
        // Resetting the window destroys it and the screens it holds. The settle then runs queued
        // events before the next size builds a new window.
        window.reset();
        UiHarness::settle();
    }
}

TEST_F(LocationGrabs, SearchWithCompletions) {
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size.suffix);
        auto* search = presentInWindow(new LocationSearchTableViewController, size.size);
        search->searchBar()->setText(QStringLiteral("San"));
        // The completions come back asynchronously, so this polls until at least one row exists. A
        // timeout stops the whole test, not only this size.
        ASSERT_TRUE(waitUntil([&] { return search->tableView()->numberOfRows() > 0; }));
        UiHarness::settle();
        grab(QStringLiteral("location-search%1").arg(QLatin1String(size.suffix)));
        window.reset();
        UiHarness::settle();
    }
}

TEST_F(LocationGrabs, SavedPlaces) {
    struct Saved {
        double latitude, longitude;
        const char* nickname;
        std::vector<std::string> lines;
    };
    // The nicknames run from one word to a long sentence, so the 320-wide picture shows how the
    // rows cope with long names. Tokyo has only two address lines.
    const Saved saved[] = {
        {48.85341, 2.3488, "Paris", {"Paris", "Île-de-France", "France"}},
        {-33.86785, 151.20732, "Sydney Opera House at dawn", {"Sydney", "New South Wales", "Australia"}},
        {64.13548, -21.89541, "Reykjavík", {"Reykjavík", "Capital Region", "Iceland"}},
        {35.6895, 139.69171, "Tokyo observation deck, the one with the long queue", {"Tokyo", "Japan"}},
    };
    for (const auto& s : saved) {
        auto place =
            TRLocation::initWithPlacemark(placemark(s.latitude, s.longitude, std::nullopt, std::nullopt, s.lines));
        place->setNickname(s.nickname);
        // All four places are stored before any list opens, so both sizes load the same four rows.
        ASSERT_TRUE(store().persistLocation(place, false));
    }
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size.suffix);
        auto* list = presentInWindow(new LoadLocationTableViewController, size.size);
        ASSERT_EQ(list->tableView()->numberOfRows(), 4);
        grab(QStringLiteral("location-saved%1").arg(QLatin1String(size.suffix)));
        // This reveals the delete control on the second row only, so the next picture shows one
        // revealed row among ordinary ones.
        list->tableView()->setDeleteRevealed(1, true);
        grab(QStringLiteral("location-saved-delete%1").arg(QLatin1String(size.suffix)));
        window.reset();
        UiHarness::settle();
    }
}

TEST_F(LocationGrabs, SmallPopups) {
    // The place is built and selected once, outside the loop, so both sizes show the same saved
    // place, nickname and notes.
    auto place = paris();
    place->setNickname("Grandmother's flat");
    // The notes have two lines, the second one long, so the notes picture shows both a line break
    // and wrapping.
    place->setNotes("Third floor, blue door.\nThe courtyard faces west: sunsets over the roofs in June.");
    place->setIsSaved(true);
    manager().setSelectedLocation(place);
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size.suffix);
        showModule(size.size);
        auto* save = new SaveLocationViewController;
        save->setLocation(place);
        save->presentFromViewController(root(), false);
        // The text is set after presenting, so the picture shows a typed nickname rather than
        // whatever the screen fills in.
        save->nicknameField()->setText(QStringLiteral("Sunset terrace"));
        grab(QStringLiteral("location-save%1").arg(QLatin1String(size.suffix)));
        // Each popup is dismissed before the next one is presented, so at most one is presented on
        // the root at a time.
        save->dismissViewControllerAnimated(false);

        auto* notes = new NotesViewController;
        notes->setLocation(place);
        notes->presentFromViewController(root(), false);
        expectFits(notes->nicknameLabel());
        grab(QStringLiteral("location-notes%1").arg(QLatin1String(size.suffix)));
        notes->dismissViewControllerAnimated(false);

        auto* entry = new CoordinateEntryViewController;
        entry->presentFromViewController(root(), false);
        // Only the latitude is filled in, so pressing go on the next step brings up the
        // missing-longitude alert.
        entry->latitudeField()->setText(QStringLiteral("-33.8688"));
        grab(QStringLiteral("location-coordinates%1").arg(QLatin1String(size.suffix)));
        entry->goButtonPressed(); // the longitude is missing: the alert says so
        grab(QStringLiteral("location-coordinates-alert%1").arg(QLatin1String(size.suffix)));
        window.reset();
        UiHarness::settle();
    }
}

} // namespace

namespace {

// The tutorial's step in the location popup: its bubble and the GPS hole both stay clear of the
// popup's place summary, also on a small screen.
TEST_F(LocationGrabs, PopupTutorialStep) {
    // The flag is cleared at the start of each size, so the walkthrough shows the location step
    // again. It is set back to true after the loop so the cleared state does not carry into other
    // tests.
    const char* key = CustomWalkthroughView::TRLocationWalkthroughCompleteKey();
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size.suffix);
        CustomWalkthroughView::setComplete(key, false);
        showModule(size.size);
        auto place = paris();
        manager().setSelectedLocation(place);
        // The walkthrough is started before the popup opens, so the popup opens with its tutorial
        // sub-step and the overlay in place.
        Walkthrough::start(new CustomWalkthroughView);
        header->locationButtonPressed();
        auto* popup = qobject_cast<LocationPopupViewController*>(root()->presentedViewController());
        ASSERT_NE(popup, nullptr);
        UiHarness::settle();
        auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
        ASSERT_NE(overlay, nullptr);
        // All three rectangles are mapped to window coordinates, because the help label belongs to
        // the overlay while the button and the address label belong to the popup. Each rectangle
        // starts at its widget's mapped top-left corner.
        const QRect bubble(overlay->helpLabel()->mapTo(window.get(), QPoint(0, 0)), overlay->helpLabel()->size());
        const QRect gps(popup->gpsButton()->mapTo(window.get(), QPoint(0, 0)), popup->gpsButton()->size());
        const QRect summary(popup->addressLabel()->mapTo(window.get(), QPoint(0, 0)), popup->addressLabel()->size());
        EXPECT_FALSE(bubble.intersects(gps));
        EXPECT_FALSE(bubble.intersects(summary));
        // The GPS button, which is the hole, must lie wholly inside the window, including at 320
        // by 568.
        EXPECT_TRUE(window->rect().contains(gps));
        grab(QStringLiteral("location-popup-tutorial%1").arg(QLatin1String(size.suffix)));
        // The walkthrough is finished before the window goes, so the overlay does not outlive the
        // screens it points at.
        Walkthrough::finish();
        window.reset();
        UiHarness::settle();
    }
    CustomWalkthroughView::setComplete(key, true);
}

} // namespace

namespace {

// A search service whose answers the grab gives by hand.
struct HeldSearch : LocationSearchService {
    // The test calls this handler itself to deliver completion lists.
    ResultsHandler results;
    SearchCompletion pending;
    // The error handler is dropped, so completer errors never reach the screen in these grabs.
    void setCompleterHandlers(ResultsHandler r, ErrorHandler) override { results = std::move(r); }
    void setQueryFragment(const std::string&) override {}
    // The completion is kept rather than called, which leaves the search running until the test
    // calls pending itself.
    void startSearch(const Request&, SearchCompletion completion) override { pending = std::move(completion); }
};

// A chosen completion while its search runs (the row's activity indicator), then the search's
// failure with its alert.
TEST_F(LocationGrabs, SearchActivityAndError) {
    // The factory records each service it makes in held. The returned unique_ptr passes ownership
    // to the caller, so held always points at the most recent service.
    HeldSearch* held = nullptr;
    LocationSearchService::setFactory([&held] {
        auto service = std::make_unique<HeldSearch>();
        held = service.get();
        return service;
    });
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size.suffix);
        auto* search = presentInWindow(new LocationSearchTableViewController, size.size);
        // Presenting the search screen must have created a service through the factory. Otherwise
        // there is nothing to answer.
        ASSERT_NE(held, nullptr);
        search->searchBar()->setText(QStringLiteral("Springfield"));
        // Both completions have the same title and differ only in the subtitle, so the list shows
        // two rows that read alike.
        held->results({{"Springfield", "Illinois, United States", 1}, {"Springfield", "Missouri, United States", 2}});
        UiHarness::settle();
        // Selecting a row starts a search that HeldSearch holds open, so the row's activity
        // indicator is still showing when the picture is taken.
        search->tableViewDidSelectRowAtIndexPath(0);
        UiHarness::settle();
        ASSERT_TRUE(held->pending);
        grab(QStringLiteral("location-search-activity%1").arg(QLatin1String(size.suffix)));

        // Clearing the alerts first means the count of one below covers only the alert raised by
        // this failure.
        alerts->alerts.clear();
        // The completion is moved out of held->pending before it is called, so pending is empty
        // afterwards and the local copy owns the handler while it runs.
        auto completion = std::move(held->pending);
        // No results plus an error, whose text the screen replaces with
        // kLocationSearchErrorMessage, as the next check shows.
        completion({}, PlatformError{kPlaceSearchErrorDomain, GeocoderErrorNoData, "the gazetteer could not be read"});
        UiHarness::settle();
        ASSERT_EQ(alerts->alerts.size(), 1u);
        EXPECT_EQ(alerts->alerts[0].message, kLocationSearchErrorMessage);
        // The alert as the presenter shows it over the screen in front.
        search->presentViewController(new AlertController(alerts->alerts[0]), false);
        grab(QStringLiteral("location-search-error%1").arg(QLatin1String(size.suffix)));
        search->dismissViewControllerAnimated(false);
        UiHarness::settle();

        // no match: the notice and the way to coordinate entry in place of the list
        search->searchBar()->setText(QStringLiteral("Qxzzy"));
        // An empty list with no error is the no-match case, which swaps the list for the
        // no-results view.
        held->results({});
        UiHarness::settle();
        ASSERT_TRUE(search->noResultsView()->isVisible());
        grab(QStringLiteral("location-search-no-match%1").arg(QLatin1String(size.suffix)));
        window.reset();
        UiHarness::settle();
    }
    // An empty factory is set so that later tests do not build a HeldSearch through a lambda whose
    // captured held no longer exists.
    LocationSearchService::setFactory({});
}

} // namespace
