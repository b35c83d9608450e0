// The program itself ended by SIGTERM (a logout) or SIGINT: it quits as a closed window does, so a
// reminder waiting behind another alert in the window is given back at once, not held claimed for
// a minute into the next start.
#include "ProgramFolders.h"
#include "platform/notifications/NotificationStore.h"
#include "platform/notifications/UserNotificationCenter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

namespace tarvo {
namespace {

// Builds one request that fires at `at`, with the date components worked out in GMT to match the
// trigger's GMT zone, so the components and fireInstant name the same moment.
NotificationRequest dueAt(const std::string& id, Instant at) {
    NotificationRequest r;
    r.identifier = id;
    r.content = {"Reminder " + id, "Body " + id, kDefaultNotificationSound};
    r.trigger.timeZoneIdentifier = "GMT";
    r.trigger.dateComponents = Calendar(*TimeZone::named("GMT")).components(at);
    r.trigger.fireInstant = at;
    return r;
}

// For each signal: two reminders due at the same instant are written to the store, the program
// shows the first, the second is checked to be held, the signal arrives, and the store must then
// hold one delivered and one pending reminder that is due at once.
TEST(QuitOnSignal, TheWindowGivesBackTheRemindersItHolds) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
        ProgramFolders start;
        // No notification service: reminders are shown in the window, one after the other.
        start.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        const std::filesystem::path file = UserNotificationCenter::storeFile(start.in("data").toStdString());
        // Rounds now up to a whole second and adds three: at 1000.4 s both fall due at 1004, which
        // leaves the program time to start first.
        const Instant due(std::ceil(Instant::now().secondsSince1970()) + 3);
        {
            std::string error;
            auto store = NotificationStore::open(file, &error);
            ASSERT_TRUE(store) << error;
            ASSERT_TRUE(store->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized));
            ASSERT_TRUE(store->addRequest(dueAt("a", due), Instant::now()));
            ASSERT_TRUE(store->addRequest(dueAt("b", due), Instant::now()));
        }
        QProcess program;
        program.setProcessEnvironment(start.env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(TARVO_BINARY), {});
        QString log;
        QElapsedTimer waited;
        waited.start();
        // Stops on the first alert line, after 30 seconds or when the program has ended; each pass
        // waits up to 200 ms for output and appends it.
        while (!log.contains(QStringLiteral("alert shown: Reminder")) && waited.elapsed() < 30000 &&
               program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(200);
            log += QString::fromUtf8(program.readAll());
        }
        ASSERT_TRUE(log.contains(QStringLiteral("alert shown: Reminder"))) << log.toStdString();
        // A short pause after the first alert before the store is read.
        program.waitForReadyRead(500);
        {
            std::string error;
            auto store = NotificationStore::open(file, &error);
            ASSERT_TRUE(store) << error;
            // While the first alert is on screen, the store's next fire date lies more than 30
            // seconds ahead: the second reminder is held claimed behind it.
            ASSERT_GT(*store->nextFireDate() - Instant::now(), 30.0) << "the second one is not held";
        }
        ::kill(pid_t(program.processId()), signalNumber);
        ASSERT_TRUE(program.waitForFinished(10000));
        // A normal exit with code 0 means the program handled the signal and quit, rather than
        // being ended by it.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        std::string error;
        auto store = NotificationStore::open(file, &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->deliveredNotifications().size(), 1u);
        ASSERT_EQ(store->pendingRequests().size(), 1u);
        // A next fire date not after now means the quit gave the second reminder back, due at
        // once.
        EXPECT_LE(*store->nextFireDate(), Instant::now()) << "still held";
    }
}

} // namespace
} // namespace tarvo
