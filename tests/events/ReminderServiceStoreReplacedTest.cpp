// The background mode (the helper program, as `tarvo --reminders`) keeps delivering when the store
// file under it is replaced while it runs: it notices the file is another one and reads that one.
// Each way runs against the real service and a notification server on a private bus: a reminder
// first shows the service is at work, then the file is replaced, then a reminder written to the
// new store falls due three seconds later and must be shown.
#include "ReminderProcesses.h"

#include <filesystem>
#include <functional>
#include <string>

using namespace tarvo;
using namespace tarvo::test;

namespace fs = std::filesystem;

namespace {

using ReminderServiceStoreReplacedTest = ReminderBusWorld;

fs::path withSuffix(fs::path file, const char* suffix) {
    file += suffix;
    return file;
}

// Makes a store at `file` where the user allowed reminders, and closes it.
void makeAllowedStore(const fs::path& file) {
    std::string error;
    auto store = NotificationStore::open(file, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized));
}

void removeWithJournal(const fs::path& file) {
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(withSuffix(file, suffix));
}

struct Replacement {
    const char* name;
    std::function<void(const fs::path& file)> replace;
};

} // namespace

TEST_F(ReminderServiceStoreReplacedTest, TheServiceReadsTheStoreNowOnDiskWhicheverWayItWasReplaced) {
    const std::vector<Replacement> replacements = {
        {"replaced by rename",
         [](const fs::path& file) {
             const fs::path made = withSuffix(file, ".new");
             makeAllowedStore(made);
             fs::rename(made, file);
         }},
        {"deleted and made again",
         [](const fs::path& file) {
             removeWithJournal(file);
             makeAllowedStore(file);
         }},
        {"swapped for a symlink",
         [](const fs::path& file) {
             const fs::path elsewhere = file.parent_path() / "elsewhere";
             fs::create_directory(elsewhere);
             makeAllowedStore(elsewhere / "reminders.sqlite");
             const fs::path link = withSuffix(file, ".link");
             fs::create_symlink(elsewhere / "reminders.sqlite", link);
             fs::rename(link, file);
         }},
        {"its journal lost",
         [](const fs::path& file) {
             fs::remove(withSuffix(file, "-wal"));
             fs::remove(withSuffix(file, "-shm"));
         }},
        {"its write-ahead log alone lost", [](const fs::path& file) { fs::remove(withSuffix(file, "-wal")); }},
        {"damaged and set aside by the window",
         [](const fs::path& file) {
             {
                 QFile damaged(QString::fromStdString(file.string()));
                 ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
                 damaged.write(QByteArray(100, 'x')); // no longer a database
             }
             // The window opens it: the damaged file is kept as ".corrupt" and a new one started.
             std::string error;
             auto store = NotificationStore::open(file, &error);
             ASSERT_TRUE(store) << error;
             ASSERT_FALSE(store->notice().empty());
             ASSERT_TRUE(fs::exists(withSuffix(file, ".corrupt")));
             ASSERT_TRUE(store->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized));
         }},
    };
    auto server = startServer();
    for (const Replacement& way : replacements) {
        SCOPED_TRACE(way.name);
        QFile::remove(log);
        QTemporaryDir storeDir;
        const fs::path file = UserNotificationCenter::storeFile(storeDir.path().toStdString());
        ASSERT_TRUE(allowedStoreWith(storeDir, sunriseIn(*engine, 2, "before")));
        Helper service({QStringLiteral("--reminders")}, backgroundEnvironment(storeDir));
        waitForShown(1, 20000); // ends as soon as it is shown; a loaded machine starts the service slowly
        ASSERT_EQ(shownLines(log).size(), 1) << "the service did not start";

        way.replace(file);
        if (HasFatalFailure())
            return;
        processMainThreadEventsUntil([] { return false; }, 300);
        // The window writes a reminder to the store now at the path.
        NotificationRequest after = sunriseIn(*engine, 3, "after");
        after.content.title = "Written after";
        const QString afterLine = QString::fromStdString(after.content.title + "\t" + after.content.body);
        {
            std::string error;
            auto store = NotificationStore::open(file, &error);
            ASSERT_TRUE(store) << error;
            ASSERT_TRUE(store->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized));
            ASSERT_TRUE(store->addRequest(after, Instant::now()));
        }
        processMainThreadEventsUntil([&] { return shownLines(log).contains(afterLine); }, 20000);
        EXPECT_TRUE(shownLines(log).contains(afterLine));
        // And nothing of the new store is lost by the service leaving the old one.
        std::string error;
        auto store = NotificationStore::open(file, &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->authorizationStatus(), NotificationAuthorizationStatus::Authorized);
    }
}
