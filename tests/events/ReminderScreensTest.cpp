// The reminder popups and the overview: what they show for stored preferences, the permission
// and "No Days Selected" paths, what they save, the opener's callback, the overview's rows and
// pictures of all three (written to $TARVO_GRAB_DIR, default out/screens):
//   TARVO_GRAB_DIR=out/screens build/tests/events/tarvo_events_tests --gtest_filter='ReminderScreens*Grab*'
#include "ReminderTestSupport.h"

#include "events/NonDailyNotificationSignUpViewController.h"
#include "events/NotificationSignUpViewController.h"
#include "events/NotificationsOverviewTableViewController.h"
#include "events/TimeOfDayPicker.h"
#include "platform/assets/AssetNames.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/system/MainThread.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UiHarness.h"
#include "services/TRAnalytics.h"
#include "shell/TRDesignableButton.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Fixture for the reminder screens. Each test gets a window that hosts a plain ViewController and
// runs with animations scaled to zero and the 12-hour time format. Every analytics event is
// captured in `events`. Popups are presented over the window's root controller, and each call of
// their dismiss callback adds one to `callbacks`.
class ReminderScreensTest : public ReminderWorld {
protected:
    void SetUp() override {
        ReminderWorld::SetUp();
        // With a scale of 0, no animation time is left between a tap and the checks made after
        // UiHarness::settle.
        Animation::setDurationScale(0);
        // The 12-hour format is what the texts "12:00pm" and "7:45pm" checked below depend on. The
        // 24-hour test sets its own format on top of this.
        PreferenceStore::standard().setInteger(TRTimeFormatPreferenceKey, TRTimeFormat12Hour);
        // The window is owned here and replaced by the overview tests. Making it the active window
        // lets its widgets take keyboard focus, which the time-picker test checks with hasFocus.
        window = UiHarness::showInWindow(new ViewController);
        QApplication::setActiveWindow(window.get());
        // The handler captures `this` and appends every event in the order it arrives. The
        // overview test reads the newest one from the back.
        TRAnalytics::setHandler([this](const std::string& name, const TRAnalytics::Attributes& attributes) {
            events.emplace_back(name, attributes);
        });
    }
    void TearDown() override {
        // The handler is cleared first, because it captures `this`, which does not outlive the
        // test.
        TRAnalytics::setHandler({});
        // The window is destroyed before the base teardown. Settling in between lets events queued
        // by its destruction run while ReminderWorld's objects still exist.
        window.reset();
        UiHarness::settle();
        ReminderWorld::TearDown();
    }

    // Picks the storyboard scene at compile time: NotificationSignUpViewController gets its own
    // scene, and any other Popup type gets the non-daily scene. Returns nullptr when the
    // storyboard cannot instantiate it. Otherwise the popup is typed, wired to count its
    // dismissals, presented with animation and settled before it is returned.
    template <class Popup> Popup* present(long type) {
        auto* popup = Storyboard::named(kStoryboardMain)
                          ->instantiate<Popup>(std::is_same_v<Popup, NotificationSignUpViewController>
                                                   ? kSceneNotificationSignUpViewController
                                                   : kSceneNonDailyNotificationSignUpViewController);
        if (!popup)
            return nullptr;
        // The type is set before presenting, so what the popup shows on appearing already belongs
        // to this type.
        popup->setNotificationType(type);
        popup->setDismissCallback([this] { ++callbacks; });
        popup->presentFromViewController(window->rootViewController(), true);
        UiHarness::settle();
        return popup;
    }
    // Lets the centre's answers reach the GUI thread.
    void settleCentre() {
        // First waits for the centre's own work to finish. Then the predicate never holds, so the
        // main thread always runs its events for the full 50 ms, which lets answers posted back to
        // it be delivered before the GUI settles.
        center->waitUntilIdle();
        processMainThreadEventsUntil([] { return false; }, 50);
        UiHarness::settle();
    }
    void grab(const QString& name) {
        UiHarness::settle();
        // For example, with the default directory from the file's comment, "reminders-overview"
        // becomes out/screens/reminders-overview.png.
        const QString path = UiHarness::grabDirectory() + QStringLiteral("/") + name + QStringLiteral(".png");
        // On failure, the message names the path that could not be written.
        EXPECT_TRUE(UiHarness::grab(window.get(), path)) << path.toStdString();
    }

    std::unique_ptr<PhoneWindow> window;
    // Reset by tests that present several popups, so that each presentation is counted on its own.
    int callbacks = 0;
    // Pairs of event name and attributes, oldest first.
    std::vector<std::pair<std::string, TRAnalytics::Attributes>> events;
};

// True as soon as one day button is selected. It is false when none is selected, and also when the
// popup has no day buttons.
bool anySelected(const NotificationSignUpViewController* popup) {
    for (const auto* b : popup->dayButtons())
        if (b->isSelected())
            return true;
    return false;
}

} // namespace

// Type 13 has never been stored, so the switch is off and the name field and day buttons are
// disabled. Saving it off with no days raises no "No Days Selected" alert, unlike the enabled case
// below. It still stores a preference, with enabled false.
TEST_F(ReminderScreensTest, DailyPopupForANeverSavedTypeIsOffWithNoDaysAndTheDefaultMinutes) {
    auto* popup = present<NotificationSignUpViewController>(13);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->alertTypeLabel()->text(), QStringLiteral("Moon Rise"));
    EXPECT_FALSE(popup->alertEnabledSwitch()->isOn());
    EXPECT_EQ(popup->enabledLabel()->text(), QStringLiteral("Disabled"));
    EXPECT_FALSE(anySelected(popup));
    EXPECT_EQ(popup->minutesBeforeTextField()->text(), QStringLiteral("15"));
    EXPECT_FALSE(popup->nameTextField()->isEnabled());
    EXPECT_FALSE(popup->dayButtons()[0]->isEnabled());
    // Off with no days: saved without an alert.
    UiHarness::tap(popup->saveButton());
    UiHarness::settle();
    EXPECT_TRUE(alerts->alerts.empty());
    ASSERT_TRUE(engine->userPreferenceForNotificationType(13).has_value());
    EXPECT_FALSE(engine->userPreferenceForNotificationType(13)->enabled);
    EXPECT_EQ(callbacks, 1);
}

// Authorization is granted first, so the stored enabled preference shows its switch on without a
// permission prompt.
TEST_F(ReminderScreensTest, DailyPopupShowsAndSavesTheStoredPreference) {
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->waitUntilIdle();
    TRNotificationPreference stored = daily(20, false);
    stored.nickname = "Moonwatch";
    stored.tuesday = stored.saturday = true;
    store(13, stored);
    auto* popup = present<NotificationSignUpViewController>(13);
    settleCentre();
    EXPECT_TRUE(popup->alertEnabledSwitch()->isOn());
    EXPECT_EQ(popup->enabledLabel()->text(), QStringLiteral("Enabled"));
    EXPECT_EQ(popup->nameTextField()->text(), QStringLiteral("Moonwatch"));
    EXPECT_EQ(popup->minutesBeforeTextField()->text(), QStringLiteral("20"));
    // The stored days map to buttons by weekday starting at Sunday: Tuesday is button 2, Saturday
    // is button 6, and button 0 is Sunday.
    EXPECT_TRUE(popup->dayButtons()[2]->isSelected());
    EXPECT_TRUE(popup->dayButtons()[6]->isSelected());
    EXPECT_FALSE(popup->dayButtons()[0]->isSelected());
    EXPECT_TRUE(alerts->alerts.empty());

    // Called directly rather than through a tap, this toggles Sunday on. The saved preference
    // below has sunday set for that reason.
    popup->dayButtonTapped(popup->dayButtons()[0]);
    // "ten" is not a number, which is why the saved minutes check expects 0.
    popup->minutesBeforeTextField()->setText(QStringLiteral("ten"));
    UiHarness::tap(popup->saveButton());
    UiHarness::settle();
    const auto saved = engine->userPreferenceForNotificationType(13);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->enabled && saved->sunday && saved->tuesday && saved->saturday && !saved->monday);
    EXPECT_EQ(saved->minutesBefore, 0) << "text that is not a number is stored as 0";
    EXPECT_EQ(saved->nickname, "Moonwatch");
    // Sundays, Tuesdays and Saturdays of 30 days: 13, less a day on which the moon does not rise.
    EXPECT_GE(pending().size(), 12u) << "saving reschedules";
    // The upper bound, 13, is the count of those weekdays in the 30 days.
    EXPECT_LE(pending().size(), 13u);
    EXPECT_EQ(callbacks, 1);
}

// Type 4 is Sunrise, as the alert text shows. Saving it enabled with no days first asks through an
// alert. Cancel leaves nothing stored and keeps the popup open, so the callback has not run. A
// second save raises the alert again, and "Save" stores the preference.
TEST_F(ReminderScreensTest, EnablingWithNoDaysAsksBeforeSavingAndSaveAnywayStoresIt) {
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->waitUntilIdle();
    auto* popup = present<NotificationSignUpViewController>(4);
    popup->alertEnabledSwitch()->click();
    settleCentre();
    EXPECT_TRUE(popup->alertEnabledSwitch()->isOn());
    UiHarness::tap(popup->saveButton());
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, "No Days Selected");
    EXPECT_EQ(*alerts->alerts[0].message,
              "Sunrise notifications are enabled, but you have not selected any days of the week on which to receive "
              "them. You will not receive any Sunrise notifications if you keep these settings.\n\nSave anyway?");
    EXPECT_FALSE(engine->userPreferenceForNotificationType(4));
    ASSERT_TRUE(alerts->tapAction("Cancel", 0));
    EXPECT_FALSE(engine->userPreferenceForNotificationType(4));
    EXPECT_EQ(callbacks, 0);
    UiHarness::tap(popup->saveButton());
    ASSERT_TRUE(alerts->tapAction("Save"));
    UiHarness::settle();
    ASSERT_TRUE(engine->userPreferenceForNotificationType(4));
    EXPECT_TRUE(engine->userPreferenceForNotificationType(4)->enabled);
    EXPECT_EQ(engine->summaryStringForNotificationType(4), "No days selected");
    EXPECT_EQ(callbacks, 1);
}

// Type 8 starts without authorization, so turning it on asks for permission first. The refusal
// brings a second alert, "Notifications Disabled", whose action at index 1 is "Go To Settings",
// and the switch goes back off.
TEST_F(ReminderScreensTest, TurningOnAsksForPermissionOnceAndARefusalTurnsItOffAgain) {
    auto* popup = present<NotificationSignUpViewController>(8);
    popup->alertEnabledSwitch()->click();
    settleCentre();
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !alerts->alerts.empty(); }));
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_NE(alerts->alerts[0].title->find("Would Like to Send You Notifications"), std::string::npos);
    // it names the program's own settings page, the desktop having none for it
    EXPECT_NE(alerts->alerts[0].message.value_or("").find("Tarvo's own Settings page"), std::string::npos);
    // The action title uses the typographic apostrophe U+2019, and it must match exactly for
    // tapAction to find it.
    ASSERT_TRUE(alerts->tapAction("Don\u2019t Allow"));
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !alerts->alerts.empty(); }));
    settleCentre();
    EXPECT_FALSE(popup->alertEnabledSwitch()->isOn());
    EXPECT_EQ(popup->enabledLabel()->text(), QStringLiteral("Disabled"));
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, "Notifications Disabled");
    EXPECT_EQ(alerts->alerts[0].actions[1].title, "Go To Settings");
    // Denied now: turning it on again shows the alert without asking.
    alerts->alerts.clear();
    popup->alertEnabledSwitch()->click();
    settleCentre();
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, "Notifications Disabled");
    EXPECT_FALSE(popup->alertEnabledSwitch()->isOn());
}

// Three passes, one per way of closing: 0 taps cancel, 1 taps save, and 2 taps a point near the
// window's lower-left corner, outside the popup. The QPointer becomes null once the popup object
// is destroyed, so the check after each pass proves deletion and not just hiding.
TEST_F(ReminderScreensTest, CancelSaveAndATapOutsideEachRunTheCallbackOnce) {
    for (int way = 0; way < 3; ++way) {
        // Reset each pass, so each pass must count exactly one callback of its own.
        callbacks = 0;
        QPointer<NonDailyNotificationSignUpViewController> popup =
            present<NonDailyNotificationSignUpViewController>(18);
        ASSERT_TRUE(popup);
        if (way == 0)
            UiHarness::tap(popup->cancelButton());
        if (way == 1)
            UiHarness::tap(popup->saveButton());
        if (way == 2)
            UiHarness::tapAt(window.get(), QPoint(6, 780));
        UiHarness::settle();
        EXPECT_EQ(callbacks, 1) << way;
        EXPECT_FALSE(popup) << "dismissed and gone";
    }
    // Cancel stored nothing; save stored the (disabled) preference.
    EXPECT_TRUE(engine->userPreferenceForNotificationType(18).has_value());
}

TEST_F(ReminderScreensTest, AStoredZeroIsShownAndKeptBySavingUnchanged) {
    // Through the real store: 0 minutes (or days) before is a value, not "unset".
    TRNotificationPreference atTheEvent = daily(0);
    store(13, atTheEvent);
    auto* popup = present<NotificationSignUpViewController>(13);
    EXPECT_EQ(popup->minutesBeforeTextField()->text(), QStringLiteral("0"));
    UiHarness::tap(popup->saveButton());
    UiHarness::settle();
    ASSERT_TRUE(engine->userPreferenceForNotificationType(13));
    EXPECT_EQ(engine->userPreferenceForNotificationType(13)->minutesBefore, 0);

    // Only daysBefore (0) and an 8:00 time are set; enabled keeps its default.
    TRNotificationPreference onTheDay;
    onTheDay.daysBefore = 0;
    onTheDay.timeOfDay = TRTimeOfDay{8, 0};
    store(20, onTheDay);
    auto* days = present<NonDailyNotificationSignUpViewController>(20);
    EXPECT_EQ(days->daysBeforeTextField()->text(), QStringLiteral("0"));
    UiHarness::tap(days->saveButton());
    UiHarness::settle();
    ASSERT_TRUE(engine->userPreferenceForNotificationType(20));
    EXPECT_EQ(engine->userPreferenceForNotificationType(20)->daysBefore, 0);
}

// A popup for a type never stored starts at noon and 1 day before. The picked time must fall on
// today's date at hour 12.
TEST_F(ReminderScreensTest, NonDailyPopupStartsAtNoonTodayAndSavesThePickedTime) {
    auto* popup = present<NonDailyNotificationSignUpViewController>(20);
    EXPECT_EQ(popup->timeOfDayTextField()->text(), QStringLiteral("12:00pm"));
    EXPECT_EQ(popup->daysBeforeTextField()->text(), QStringLiteral("1"));
    // The time of day is anchored to today (never a date long past with another zone offset).
    const Calendar calendar;
    const DateComponents today = calendar.components(Instant::now());
    const DateComponents picked = calendar.components(popup->selectedTime());
    EXPECT_EQ(std::make_tuple(picked.year, picked.month, picked.day),
              std::make_tuple(today.year, today.month, today.day));
    EXPECT_EQ(picked.hour, 12);

    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->waitUntilIdle();
    popup->alertEnabledSwitch()->click();
    // Each wheel turns on its own. Hour wheel 0 goes up 7, from 12 to 19. Minute wheel 1 goes down
    // 15, from :00 to :45, without borrowing an hour. The result is 7:45pm, saved below as 19:45.
    popup->datePicker()->turnWheel(0, 7);
    popup->datePicker()->turnWheel(1, -15);
    EXPECT_EQ(popup->timeOfDayTextField()->text(), QStringLiteral("7:45pm"));
    popup->daysBeforeTextField()->setText(QStringLiteral("2"));
    // The nickname becomes the title of the scheduled request, as the pending check at the end
    // shows.
    popup->nameTextField()->setText(QStringLiteral("Full moon soon"));
    UiHarness::tap(popup->saveButton());
    UiHarness::settle();
    const auto saved = engine->userPreferenceForNotificationType(20);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->enabled);
    EXPECT_EQ(saved->daysBefore, 2);
    EXPECT_EQ(saved->timeOfDay, (TRTimeOfDay{19, 45}));
    EXPECT_EQ(saved->minutesBefore, 0);
    EXPECT_FALSE(saved->anyWeekday());
    const auto requests = pending();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].content.title, "Full moon soon");
    EXPECT_EQ(requests[0].trigger.dateComponents.hour, 19);
}

// The reminder is switched on first: the 24-hour test shows the time field disabled for a
// preference that is not enabled. Each pass opens the picker by clicking the field. It then closes
// the picker, either with the toolbar's "DoneButton" or with Escape, and expects the picker
// hidden, focus gone, the toolbar hidden and the popup still presented.
TEST_F(ReminderScreensTest, TheDoneBarAndEscapeCloseTheTimePickerOfTheDaysBeforePopup) {
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->waitUntilIdle();
    auto* popup = present<NonDailyNotificationSignUpViewController>(20);
    popup->alertEnabledSwitch()->click();
    UiHarness::settle();
    // The Done button is found by its object name inside the accessory toolbar, so a renamed
    // button fails here.
    auto* done = popup->doneAccessoryToolbar()->findChild<Button*>(QStringLiteral("DoneButton"));
    ASSERT_NE(done, nullptr);
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Done");
        QTest::mouseClick(popup->timeOfDayTextField(), Qt::LeftButton);
        UiHarness::settle();
        ASSERT_TRUE(popup->datePicker()->isVisible());
        ASSERT_TRUE(popup->doneAccessoryToolbar()->isVisible());
        if (byEscape)
            QTest::keyClick(popup->timeOfDayTextField(), Qt::Key_Escape);
        else
            UiHarness::tap(done);
        UiHarness::settle();
        EXPECT_FALSE(popup->datePicker()->isVisible());
        EXPECT_FALSE(popup->timeOfDayTextField()->hasFocus());
        EXPECT_FALSE(popup->doneAccessoryToolbar()->isVisible());
        EXPECT_EQ(window->rootViewController()->presentedViewController(), popup); // the popup stays
    }
}

// In the 24-hour format the hour is zero-padded: 6:05 shows as "06:05". The picker's hour wheel
// starts on the stored hour.
TEST_F(ReminderScreensTest, NonDailyPopupShowsAStoredTimeInTheTwentyFourHourFormat) {
    PreferenceStore::standard().setInteger(TRTimeFormatPreferenceKey, TRTimeFormat24Hour);
    TRNotificationPreference p;
    p.daysBefore = 3;
    p.timeOfDay = TRTimeOfDay{6, 5};
    store(16, p);
    auto* popup = present<NonDailyNotificationSignUpViewController>(16);
    EXPECT_EQ(popup->timeOfDayTextField()->text(), QStringLiteral("06:05"));
    EXPECT_EQ(popup->daysBeforeTextField()->text(), QStringLiteral("3"));
    EXPECT_EQ(popup->datePicker()->hour(), 6);
    // The stored preference never sets enabled, so the time field stays disabled.
    EXPECT_FALSE(popup->timeOfDayTextField()->isEnabled());
}

// With no position known, an enabled stored reminder shows the no-location label. Turning the
// switch off hides it, and the popup is then cancelled without saving.
TEST_F(ReminderScreensTest, EnabledReminderWithoutAPositionSaysSo) {
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->waitUntilIdle();
    position.reset();
    store(4, daily(15));
    auto* popup = present<NotificationSignUpViewController>(4);
    EXPECT_TRUE(popup->noLocationLabel()->isVisible());
    popup->alertEnabledSwitch()->click();
    EXPECT_FALSE(popup->noLocationLabel()->isVisible());
    popup->cancelButtonAction();

    // Built directly instead of from the storyboard. loadViewIfNeeded creates its widgets, so the
    // banner can be checked.
    NotificationsOverviewTableViewController overview;
    overview.loadViewIfNeeded();
    EXPECT_FALSE(overview.noLocationBanner()->isHidden());
    // The banner does not follow the new position by itself. It is hidden only after
    // updateUIForCurrentPreferences refreshes the overview.
    position = Location(48.8566, 2.3522);
    overview.updateUIForCurrentPreferences();
    EXPECT_TRUE(overview.noLocationBanner()->isHidden());
}

// The overview from the storyboard replaces the test window, which destroys the window made in
// SetUp. In both sections, row 0 is a header that folds or unfolds the rows below it. Tapping a
// type row opens its popup over the container and logs an analytics event.
TEST_F(ReminderScreensTest, OverviewRowsFoldAndOpenThePopupOfTheirType) {
    auto* overview =
        Storyboard::named(kStoryboardMain)
            ->instantiate<NotificationsOverviewContainerViewController>(kSceneNotificationsOverviewContainerVC);
    ASSERT_NE(overview, nullptr);
    window = UiHarness::showInWindow(overview);
    UiHarness::settle();
    NotificationsOverviewTableViewController* table = overview->tableViewController();
    ASSERT_TRUE(table->isViewLoaded());

    // Both sections folded: only the headers have height.
    for (int section : {0, 1})
        for (int row = 0; row < table->numberOfRowsInSection(section); ++row)
            EXPECT_EQ(table->heightForRow(section, row) > 0, row == 0) << section << "/" << row;
    EXPECT_EQ(table->imageNameOf(table->solarChevron()), QString::fromLatin1(kImageDisclosureChevronRight));
    // Tapping the header of section 0 unfolds rows 1 to 13 and turns its chevron down. Tapping it
    // again folds them back to zero height.
    UiHarness::tap(table->rowWidget(0, 0));
    for (int row = 1; row <= 13; ++row)
        EXPECT_GT(table->heightForRow(0, row), 0);
    EXPECT_TRUE(table->rowWidget(0, 13)->isVisible());
    EXPECT_EQ(table->imageNameOf(table->solarChevron()), QString::fromLatin1(kImageDisclosureChevronDown));
    UiHarness::tap(table->rowWidget(0, 0));
    EXPECT_EQ(table->heightForRow(0, 5), 0);
    EXPECT_FALSE(table->rowWidget(0, 5)->isVisible());

    // Row mapping.
    EXPECT_EQ(NotificationsOverviewTableViewController::notificationTypeForRow(0, 1), 0);
    EXPECT_EQ(NotificationsOverviewTableViewController::notificationTypeForRow(0, 13), 12);
    EXPECT_EQ(NotificationsOverviewTableViewController::notificationTypeForRow(1, 1), 13);
    EXPECT_EQ(NotificationsOverviewTableViewController::notificationTypeForRow(1, 9), 21);
    EXPECT_EQ(NotificationsOverviewTableViewController::notificationTypeForRow(0, 0), -1);
    EXPECT_EQ(NotificationsOverviewTableViewController::notificationTypeForRow(2, 1), -1);
    EXPECT_EQ(table->iconViewForNotificationType(22), nullptr);

    // A type never saved: grey bell, "Disabled".
    EXPECT_EQ(table->imageNameOf(table->iconViewForNotificationType(13)), QString::fromLatin1(kImageAlertOffGray));
    EXPECT_EQ(table->summaryLabelForNotificationType(13)->text(), QStringLiteral("Disabled"));

    // "Moon Rise" opens the daily popup for type 13 over the container.
    UiHarness::tap(table->rowWidget(1, 0));
    UiHarness::tap(table->rowWidget(1, 1));
    auto* dailyPopup = qobject_cast<NotificationSignUpViewController*>(overview->presentedViewController());
    ASSERT_NE(dailyPopup, nullptr);
    EXPECT_EQ(dailyPopup->notificationType(), 13);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().first, "Notifications_view_selected_row");
    EXPECT_EQ(events.back().second.at("Notification_type"), "lunar_rise");

    // A change stored elsewhere shows once the popup is cancelled.
    store(13, daily(15));
    UiHarness::tap(dailyPopup->cancelButton());
    UiHarness::settle();
    EXPECT_EQ(table->imageNameOf(table->iconViewForNotificationType(13)), QString::fromLatin1(kImageAlertOnWhite));
    EXPECT_EQ(table->summaryLabelForNotificationType(13)->text(), QStringLiteral("15 minutes before (every day)"));

    // Row 7 of the lunar section is the days-before popup of the first quarter.
    UiHarness::tap(table->rowWidget(1, 7));
    auto* nonDaily = qobject_cast<NonDailyNotificationSignUpViewController*>(overview->presentedViewController());
    ASSERT_NE(nonDaily, nullptr);
    EXPECT_EQ(nonDaily->notificationType(), 19);
    EXPECT_EQ(events.back().second.at("Notification_type"), "lunar_first_quarter");
    nonDaily->cancelButtonAction();
    UiHarness::settle();
}

// Stores three preferences, then writes three pictures: the daily popup for type 4, the non-daily
// popup for type 20 with its time field focused, and the overview. Each popup is cancelled before
// the next step, so nothing is saved.
TEST_F(ReminderScreensTest, GrabPopupsAndOverview) {
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->waitUntilIdle();
    TRNotificationPreference sunrise = daily(20, false);
    sunrise.monday = sunrise.wednesday = sunrise.friday = true;
    sunrise.nickname = "Morning light";
    store(4, sunrise);
    TRNotificationPreference fullMoon;
    fullMoon.enabled = true;
    fullMoon.daysBefore = 2;
    fullMoon.timeOfDay = TRTimeOfDay{20, 30};
    store(20, fullMoon);
    store(8, daily(15));

    auto* popup = present<NotificationSignUpViewController>(4);
    settleCentre();
    grab(QStringLiteral("reminder-daily-popup"));
    popup->cancelButtonAction();
    UiHarness::settle();

    auto* nonDaily = present<NonDailyNotificationSignUpViewController>(20);
    settleCentre();
    nonDaily->timeOfDayTextField()->setFocus();
    grab(QStringLiteral("reminder-days-before-popup"));
    nonDaily->cancelButtonAction();
    UiHarness::settle();

    auto* overview =
        Storyboard::named(kStoryboardMain)
            ->instantiate<NotificationsOverviewContainerViewController>(kSceneNotificationsOverviewContainerVC);
    window = UiHarness::showInWindow(overview);
    UiHarness::settle();
    // didSelectRow on each header row toggles it as a tap does, so both sections appear unfolded
    // in the picture.
    overview->tableViewController()->didSelectRow(0, 0);
    overview->tableViewController()->didSelectRow(1, 0);
    grab(QStringLiteral("reminders-overview"));
}
