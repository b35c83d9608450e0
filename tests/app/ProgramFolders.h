#pragma once
// The program started over folders of the test's own: every folder it reads or writes (settings,
// data, caches, pictures, the XDG ones and HOME) is inside a temporary folder, its screens offscreen
// and its alerts logged.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace tarvo {

struct ProgramFolders {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ProgramFolders() {
        for (const char* name : {"config", "data", "state", "cache", "pictures", "videos", "recordings", "xdg"})
            QDir(home.path()).mkpath(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarvo.alerts.info=true"));
        env.insert(QStringLiteral("TARVO_CONFIG_HOME"), in("config"));
        env.insert(QStringLiteral("TARVO_DATA_HOME"), in("data"));
        env.insert(QStringLiteral("TARVO_STATE_HOME"), in("state"));
        env.insert(QStringLiteral("TARVO_CACHE_HOME"), in("cache"));
        env.insert(QStringLiteral("TARVO_PICTURES_DIR"), in("pictures"));
        env.insert(QStringLiteral("TARVO_VIDEOS_DIR"), in("videos"));
        env.insert(QStringLiteral("TARVO_RECORDINGS_DIR"), in("recordings"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), in("xdg"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), in("xdg"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), in("xdg"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), in("xdg"));
        env.insert(QStringLiteral("HOME"), in("xdg"));
    }
    // The folder `name` of the run.
    QString in(const char* name) const { return home.path() + QLatin1Char('/') + QLatin1String(name); }
};

// Runs one test of this test program (`filter`) in a child process of its own with `env`, and expects
// it to pass: for what only a fresh process shows (a start's first frame).
inline void expectChildTestPasses(const QProcessEnvironment& env, const char* filter) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(filter)});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(120000);
    const std::string output = QString::fromUtf8(child.readAll()).toStdString();
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace tarvo
