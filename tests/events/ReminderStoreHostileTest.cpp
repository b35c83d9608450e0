// The reminders database under hostile conditions: a damaged file in its place, another program
// holding its write lock while reminders fall due, two instances scheduling at once, a presenter
// that cannot show a reminder, and reminders waiting behind an alert in the window.
#include "ReminderTestSupport.h"

#include "platform/notifications/NotificationStore.h"
#include "platform/system/MainThread.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiHarness.h"

#include <QElapsedTimer>
#include <QTimer>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>

using namespace tarvo;
using namespace tarvo::test;

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

bool runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    const bool ok =
        sqlite3_open(file.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A presenter that can be told to fail, as a desktop without notifications would.
class SwitchablePresenter : public RecordingNotificationPresenter {
public:
    void present(const DeliveredNotification& notification, bool withSound, ShownHandler shown) override {
        if (failing) {
            ++refused;
            shown(false);
            return;
        }
        RecordingNotificationPresenter::present(notification, withSound, std::move(shown));
    }
    bool failing = true;
    int refused = 0;
};

class ReminderStoreHostileTest : public ReminderWorld {
protected:
    fs::path storeFile() const { return UserNotificationCenter::storeFile(folder.path().toStdString()); }
};

} // namespace

// Each damaged file is kept as ".corrupt" and a fresh store starts: reminders can be switched on
// again (the permission is asked anew, not reported as refused).
TEST_F(ReminderStoreHostileTest, ADamagedDatabaseIsSetAsideAndAFreshOneStarted) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool keepsBytes;
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [](const fs::path& f) {
             std::mt19937 random(7);
             std::string bytes(4096, '\0');
             for (char& c : bytes)
                 c = static_cast<char>(random());
             writeBytes(f, bytes);
         },
         true},
        {"a text file", [](const fs::path& f) { writeBytes(f, "reminders: sunrise, sunset\n"); }, true},
        {"a folder",
         [](const fs::path& f) {
             fs::create_directory(f);
             writeBytes(f / "inside", "x");
         },
         false},
        {"tables of another layout", [](const fs::path& f) { ASSERT_TRUE(runSql(f, "CREATE TABLE requests (a, b);")); },
         false},
        {"a view in the table's place",
         [](const fs::path& f) {
             ASSERT_TRUE(runSql(f, "CREATE TABLE t (identifier); CREATE VIEW requests AS SELECT * FROM t;"));
         },
         false},
        {"a truncated store",
         [](const fs::path& f) {
             {
                 std::string error;
                 auto store = NotificationStore::open(f, &error);
                 ASSERT_TRUE(store) << error;
                 std::vector<NotificationRequest> many;
                 for (int i = 0; i < 300; ++i)
                     many.push_back(requestDueAt("r" + std::to_string(i) + std::string(200, 'x'), Instant(2e9)));
                 ASSERT_TRUE(store->replaceAllPending(many, Instant(1e9)));
             }
             fs::resize_file(f, fs::file_size(f) / 3);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const fs::path file = UserNotificationCenter::storeFile(dir.path().toStdString());
        c.make(file);
        const std::string before = c.keepsBytes ? readAll(file) : std::string();
        {
            std::string error;
            auto store = NotificationStore::open(file, &error);
            ASSERT_TRUE(store) << error;
            EXPECT_NE(store->notice().find(".corrupt"), std::string::npos) << store->notice();
            EXPECT_TRUE(store->pendingRequests().empty());
        }
        fs::path aside = file;
        aside += ".corrupt";
        ASSERT_TRUE(fs::exists(aside));
        if (c.keepsBytes) {
            EXPECT_EQ(readAll(aside), before);
        }

        // Said once: the fresh store opens without a notice, and the centre on it works.
        std::string error;
        EXPECT_TRUE(NotificationStore::open(file, &error)->notice().empty());
        UserNotificationCenter centre(dir.path().toStdString(), presenter, [this] { return clock; });
        ASSERT_TRUE(centre.isOpen()) << centre.openError();
        std::optional<NotificationAuthorizationStatus> status;
        centre.getNotificationSettings([&](NotificationAuthorizationStatus s) { status = s; });
        std::optional<std::string> added = "not run";
        centre.addNotificationRequest(requestDueAt("after", clock + 60),
                                      [&](const std::optional<std::string>& e) { added = e; });
        centre.waitUntilIdle();
        EXPECT_EQ(status, NotificationAuthorizationStatus::NotDetermined);
        EXPECT_FALSE(added.has_value());
    }
}

// Another program holds the write lock while a reminder falls due: the window keeps running (a
// 20 ms timer keeps firing) and the reminder is shown once the lock is let go.
TEST_F(ReminderStoreHostileTest, AnotherProgramsWriteLockNeverStallsTheWindow) {
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->addNotificationRequest(requestDueAt("due", clock + 1));
    center->waitUntilIdle();
    clock = clock + 2;

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    tick.start(20);
    ASSERT_TRUE(center->startDelivering());
    processMainThreadEventsUntil([] { return false; }, 1500);
    EXPECT_LT(longestGap, 400);
    EXPECT_TRUE(presenter->snapshot().empty());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(processMainThreadEventsUntil([&] { return presenter->snapshot().size() == 1; }, 8000));
    center->stopDelivering();
    EXPECT_EQ(delivered().size(), 1u);
}

// Two instances run the daily pass at the same moment: one set of reminders remains.
TEST_F(ReminderStoreHostileTest, TwoInstancesSchedulingAtOnceLeaveOneSet) {
    for (long type : {4L, 6L, 8L, 13L, 15L})
        store(type, daily(10));
    engine->updateAllScheduledNotifications();
    const std::size_t single = pending().size();
    ASSERT_GT(single, 10u);

    auto second = std::make_shared<UserNotificationCenter>(fs::path(folder.path().toStdString()), presenter,
                                                           [this] { return clock; });
    TRReminderEnvironment environment;
    environment.preferences = standard.get();
    environment.settings = settings.get();
    environment.center = second.get();
    environment.lastKnownLocation = [this] { return position; };
    environment.now = [this] { return clock; };
    TRUserNotificationsManager otherEngine(std::move(environment));

    for (int round = 0; round < 3; ++round) {
        // Both passes wait behind a gate on their instance's worker and are let go together.
        std::promise<void> open;
        std::shared_future<void> gate = open.get_future().share();
        center->getPendingNotificationRequests([gate](std::vector<NotificationRequest>) { gate.wait(); });
        second->getPendingNotificationRequests([gate](std::vector<NotificationRequest>) { gate.wait(); });
        engine->updateAllScheduledNotifications();
        otherEngine.updateAllScheduledNotifications();
        open.set_value();
        second->waitUntilIdle();
        EXPECT_EQ(pending().size(), single) << "round " << round;
    }
}

// A reminder that could not be shown stays pending (it is not marked delivered) and is shown at a
// later look once a presenter can show it.
TEST_F(ReminderStoreHostileTest, AReminderThatCouldNotBeShownIsNotMarkedDelivered) {
    auto failing = std::make_shared<SwitchablePresenter>();
    Instant now = clock;
    UserNotificationCenter centre(fs::path(folder.path().toStdString()) / "own", failing, [&now] { return now; });
    centre.setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    centre.addNotificationRequest(requestDueAt("due", clock + 1));
    centre.waitUntilIdle();
    now = clock + 2;
    EXPECT_EQ(centre.deliverDueNotifications(), 1);
    EXPECT_EQ(failing->refused, 1);
    std::vector<DeliveredNotification> shown;
    std::vector<NotificationRequest> waiting;
    centre.getDeliveredNotifications([&](std::vector<DeliveredNotification> d) { shown = std::move(d); });
    centre.getPendingNotificationRequests([&](std::vector<NotificationRequest> p) { waiting = std::move(p); });
    centre.waitUntilIdle();
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(waiting.size(), 1u);

    // This program pauses after a failure; the next look after the pause shows it.
    failing->failing = false;
    EXPECT_EQ(centre.deliverDueNotifications(), 0);
    now = now + 31;
    EXPECT_EQ(centre.deliverDueNotifications(), 1);
    ASSERT_EQ(failing->snapshot().size(), 1u);
    centre.getDeliveredNotifications([&](std::vector<DeliveredNotification> d) { shown = std::move(d); });
    centre.waitUntilIdle();
    EXPECT_EQ(shown.size(), 1u);
}

// Three reminders due while the window is open: each is marked delivered only once its alert is on
// screen; those still waiting keep their claim (no second alert for them) and, when the program
// goes before they were shown, the next start shows them.
TEST_F(ReminderStoreHostileTest, RemindersWaitingBehindAnAlertAreDeliveredOnlyWhenShown) {
    AlertPresenterWindow::install();
    auto window = UiHarness::showInWindow(new ViewController);
    const fs::path dir = fs::path(folder.path().toStdString()) / "window";
    Instant now = clock;
    auto first = std::make_unique<UserNotificationCenter>(dir, std::make_shared<WindowNotificationPresenter>(),
                                                          [&now] { return now; });
    first->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    for (const char* id : {"a", "b", "c"})
        first->addNotificationRequest(requestDueAt(id, clock + 1));
    first->waitUntilIdle();
    const auto deliveredIds = [&](UserNotificationCenter& c) {
        std::vector<std::string> ids;
        c.waitUntilIdle();
        c.getDeliveredNotifications([&](std::vector<DeliveredNotification> d) {
            for (const auto& n : d)
                ids.push_back(n.request.identifier);
        });
        c.waitUntilIdle();
        return ids;
    };
    const auto visibleTitle = [] {
        AlertController* a = AlertPresenterWindow::visibleAlert();
        return a ? a->titleLabel()->text().toStdString() : std::string();
    };

    now = clock + 2;
    EXPECT_EQ(first->deliverDueNotifications(), 3);
    EXPECT_EQ(visibleTitle(), "Title a");
    EXPECT_EQ(deliveredIds(*first), std::vector<std::string>({"a"}));
    // Long after the claim would have run out, the waiting two are still this program's: no
    // second alert is queued for them.
    now = clock + 200;
    EXPECT_EQ(first->deliverDueNotifications(), 0);
    AlertPresenterWindow::visibleAlert()->chooseAction(0);
    UiHarness::settle();
    EXPECT_EQ(visibleTitle(), "Title b");
    EXPECT_EQ(deliveredIds(*first), std::vector<std::string>({"a", "b"}));

    // The program goes while "c" waits: it is not delivered, and not held by anyone.
    first.reset();
    while (AlertController* a = AlertPresenterWindow::visibleAlert())
        a->chooseAction(0); // the old window's queue
    UiHarness::settle();
    std::string error;
    auto store = NotificationStore::open(UserNotificationCenter::storeFile(dir), &error);
    ASSERT_TRUE(store) << error;
    const auto waiting = store->pendingRequests();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting.front().identifier, "c");
    EXPECT_EQ(store->nextFireDate(), waiting.front().trigger.fireDate()); // nobody holds it
    store.reset();

    // The next start shows it.
    UserNotificationCenter second(dir, std::make_shared<WindowNotificationPresenter>(), [&now] { return now; });
    EXPECT_EQ(second.deliverDueNotifications(), 1);
    EXPECT_EQ(visibleTitle(), "Title c");
    EXPECT_EQ(deliveredIds(second), std::vector<std::string>({"a", "b", "c"}));
    AlertPresenterWindow::visibleAlert()->chooseAction(0);
    window.reset();
    UiHarness::settle();
}
