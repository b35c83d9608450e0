// The background mode as a process (the helper program, as `tarvo --reminders`) with a
// notification server on a private bus: reminders missed while the wall clock jumped or the
// machine was off are told as missed at once, the coming reminders are scheduled afresh once a
// day, SIGTERM and SIGINT quit it cleanly, and a body is escaped only for a server reading markup.
#include "ReminderProcesses.h"

#include "platform/system/KeyedArchive.h"
#include "platform/system/Placemark.h"
#include "services/TRLocation.h"

#include <QSaveFile>

#include <csignal>
#include <filesystem>

using namespace tarvo;
using namespace tarvo::test;

namespace fs = std::filesystem;

namespace {

class ReminderServiceTest : public ReminderBusWorld {
protected:
    void SetUp() override {
        ReminderBusWorld::SetUp();
        clockFile = logDir.filePath(QStringLiteral("clock-offset"));
        setServiceClock(0);
    }
    // Moves the service's wall clock `seconds` on from the system's, as a resume or time sync does.
    void setServiceClock(double seconds) {
        QSaveFile file(clockFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(seconds, 'f', 0));
        ASSERT_TRUE(file.commit());
    }
    std::unique_ptr<Helper> startService(const QTemporaryDir& dir, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = backgroundEnvironment(dir);
        env.insert(extra);
        return std::make_unique<Helper>(QStringList{QStringLiteral("--reminders-on-clock"), clockFile}, env);
    }
    // A reminder of `type` for an event at `event`, firing at `fire`, with the engine's texts.
    NotificationRequest reminder(long type, Instant event, Instant fire, const std::string& id) {
        TRNotificationEvent e;
        e.setStartTime(event);
        NotificationRequest r;
        r.identifier = TRUserNotificationsManager::persistenceKeyForNotificationType(type) + "_" + id;
        r.content = engine->notificationContentForType(type, e, std::nullopt);
        r.trigger.timeZoneIdentifier = "Europe/Paris";
        r.trigger.dateComponents = Calendar(*TimeZone::named("Europe/Paris")).components(fire);
        r.trigger.fireInstant = fire;
        return r;
    }
    static QString line(const NotificationContent& content, const std::string& body) {
        return QString::fromStdString(content.title + "\t" + body);
    }
    std::unique_ptr<NotificationStore> openStore(const QTemporaryDir& dir) {
        std::string error;
        auto store = NotificationStore::open(UserNotificationCenter::storeFile(dir.path().toStdString()), &error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    QString clockFile;
};

Instant wholeSecondsFromNow(double seconds) { return Instant(std::floor(Instant::now().secondsSince1970()) + seconds); }

} // namespace

// The wall clock moves on an hour while the service sleeps (a suspend; its monotonic timer did not
// run): the sunset reminder due meanwhile is told at once, as missed, with the sunset's time.
TEST_F(ReminderServiceTest, AReminderDueWhileTheClockJumpedIsToldAtOnceAsMissed) {
    auto server = startServer();
    QTemporaryDir storeDir;
    const Instant sunset = wholeSecondsFromNow(25 * 60);
    const NotificationRequest request = reminder(TRNotificationTypeSunset, sunset, sunset - 15 * 60, "jump");
    ASSERT_TRUE(allowedStoreWith(storeDir, request));
    auto service = startService(storeDir);
    processMainThreadEventsUntil([] { return false; }, 1500);
    ASSERT_TRUE(shownLines(log).isEmpty());

    setServiceClock(3600);
    waitForShown(1, 3000);
    const QStringList lines = shownLines(log);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.front(), line(request.content, request.content.pastBody));
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Sunset\tSunset was at "))) << lines.front().toStdString();
    EXPECT_TRUE(processMainThreadEventsUntil([&] { return openStore(storeDir)->pendingRequests().empty(); }, 3000));
}

// The machine was off for two days: of two sunsets missed only the later is told, as missed; a
// full moon still to come is told as it was written; nothing is dropped unseen.
TEST_F(ReminderServiceTest, RemindersMissedWhileTheMachineWasOffAreToldOncePerKind) {
    auto server = startServer();
    QTemporaryDir storeDir;
    const Instant now = wholeSecondsFromNow(0);
    const NotificationRequest older = reminder(TRNotificationTypeSunset, now - 2 * 86400, now - 2 * 86400 - 900, "1");
    const NotificationRequest later = reminder(TRNotificationTypeSunset, now - 86400, now - 86400 - 900, "2");
    const NotificationRequest fullMoon =
        reminder(TRNotificationTypeLunarFullMoon, now + 86400, now - 7200, "moon"); // the day before, at ...
    {
        auto store = openStore(storeDir);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized));
        for (const NotificationRequest& r : {older, later, fullMoon})
            ASSERT_TRUE(store->addRequest(r, now - 3 * 86400));
    }
    auto service = startService(storeDir);
    waitForShown(2, 5000);
    processMainThreadEventsUntil([] { return false; }, 1000); // nothing more arrives
    QStringList lines = shownLines(log);
    lines.sort();
    EXPECT_EQ(lines, QStringList(
                         {line(fullMoon.content, fullMoon.content.body), line(later.content, later.content.pastBody)}));
    EXPECT_TRUE(processMainThreadEventsUntil([&] { return openStore(storeDir)->pendingRequests().empty(); }, 3000));
    EXPECT_EQ(openStore(storeDir)->deliveredNotifications().size(), 3u);
}

// The service schedules the coming reminders for the place the window last stored, and again once
// a day by the wall clock, so the daily ones never run out while the window stays closed.
TEST_F(ReminderServiceTest, TheServiceSchedulesAheadOnceADay) {
    QTemporaryDir storeDir, configDir;
    {
        PreferenceStore prefs(fs::path(configDir.path().toStdString()) / "preferences.plist");
        PreferenceStore groupPrefs(fs::path(configDir.path().toStdString()) / "group.preferences.plist");
        prefs.setInteger(TRTimeFormatPreferenceKey, TRTimeFormat24Hour);
        prefs.setObject(TRUserNotificationsManager::persistenceKeyForNotificationType(TRNotificationTypeSunset),
                        daily(15).dictionaryRepresentation());
        auto placemark = std::make_shared<Placemark>(Location(60.17, 24.94));
        placemark->locality = "Helsinki";
        ASSERT_TRUE(
            TRSettingsManager(prefs, groupPrefs).setLastKnownUserLocation(TRLocation::initWithPlacemark(placemark)));
    }
    {
        auto store = openStore(storeDir);
        ASSERT_TRUE(store && store->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized));
    }
    QProcessEnvironment config;
    config.insert(QStringLiteral("TARVO_CONFIG_HOME"), configDir.path());
    auto service = startService(storeDir, config);

    auto pending = [&] { return openStore(storeDir)->pendingRequests(); };
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return pending().size() >= 29; }, 15000));
    const std::vector<NotificationRequest> first = pending();
    for (const NotificationRequest& r : first)
        EXPECT_NE(r.content.body.find(" in Helsinki."), std::string::npos) << r.content.body;
    EXPECT_EQ(first.front().trigger.timeZoneIdentifier, "Europe/Helsinki");
    EXPECT_LT(*first.back().trigger.fireDate() - Instant::now(), 31 * 86400.0);

    // 25 days on by the wall clock: the set reaches 30 days past the new today.
    setServiceClock(25 * 86400);
    EXPECT_TRUE(processMainThreadEventsUntil(
        [&] {
            const auto now = pending();
            return !now.empty() && *now.back().trigger.fireDate() - Instant::now() > 50 * 86400.0;
        },
        15000));
}

// SIGTERM (a logout) or SIGINT ends the service through its normal quit: a reminder it holds while
// a hung notification server has not answered is given back, not left claimed for a minute.
TEST_F(ReminderServiceTest, SigtermAndSigintQuitCleanlyAndGiveTheLeasesBack) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
        QFile::remove(log);
        auto server = startServer("--hung-notification-server");
        QTemporaryDir storeDir;
        ASSERT_TRUE(allowedStoreWith(storeDir, sunriseIn(*engine, 1, "held")));
        auto service = startService(storeDir);
        waitForShown(1, 5000); // asked, and no answer comes
        ASSERT_EQ(shownLines(log).size(), 1);
        processMainThreadEventsUntil([] { return false; }, 300);
        ASSERT_GT(*openStore(storeDir)->nextFireDate() - Instant::now(), 30.0) << "not held";

        ::kill(pid_t(service->process().processId()), signalNumber);
        ASSERT_TRUE(service->process().waitForFinished(5000));
        EXPECT_EQ(service->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(service->process().exitCode(), 0);
        auto store = openStore(storeDir);
        EXPECT_LE(*store->nextFireDate(), Instant::now());
        EXPECT_EQ(store->pendingRequests().size(), 1u);
    }
}

// A place named "Tom & Jerry": a server that reads markup gets the body escaped, one that does not
// gets it as it stands.
TEST_F(ReminderServiceTest, TheBodyIsEscapedOnlyForAServerThatReadsMarkup) {
    placeName = "Tom & Jerry";
    for (const bool markup : {false, true}) {
        SCOPED_TRACE(markup ? "body-markup" : "plain");
        QFile::remove(log);
        auto server = startServer(markup ? "--markup-notification-server" : "--notification-server");
        QTemporaryDir storeDir;
        NotificationRequest request = sunriseIn(*engine, 1, "place");
        request.content = engine->notificationContentForType(TRNotificationTypeSunrise, TRNotificationEvent(),
                                                             std::nullopt, Location(48.8566, 2.3522));
        ASSERT_NE(request.content.body.find("in Tom & Jerry."), std::string::npos);
        ASSERT_TRUE(allowedStoreWith(storeDir, request));
        auto service = startService(storeDir);
        waitForShown(1, 5000);
        ASSERT_EQ(shownLines(log).size(), 1);
        EXPECT_TRUE(shownLines(log).front().endsWith(markup ? QStringLiteral("in Tom &amp; Jerry.")
                                                            : QStringLiteral("in Tom & Jerry.")));
    }
}
