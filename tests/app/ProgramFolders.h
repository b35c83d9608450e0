#pragma once
// The program started over folders of the test's own: every folder it reads or writes (settings,
// data, caches, pictures, the XDG ones and HOME) is inside a temporary folder, its screens offscreen
// and its alerts logged.
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>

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

} // namespace tarvo
