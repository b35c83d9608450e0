// One window per user's stores: real launches of the program over a private runtime folder.
#include "app/SingleWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

// A user's folders: stores under `home`, the runtime folder private to the user.
struct UserFolders {
    // Holds both the runtime folder and every store folder, so all of them go when the object
    // does.
    QTemporaryDir home;
    QString runtime;
    UserFolders() {
        runtime = home.path() + QStringLiteral("/runtime");
        // The runtime folder is made owner-only, because socketPath gives no path for a folder
        // that others may write.
        QDir().mkpath(runtime);
        ::chmod(runtime.toLocal8Bit().constData(), 0700);
    }
    // `stores` names a subfolder of home that holds each TARVO_*_HOME. Launches with the same
    // `stores` share a configuration folder, while "other" gets one of its own. Every launch of
    // this user shares XDG_RUNTIME_DIR.
    QProcessEnvironment environment(const QString& stores) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString base = home.path() + QLatin1Char('/') + stores;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarvo.instance.info=true"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        env.insert(QStringLiteral("HOME"), home.path());
        for (const char* name : {"CONFIG", "DATA", "STATE", "CACHE"})
            env.insert(QStringLiteral("TARVO_%1_HOME").arg(QLatin1String(name)), base + QLatin1Char('/') + name);
        env.insert(QStringLiteral("TARVO_SIMULATED_LOCATION"), QStringLiteral("51.4779,-0.0015"));
        return env;
    }
    // QDir::System is needed because a socket is neither a file nor a folder, and the default
    // filters would not list it.
    bool windowListening() const {
        return !QDir(runtime).entryList({QStringLiteral("*.window")}, QDir::System).isEmpty();
    }
};

// Merged channels let readAll return the program's logs from stdout and stderr together. A failed
// ASSERT here returns only from this helper.
void start(QProcess& process, const QProcessEnvironment& env, const QStringList& arguments = {}) {
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TARVO_BINARY), arguments);
    ASSERT_TRUE(process.waitForStarted(10000));
}

// Polls every 50 ms. The condition is tested before the clock, so a condition that is already true
// passes even after a long wait.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A launch over `stores` that shows its first frame and ends by itself: a window of its own.
::testing::AssertionResult launchesAWindowOfItsOwn(const UserFolders& user, const QString& stores) {
    QProcess launch;
    QProcessEnvironment env = user.environment(stores);
    // The launch ends by itself once its first frame is drawn; it fails if it is still running
    // after 30 seconds or never logs "first frame".
    env.insert(QStringLiteral("TARVO_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    start(launch, env);
    if (!launch.waitForFinished(30000))
        return ::testing::AssertionFailure() << "the launch over " << stores.toStdString() << " did not end";
    const QString output = QString::fromUtf8(launch.readAll());
    if (!output.contains(QStringLiteral("first frame")))
        return ::testing::AssertionFailure() << "no first frame: " << output.toStdString();
    return ::testing::AssertionSuccess();
}

// QProcess::kill sends SIGKILL, so the program leaves whatever it had made in place.
void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

TEST(SingleWindow, ASecondLaunchBringsTheOpenWindowForwardAndEndsWhileTheReminderServiceRunsBeside) {
    UserFolders user;
    QProcess first;
    start(first, user.environment(QStringLiteral("stores")));
    // The second launch starts only after the first one's *.window entry exists, so it finds a
    // window to hand over to.
    ASSERT_TRUE(waitFor([&] { return user.windowListening(); }, 30000)) << first.readAll().toStdString();

    QProcess second;
    start(second, user.environment(QStringLiteral("stores")));
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    QString log;
    // The first program's output is gathered piece by piece until the hand-over line appears.
    EXPECT_TRUE(waitFor(
        [&] {
            first.waitForReadyRead(50);
            log += QString::fromUtf8(first.readAll());
            return log.contains(QStringLiteral("another launch brought the window forward"));
        },
        10000))
        << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // The reminder service is another role of the program: it is not sent to the window.
    QProcess reminders;
    start(reminders, user.environment(QStringLiteral("stores")), {QStringLiteral("--reminders")});
    // The reminder service may keep running. After 1.5 s either it is still up or its log mentions
    // Reminders, and it never reports the window's no-answer message.
    reminders.waitForFinished(1500);
    const QString remindersLog = QString::fromUtf8(reminders.readAll());
    EXPECT_FALSE(remindersLog.contains(QLatin1String(SingleWindow::kNoAnswerMessage)));
    EXPECT_TRUE(reminders.state() == QProcess::Running || remindersLog.contains(QStringLiteral("Reminders")))
        << remindersLog.toStdString();
    stop(reminders);

    // Other stores (another configuration folder) have a window of their own.
    EXPECT_TRUE(launchesAWindowOfItsOwn(user, QStringLiteral("other")));

    // A window that ended without tidying up (killed) leaves nothing that holds the next launch back.
    stop(first);
    // The killed window may leave its socket entry behind, yet a new launch over the same stores
    // must still show its own first frame.
    EXPECT_TRUE(launchesAWindowOfItsOwn(user, QStringLiteral("stores")));
}

TEST(SingleWindow, TheSocketLiesOnlyInAFolderPrivateToTheUserAndNamesTheStores) {
    QTemporaryDir base;
    const std::string runtime = (base.path() + QStringLiteral("/runtime")).toStdString();
    const std::string shared = (base.path() + QStringLiteral("/shared")).toStdString();
    QDir().mkpath(QString::fromStdString(runtime));
    QDir().mkpath(QString::fromStdString(shared));
    ::chmod(runtime.c_str(), 0700);
    ::chmod(shared.c_str(), 0777);

    const std::string mine = SingleWindow::socketPath(runtime, "/home/u/.config/tarvo");
    // rfind with position 0 tests for a prefix: the path must start with the runtime folder
    // followed by "/tarvo-".
    EXPECT_EQ(mine.rfind(runtime + "/tarvo-", 0), 0u) << mine;
    EXPECT_EQ(SingleWindow::socketPath(runtime, "/home/u/.config/tarvo/"), mine); // the same folder
    EXPECT_NE(SingleWindow::socketPath(runtime, "/home/u/other"), mine);
    // No path is given for a world-writable folder, an unset or relative runtime folder, or one
    // that does not exist.
    EXPECT_EQ(SingleWindow::socketPath(shared, "/home/u/.config/tarvo"), ""); // others may write there
    EXPECT_EQ(SingleWindow::socketPath("", "/home/u/.config/tarvo"), "");     // unset
    EXPECT_EQ(SingleWindow::socketPath("relative/runtime", "/home/u/.config/tarvo"), "");
    EXPECT_EQ(SingleWindow::socketPath(base.path().toStdString() + "/missing", "/home/u/.config/tarvo"), "");
}

} // namespace
} // namespace tarvo
