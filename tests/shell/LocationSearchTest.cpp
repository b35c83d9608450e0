// The place search: completions follow the typed text, a chosen completion or the search key
// selects the best match, failures show the error alert and leave the screen ready for another
// try. Last, the whole road through the real gazetteer: search Paris, save it, restart, find it.
#include "LocationTestSupport.h"
#include "platform/ui/Button.h"
#include "shell/CoordinateEntryViewController.h"
#include "platform/ui/TextField.h"
#include "shell/LoadLocationTableViewController.h"
#include "shell/LocationActivityIndicator.h"
#include "shell/LocationHeaderViewController.h"
#include "shell/LocationLabel.h"
#include "shell/LocationPopupViewController.h"
#include "shell/LocationSearchService.h"
#include "shell/LocationSearchTableViewCell.h"
#include "shell/CoordinateEntryViewController.h"
#include "shell/LocationSearchTableViewController.h"
#include "shell/LocationTableView.h"
#include "shell/PlaceListView.h"
#include "shell/SaveLocationViewController.h"
#include "shell/TRVerticalButton.h"

#include <QPointer>

using namespace tarvo;
using namespace tarvo::locationtest;

namespace {

// A search service the test answers by hand.
struct ScriptedSearch {
    // One startSearch call as the service received it: the request the screen built, and the
    // completion the screen waits on until the test calls answer.
    struct Search {
        LocationSearchService::Request request;
        LocationSearchService::SearchCompletion completion;
    };
    // Every text passed to setQueryFragment, in order; typing "Par" one key at a time is expected
    // to leave "P", "Pa", "Par".
    std::vector<std::string> fragments;
    std::vector<Search> searches;
    // The completer callbacks registered through setCompleterHandlers; tests call them directly to
    // play a completer report or failure, so the screen must have registered them before a test
    // does.
    LocationSearchService::ResultsHandler results;
    LocationSearchService::ErrorHandler failure;

    // at() throws when search i was never started, so answering a search the screen never made
    // fails loudly; the completion is moved to a local first so that, if the call leads to another
    // startSearch, a push_back that reallocates searches cannot destroy the callable while it
    // runs.
    void answer(std::size_t i, std::vector<std::shared_ptr<Placemark>> placemarks, std::optional<PlatformError> error) {
        auto completion = std::move(searches.at(i).completion);
        completion(std::move(placemarks), std::move(error));
    }
};

// Records into the shared script instead of searching; the screen's service and the test both hold
// the same ScriptedSearch, so the test sees every call and can answer it later.
class ScriptedSearchService : public LocationSearchService {
public:
    explicit ScriptedSearchService(std::shared_ptr<ScriptedSearch> script) : script_(std::move(script)) {}
    void setCompleterHandlers(ResultsHandler results, ErrorHandler failure) override {
        script_->results = std::move(results);
        script_->failure = std::move(failure);
    }
    void setQueryFragment(const std::string& fragment) override { script_->fragments.push_back(fragment); }
    void startSearch(const Request& request, SearchCompletion completion) override {
        script_->searches.push_back({request, std::move(completion)});
    }

private:
    std::shared_ptr<ScriptedSearch> script_;
};

// Two errors in the place-search domain: the tests expect kOffline to raise the search error alert
// and kNoResult to be treated as no match, without an alert.
const PlatformError kOffline{kPlaceSearchErrorDomain, GeocoderErrorNoData, "the gazetteer could not be read"};
const PlatformError kNoResult{kPlaceSearchErrorDomain, GeocoderErrorNoResult, "no place matches"};

// Each test gets a fresh search screen presented over the root screen, wired to a scripted service
// through the factory.
class LocationSearchTest : public LocationScreensTest {
protected:
    void SetUp() override {
        LocationScreensTest::SetUp();
        // The lambda captures a copy of the shared pointer, not this, so every service the factory
        // builds keeps the script alive on its own.
        auto s = script;
        // Set before the screen is instantiated, so whenever the screen asks for its service it
        // gets a scripted one.
        LocationSearchService::setFactory([s] { return std::make_unique<ScriptedSearchService>(s); });
        search = Storyboard::named(kStoryboardMain)
                     ->instantiate<LocationSearchTableViewController>(kSceneLocationSearchTableViewController);
        // An ASSERT in SetUp stops the test body from running with a null screen.
        ASSERT_NE(search, nullptr);
        root()->presentViewController(search, false);
        UiHarness::settle();
    }
    void TearDown() override {
        // Clears the factory before the base tear-down, so no service built after this test
        // records into this test's script.
        LocationSearchService::setFactory({});
        LocationScreensTest::TearDown();
    }

    // Joins the cell's two address labels with " / "; "<no row>" when no
    // LocationSearchTableViewCell sits at i, so a missing row shows up as a readable mismatch
    // instead of a crash.
    std::string row(int i) const {
        auto* cell = qobject_cast<LocationSearchTableViewCell*>(search->tableView()->cellForRow(i));
        return cell ? cell->addressLineOneLabel()->text().toStdString() + " / " +
                          cell->addressLineTwoLabel()->text().toStdString()
                    : std::string("<no row>");
    }
    // Counts only alerts matching the search error exactly: its message, no title, and a single
    // cancel action titled "Okay"; each bool adds 0 or 1.
    std::size_t searchAlerts() const {
        std::size_t n = 0;
        for (const auto& a : alerts->alerts)
            n += a.message == kLocationSearchErrorMessage && !a.title && a.actions.size() == 1 &&
                 a.actions[0].title == "Okay" && a.actions[0].style == AlertActionStyle::Cancel;
        return n;
    }

    std::shared_ptr<ScriptedSearch> script = std::make_shared<ScriptedSearch>();
    HeldGeocoding geocoding;
    // QPointer turns null once the screen is destroyed, which is how the tests see that it closed.
    QPointer<LocationSearchTableViewController> search;
};

TEST_F(LocationSearchTest, CompletionsFollowTheCompleterAndSurviveItsFailures) {
    EXPECT_TRUE(search->searchBar()->hasFocus());
    EXPECT_EQ(search->tableView()->numberOfRows(), 0);
    search->searchBar()->setFocus();
    // Each character goes in as its own key event carrying that text, so the screen sees the text
    // grow one character at a time.
    for (QChar c : QStringLiteral("Par"))
        UiHarness::key(search->searchBar(), Qt::Key_unknown, Qt::NoModifier, QString(c));
    EXPECT_EQ(script->fragments, (std::vector<std::string>{"P", "Pa", "Par"}));
    // Typing alone adds no rows; rows come only from the completer's results callback.
    EXPECT_EQ(search->tableView()->numberOfRows(), 0); // nothing until the completer reports

    // Each completion is a title, a subtitle and an identifier; the markup in the subtitle is
    // expected to reach the row as plain text.
    script->results({{"Paris", "Île-de-France, France", 1}, {"Parma", "<i>Emilia-Romagna</i>, Italy", 2}});
    ASSERT_EQ(search->tableView()->numberOfRows(), 2);
    EXPECT_EQ(row(0), "Paris / Île-de-France, France");
    EXPECT_EQ(row(1), "Parma / <i>Emilia-Romagna</i>, Italy");

    // A completer failure keeps the rows already shown.
    script->failure(kOffline);
    EXPECT_EQ(search->tableView()->numberOfRows(), 2);
    EXPECT_EQ(row(1), "Parma / <i>Emilia-Romagna</i>, Italy");
}

TEST_F(LocationSearchTest, NoMatchSaysSoAndLeadsToCoordinateEntryByKeyboard) {
    for (QChar c : QStringLiteral("Qx"))
        UiHarness::key(search->searchBar(), Qt::Key_unknown, Qt::NoModifier, QString(c));
    // An empty report replaces the list with the no-match view, whose labels must include the
    // no-match title.
    script->results({});
    ASSERT_TRUE(search->noResultsView()->isVisible());
    const auto labels = search->noResultsView()->findChildren<QLabel*>();
    bool titled = false;
    for (QLabel* l : labels)
        titled = titled || l->text() == QLatin1String(kLocationSearchNoMatchTitle);
    EXPECT_TRUE(titled);
    // a match again brings the list back
    UiHarness::key(search->searchBar(), Qt::Key_Backspace);
    script->results({{"Quebec", "Canada", 3}});
    EXPECT_FALSE(search->noResultsView()->isVisible());
    EXPECT_EQ(search->tableView()->numberOfRows(), 1);
    // Typing "x" again with an empty report brings the no-match view back, so the coordinate
    // button is there for the Tab walk.
    UiHarness::key(search->searchBar(), Qt::Key_unknown, Qt::NoModifier, QStringLiteral("x"));
    script->results({});

    // Tab reaches the button to coordinate entry; Return takes it there, the search closes
    QWidget* window = search->window();
    // At most ten Tabs, so a focus chain that never reaches the button ends at the ASSERT instead
    // of looping forever.
    for (int i = 0; i < 10 && window->focusWidget() != search->enterCoordinatesButton(); ++i)
        UiHarness::key(window, Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), search->enterCoordinatesButton());
    UiHarness::key(window, Qt::Key_Return);
    UiHarness::settle();
    EXPECT_TRUE(search.isNull());
    EXPECT_NE(qobject_cast<CoordinateEntryViewController*>(root()->presentedViewController()), nullptr);
    // Taking the no-match path raises no search error alert.
    EXPECT_EQ(searchAlerts(), 0u);
}

TEST_F(LocationSearchTest, AFailedSearchLeavesTheScreenReadyAndTheNextOneWorks) {
    // Tracking is on, so the end of the test can show that choosing a place turns it off.
    manager().setTrackUserLocation(true);
    // Gives the list one row before searching, so the empty count afterwards shows the list was
    // cleared when the search started.
    script->results({{"Nowhere", "", 1}});
    // The search key with an empty text still searches.
    search->searchBar()->setFocus();
    UiHarness::key(search->searchBar(), Qt::Key_Return);
    ASSERT_EQ(script->searches.size(), 1u);
    EXPECT_EQ(script->searches[0].request.naturalLanguageQuery, "");
    EXPECT_FALSE(script->searches[0].request.completion.has_value());
    EXPECT_FALSE(search->searchBar()->hasFocus());
    EXPECT_EQ(search->tableView()->numberOfRows(), 0); // the list clears at once
    ASSERT_EQ(search->runningIndicators().size(), 1u);
    EXPECT_TRUE(search->runningIndicators()[0]->isVisible());

    // A failed search: one alert, no running indicator, no usage event, and the screen stays
    // presented.
    script->answer(0, {}, kOffline);
    EXPECT_EQ(searchAlerts(), 1u);
    EXPECT_TRUE(search->runningIndicators().empty());
    EXPECT_EQ(search->tableView()->numberOfRows(), 0);
    EXPECT_FALSE(logged("User_searched_for_location"));
    EXPECT_EQ(search->presentingViewController(), root());

    // An answer that holds no place at all is no match: the screen says so in place of the list
    // and offers coordinate entry, without an alert about the connection (search is offline).
    EXPECT_FALSE(search->noResultsView()->isVisible());
    search->searchBarSearchButtonClicked();
    // No error and no placemarks counts as no match; the alert count stays at 1.
    script->answer(1, {}, std::nullopt);
    EXPECT_EQ(searchAlerts(), 1u);
    EXPECT_TRUE(search->noResultsView()->isVisible());
    EXPECT_TRUE(search->enterCoordinatesButton()->isVisible());
    EXPECT_FALSE(search->tableView()->isVisible());
    // A new search hides the no-match view at once, before any answer.
    search->searchBarSearchButtonClicked();
    EXPECT_FALSE(search->noResultsView()->isVisible());
    // A list holding only a null placemark is no match too.
    script->answer(2, {nullptr}, std::nullopt);
    EXPECT_EQ(searchAlerts(), 1u);
    EXPECT_TRUE(search->noResultsView()->isVisible());
    EXPECT_EQ(search->presentingViewController(), root());
    // The gazetteer's own "no result" error is no match too.
    search->searchBarSearchButtonClicked();
    script->answer(3, {}, kNoResult);
    EXPECT_EQ(searchAlerts(), 1u);
    EXPECT_TRUE(search->noResultsView()->isVisible());

    // A chosen completion: its place becomes the selected place, looked up afresh, and the screen closes.
    script->results({{"Paris", "Île-de-France, France", 7}});
    UiHarness::tap(search->tableView()->cellForRow(0));
    ASSERT_EQ(script->searches.size(), 5u);
    ASSERT_TRUE(script->searches[4].request.completion.has_value());
    EXPECT_EQ(script->searches[4].request.completion->placeIdentifier, 7);
    // Two placemarks answer; the first (latitude 48.85341) becomes the selected place, the second
    // is not used.
    script->answer(4, {placemark(48.85341, 2.3488, "Paris", "Europe/Paris"), placemark(33.66, -95.55, "Paris")},
                   std::nullopt);
    EXPECT_TRUE(logged("User_searched_for_location"));
    auto place = manager().selectedLocation();
    ASSERT_NE(place, nullptr);
    EXPECT_DOUBLE_EQ(place->clLocation().latitude(), 48.85341);
    // The selected place keeps the search's placemark while its own address lookup, held by
    // geocoding, is still pending.
    EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusPending); // a fresh lookup runs
    EXPECT_EQ(place->placemark()->locality, "Paris");              // the search's address meanwhile
    EXPECT_EQ(geocoding.pending(), 1u);
    EXPECT_FALSE(manager().trackUserLocation());
    EXPECT_EQ(searchAlerts(), 1u);
    UiHarness::settle();
    EXPECT_TRUE(search.isNull());
}

// Escape closes the screen while a search is running; answering that search afterwards must change
// neither the selected place nor the alerts.
TEST_F(LocationSearchTest, CancelClosesAndALateAnswerIsIgnored) {
    search->searchBarSearchButtonClicked();
    UiHarness::key(search, Qt::Key_Escape);
    UiHarness::settle();
    EXPECT_TRUE(search.isNull());
    const auto before = manager().selectedLocation();
    // The script still holds the completion after the screen is gone, so the late answer can be
    // played.
    script->answer(0, {placemark(1, 2, "Late")}, std::nullopt);
    EXPECT_EQ(manager().selectedLocation(), before);
    EXPECT_TRUE(alerts->alerts.empty());
}

// The whole road with the real gazetteer and the real address lookup.
TEST_F(LocationSearchTest, ClearButtonShowsWithTextAtEveryWidthAndClears) {
    for (int width : {320, 390, 600}) {
        SCOPED_TRACE(width);
        // window is the fixture's PhoneWindow; settle lets layout follow the resize before
        // anything is measured.
        window->resize(width, 700);
        UiHarness::settle();
        Button* clear = search->clearButton();
        EXPECT_FALSE(clear->isVisible());
        search->searchBar()->setText(QStringLiteral("Springfield"));
        UiHarness::settle();
        ASSERT_TRUE(clear->isVisible());
        EXPECT_TRUE(search->searchBar()->rect().contains(clear->geometry()));
        // The text never runs under it.
        EXPECT_LE(search->searchBar()->width() - search->searchBar()->textMargins().right(), clear->x());
        UiHarness::tap(clear);
        EXPECT_TRUE(search->searchBar()->text().isEmpty());
        EXPECT_FALSE(clear->isVisible());
        EXPECT_TRUE(search->searchBar()->hasFocus());
    }
}

// No factory is set here, so the screens use the real search service and gazetteer.
class LocationSearchEndToEnd : public LocationScreensTest {};

TEST_F(LocationSearchEndToEnd, ReturnOnTextThatMatchesNoTownSaysNoPlacesFoundWithoutAnAlert) {
    auto* search = Storyboard::named(kStoryboardMain)
                       ->instantiate<LocationSearchTableViewController>(kSceneLocationSearchTableViewController);
    root()->presentViewController(search, false);
    UiHarness::settle();
    search->searchBar()->setFocus();
    for (QChar c : QStringLiteral("Qzxqwv"))
        UiHarness::key(search->searchBar(), Qt::Key_unknown, Qt::NoModifier, QString(c));
    UiHarness::key(search->searchBar(), Qt::Key_Return);
    // waitUntil runs the event loop for up to 10000 ms; both conditions must hold, meaning the
    // search has finished and it ended in no match.
    ASSERT_TRUE(waitUntil([&] { return search->runningIndicators().empty() && search->noResultsView()->isVisible(); }))
        << "no \"No places found\" for a search through the real gazetteer";
    EXPECT_TRUE(search->enterCoordinatesButton()->isVisible());
    EXPECT_TRUE(alerts->alerts.empty());
}

TEST_F(LocationSearchEndToEnd, ParisIsFoundSavedAndListedAfterARestart) {
    // A module screen with its header; the popup from the header; search from the popup.
    auto* header = qobject_cast<LocationHeaderViewController*>(root()->performSegueWithIdentifier(kSegueEmbedHeader));
    ASSERT_NE(header, nullptr);
    UiHarness::tap(header->locationButton());
    auto* popup = qobject_cast<LocationPopupViewController*>(root()->presentedViewController());
    ASSERT_NE(popup, nullptr);
    UiHarness::tap(popup->searchButton());
    auto* search = qobject_cast<LocationSearchTableViewController*>(popup->presentedViewController());
    ASSERT_NE(search, nullptr);

    search->searchBar()->setFocus();
    for (QChar c : QStringLiteral("Paris"))
        UiHarness::key(search->searchBar(), Qt::Key_unknown, Qt::NoModifier, QString(c));
    // Waits for the real completer to report, with "Paris" as its first title, before tapping the
    // first row.
    ASSERT_TRUE(waitUntil([&] {
        return !search->searchCompletions().empty() && search->searchCompletions().front().title == "Paris";
    })) << "no completion for Paris";
    EXPECT_EQ(search->tableView()->numberOfRows(), static_cast<int>(search->searchCompletions().size()));
    UiHarness::tap(search->tableView()->cellForRow(0));

    // Status Found with a time zone shows that the address lookup after the search finished, not
    // just the search itself.
    ASSERT_TRUE(waitUntil([&] {
        auto place = manager().selectedLocation();
        return place && place->placemarkStatus() == TRPlacemarkStatusFound && place->placemark() &&
               place->placemark()->locality == "Paris" && place->placemark()->timeZone;
    })) << "Paris was not selected";
    auto paris = manager().selectedLocation();
    EXPECT_EQ(paris->placemark()->timeZone->identifier(), "Europe/Paris");
    // The default time zone follows the selected place; TearDown sets it back to GMT.
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "Europe/Paris");
    EXPECT_NEAR(paris->clLocation().latitude(), 48.85, 0.05);
    EXPECT_NEAR(paris->clLocation().longitude(), 2.35, 0.05);
    EXPECT_EQ(header->cityLabel()->text().toStdString(), "Paris");
    EXPECT_EQ(popup->selectedLocation(), paris);
    EXPECT_FALSE(popup->timezoneLabel()->text().isEmpty());
    EXPECT_NE(popup->timezoneLabel()->text().toStdString(), "Unknown");

    // Save it under a nickname.
    UiHarness::tap(popup->saveButton());
    auto* save = qobject_cast<SaveLocationViewController*>(popup->presentedViewController());
    ASSERT_NE(save, nullptr);
    save->nicknameField()->setFocus();
    for (QChar c : QStringLiteral("Left Bank"))
        UiHarness::key(save->nicknameField(), Qt::Key_unknown, Qt::NoModifier, QString(c));
    // Return in the nickname field saves the place; the header then shows the nickname in place of
    // the town.
    UiHarness::key(save->nicknameField(), Qt::Key_Return);
    EXPECT_EQ(header->cityLabel()->text().toStdString(), "Left Bank");
    EXPECT_TRUE(manager().selectedLocation()->isSaved());

    // A fresh start over the same folder: the saved list shows it.
    popup->dismiss();
    UiHarness::settle();
    // Fresh service objects over the same folder, so only what was written to disk can show up in
    // the list.
    restartServices();
    auto* list = Storyboard::named(kStoryboardMain)
                     ->instantiate<LoadLocationTableViewController>(kSceneLoadLocationTableViewController);
    root()->presentViewController(list, false);
    UiHarness::settle();
    ASSERT_EQ(list->tableView()->numberOfRows(), 1);
    const QModelIndex row = list->tableView()->model()->index(0, 0);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString().toStdString(), "Left Bank");
    // The subtitle role holds the saved address; the message prints it when "France" is missing.
    const QString address = row.data(PlaceListView::SubtitleRole).toString();
    EXPECT_TRUE(address.contains(QStringLiteral("France"))) << address.toStdString();
}

} // namespace
