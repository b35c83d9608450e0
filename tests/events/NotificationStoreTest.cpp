// The notification centre's store and delivery: SQLite in a temporary folder, replacing by
// identifier, pending and delivered lists, one delivery across two processes' connections, a
// writer killed mid-save, and the permission prompt answered on the centre's own thread.
#include "ReminderTestSupport.h"

#include "platform/notifications/NotificationStore.h"
#include "platform/system/MainThread.h"

#include <QProcess>
#include <sqlite3.h>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Builds a request firing at `at` in the given zone. The body carries quotes, a semicolon and SQL
// keywords, so the round trip shows that the store keeps such text unchanged.
NotificationRequest requestAt(const std::string& id, Instant at, const char* zone = "Europe/Paris") {
    NotificationRequest r;
    r.identifier = id;
    r.content = {"Title " + id, "Body of " + id + " with 'quotes'; DROP TABLE requests; --", kDefaultNotificationSound};
    r.trigger.timeZoneIdentifier = zone;
    // Fraction and weekday are cleared because the requests table keeps the trigger only from year
    // to second (see the older layout below), so a request built here compares equal to one read
    // back.
    r.trigger.dateComponents = Calendar(*TimeZone::named(zone)).components(at);
    r.trigger.dateComponents.fraction = 0;
    r.trigger.dateComponents.weekday = 0;
    return r;
}

// Every store and centre opened on the same temporary folder shares this one database file.
std::filesystem::path storePath(const QTemporaryDir& dir) {
    return UserNotificationCenter::storeFile(dir.path().toStdString());
}

} // namespace

using NotificationStoreTest = ReminderWorld;

TEST_F(NotificationStoreTest, RequestsAreReplacedByIdentifierListedAndSurviveAReopen) {
    std::string error;
    // t is an hour past the fixture clock. "a" fires at t, and "b" ends up firing at t + 120.
    const Instant t = clock + 3600;
    {
        auto store = NotificationStore::open(storePath(folder), &error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->addRequest(requestAt("b", t + 60), clock));
        ASSERT_TRUE(store->addRequest(requestAt("a", t), clock));
        NotificationRequest replaced = requestAt("b", t + 120);
        replaced.content.title = "Replaced";
        // A second add under "b" replaces the first one, so two requests remain, not three.
        ASSERT_TRUE(store->addRequest(replaced, clock));
        // An empty identifier and an unknown zone are refused, and the zone's name appears in the
        // error text.
        EXPECT_FALSE(store->addRequest(requestAt("", t), clock, &error));
        NotificationRequest badZone = requestAt("c", t);
        badZone.trigger.timeZoneIdentifier = "Mars/Olympus";
        EXPECT_FALSE(store->addRequest(badZone, clock, &error));
        EXPECT_NE(error.find("Mars/Olympus"), std::string::npos);
    }
    struct stat info {};
    ASSERT_EQ(::stat(storePath(folder).c_str(), &info), 0);
    // Only the owner may read and write the database file; the group and other bits are zero.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto store = NotificationStore::open(storePath(folder), &error);
    ASSERT_TRUE(store) << error;
    // The reopened store lists pending requests by fire date: "a" at t comes before "b" at t +
    // 120.
    const auto pendingRequests = store->pendingRequests();
    ASSERT_EQ(pendingRequests.size(), 2u);
    EXPECT_EQ(pendingRequests[0], requestAt("a", t));
    EXPECT_EQ(pendingRequests[1].content.title, "Replaced");
    EXPECT_EQ(*pendingRequests[1].trigger.fireDate(), t + 120);

    // At t + 1 only "a" has fallen due, and "b" stays pending. The 3600 bounds how late a due
    // request may still be claimed, as the two-hour case in the next test shows.
    EXPECT_EQ(store->claimDueRequests(t + 1, 3600).size(), 1u);
    EXPECT_EQ(store->deliveredNotifications().size(), 1u);
    EXPECT_EQ(store->pendingRequests().size(), 1u);
    // Removing pending requests leaves the delivered one, and removing delivered ones only those.
    ASSERT_TRUE(store->removeDelivered({"b"}));
    EXPECT_EQ(store->pendingRequests().size(), 1u);
    ASSERT_TRUE(store->removeAllPending());
    EXPECT_TRUE(store->pendingRequests().empty());
    EXPECT_EQ(store->deliveredNotifications().size(), 1u);
    ASSERT_TRUE(store->removeDelivered({"a"}));
    EXPECT_TRUE(store->deliveredNotifications().empty());
}

TEST_F(NotificationStoreTest, TwoConnectionsDeliverADueRequestOnceAndLateOnesAreDropped) {
    std::string error;
    auto app = NotificationStore::open(storePath(folder), &error);
    auto background = NotificationStore::open(storePath(folder), &error);
    ASSERT_TRUE(app && background) << error;
    ASSERT_TRUE(app->addRequest(requestAt("due", clock + 10), clock));
    ASSERT_TRUE(app->addRequest(requestAt("stale", clock + 20), clock));
    // The second connection sees the earliest fire date that was written through the first
    // connection.
    EXPECT_EQ(*background->nextFireDate(), clock + 10);
    std::vector<NotificationRequest> first, second;
    // Both connections claim at clock + 15 on two threads. Only "due" (clock + 10) is due, and
    // exactly one of the two gets it.
    std::thread other([&] { second = background->claimDueRequests(clock + 15, 3600); });
    first = app->claimDueRequests(clock + 15, 3600);
    other.join();
    EXPECT_EQ(first.size() + second.size(), 1u);
    // A machine that was off for two hours: the request is dropped, not shown late.
    EXPECT_TRUE(app->claimDueRequests(clock + 20 + 7200, 3600).empty());
    EXPECT_TRUE(app->pendingRequests().empty());
    EXPECT_FALSE(app->nextFireDate().has_value());
}

TEST_F(NotificationStoreTest, AWriterKilledWhileSavingLosesNoEarlierRequest) {
    QProcess writer;
    // The helper saves requests r0, r1, ... into the folder's store in a loop and prints each
    // number once that request is saved.
    writer.start(QStringLiteral(TARVO_REMINDERS_HELPER), {QStringLiteral("--write-loop"), folder.path()});
    ASSERT_TRUE(writer.waitForStarted());
    long lastAcknowledged = -1;
    QByteArray buffer;
    // Reads output until request 150 is acknowledged or the helper stays silent for ten seconds.
    // Complete lines update the last number, and the trailing partial line waits in the buffer for
    // its end.
    while (lastAcknowledged < 150 && writer.waitForReadyRead(10000)) {
        buffer += writer.readAllStandardOutput();
        const auto lines = buffer.split('\n');
        for (int i = 0; i + 1 < lines.size(); ++i)
            lastAcknowledged = lines[i].toLong();
        buffer = lines.last();
    }
    ASSERT_GE(lastAcknowledged, 150);
    writer.kill(); // SIGKILL in the middle of its loop
    writer.waitForFinished();

    std::string error;
    auto store = NotificationStore::open(storePath(folder), &error);
    ASSERT_TRUE(store) << error;
    std::set<std::string> ids;
    for (const auto& r : store->pendingRequests())
        ids.insert(r.identifier);
    // Every acknowledged request, r0 up to the last number read, must be pending in a freshly
    // opened store.
    for (long n = 0; n <= lastAcknowledged; ++n)
        EXPECT_TRUE(ids.count("r" + std::to_string(n))) << n;
}

TEST_F(NotificationStoreTest, AnUnwritableFolderIsReportedByEveryOperation) {
    const std::filesystem::path blocker = std::filesystem::path(folder.path().toStdString()) / "file";
    { std::ofstream(blocker) << "x"; }
    // "file" is a regular file, so a folder beneath it cannot be created and the centre opens in
    // error.
    UserNotificationCenter broken(blocker / "sub");
    EXPECT_FALSE(broken.isOpen());
    EXPECT_FALSE(broken.openError().empty());
    std::optional<std::string> reported;
    broken.addNotificationRequest(requestAt("x", clock + 60),
                                  [&](const std::optional<std::string>& e) { reported = e; });
    // The add completes on the centre's thread, and waiting until idle makes the callback's error
    // visible here.
    broken.waitUntilIdle();
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(broken.deliverDueNotifications(), 0);
}

TEST_F(NotificationStoreTest, PermissionIsAskedOnceAndAnsweredOnTheCentresThread) {
    std::optional<NotificationAuthorizationStatus> status;
    // Before any prompt has been shown, the status reads NotDetermined.
    center->getNotificationSettings([&](NotificationAuthorizationStatus s) { status = s; });
    center->waitUntilIdle();
    EXPECT_EQ(status, NotificationAuthorizationStatus::NotDetermined);

    std::atomic<int> answers{0};
    std::atomic<bool> granted{false};
    std::atomic<bool> onMainThread{true};
    center->requestAuthorizationWithOptions(7, [&](bool g, const std::optional<std::string>&) {
        granted = g;
        onMainThread = isMainThread();
        ++answers;
    });
    // The prompt appears as an alert with two actions. Tapping Allow answers once, granted, and
    // the callback runs on the centre's thread rather than the main thread.
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !alerts->alerts.empty(); }));
    EXPECT_EQ(alerts->alerts.back().actions.size(), 2u);
    ASSERT_TRUE(alerts->tapAction("Allow"));
    center->waitUntilIdle();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(granted);
    EXPECT_FALSE(onMainThread);

    // Decided: no second prompt.
    center->requestAuthorizationWithOptions(7, [&](bool g, const std::optional<std::string>&) {
        granted = g;
        ++answers;
    });
    // With the status already decided, the second request is answered without putting up an alert.
    center->waitUntilIdle();
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(alerts->alerts.empty());
    // The settings page turns it off; it is kept in the store.
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Denied);
    center->waitUntilIdle();
    std::string error;
    // A separately opened store reads Denied, so the status lives in the database and not only in
    // the centre.
    EXPECT_EQ(NotificationStore::open(storePath(folder), &error)->authorizationStatus(),
              NotificationAuthorizationStatus::Denied);
}

// A store written before reminders kept their kind and past text opens and takes them; a
// scheduling run replaces what is to come but keeps what fell due and was not told yet (the
// machine slept through it: the next look tells it as missed).
TEST_F(NotificationStoreTest, AScheduleRunKeepsWhatFellDueUntoldAndOlderStoresTakeTheNewFields) {
    {
        // Creates the database by hand with the older tables, which lack the newer reminder
        // fields, before the store first opens it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath(folder).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE requests (identifier TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL, "
                               "body TEXT NOT NULL, sound TEXT NOT NULL, year INTEGER NOT NULL, month INTEGER NOT "
                               "NULL, day INTEGER NOT NULL, hour INTEGER NOT NULL, minute INTEGER NOT NULL, second "
                               "INTEGER NOT NULL, time_zone TEXT NOT NULL, fire_at REAL NOT NULL, added_at REAL NOT "
                               "NULL, delivered_at REAL, claimed_until REAL);"
                               "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    std::string error;
    auto store = NotificationStore::open(storePath(folder), &error);
    ASSERT_TRUE(store) << error;
    // The store opens the older layout without reporting any damage.
    EXPECT_TRUE(store->notice().empty()) << "an older store is not damaged";
    // "untold" falls due at clock - 600, after it was added at clock - 3600, and is never
    // delivered. Its event was at clock - 300.
    NotificationRequest untold = requestAt("untold", clock - 600);
    untold.content.threadIdentifier = "sunset";
    untold.content.eventDate = clock - 300;
    untold.content.pastBody = "Sunset was at 9:55";
    ASSERT_TRUE(store->addRequest(untold, clock - 3600));
    ASSERT_TRUE(store->addRequest(requestAt("coming", clock + 600), clock - 3600));
    // This request is already 60 s past when it is added at clock.
    ASSERT_TRUE(store->addRequest(requestAt("passed when added", clock - 60), clock));

    // Replacing with "new" keeps "untold", which fell due after it was added, and drops "coming"
    // and "passed when added". The two that remain are listed in fire order.
    ASSERT_TRUE(store->replaceAllPending({requestAt("new", clock + 900)}, clock));
    std::vector<std::string> left;
    for (const NotificationRequest& r : store->pendingRequests())
        left.push_back(r.identifier);
    EXPECT_EQ(left, (std::vector<std::string>{"untold", "new"}));
    EXPECT_EQ(store->pendingRequests().front(), untold);
    // At clock, after the event at clock - 300, the past text is chosen. At clock - 400, before
    // the event, the normal body is chosen.
    EXPECT_EQ(store->pendingRequests().front().content.bodyAt(clock), "Sunset was at 9:55");
    EXPECT_EQ(store->pendingRequests().front().content.bodyAt(clock - 400), untold.content.body);
}
