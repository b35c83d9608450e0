// The program itself, started over folders of the test's own: a settings folder that cannot be
// written (read-only, or full), a damaged reminders database and a damaged zone file are each said
// once on screen (the alert window logs every alert it shows under tarvo.alerts), not only on stderr.
#include "ProgramFolders.h"
#include "tests/support/HostileFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace tarvo {
namespace {

struct Start : ProgramFolders {
    // Runs the program until an alert whose log line holds `title` has shown and a little longer
    // (another would come meanwhile), then ends it. Returns the alert lines it logged.
    QStringList alertsUntil(const QString& title) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(TARVO_BINARY), {});
        QString log;
        QElapsedTimer clock;
        clock.start();
        qint64 seenAt = -1;
        while (clock.elapsed() < 30000 && (seenAt < 0 || clock.elapsed() - seenAt < 2000)) {
            process.waitForReadyRead(200);
            log += QString::fromUtf8(process.readAll());
            if (seenAt < 0 && log.contains(title))
                seenAt = clock.elapsed();
            if (process.state() == QProcess::NotRunning)
                break;
        }
        process.kill();
        process.waitForFinished(5000);
        log += QString::fromUtf8(process.readAll());
        QStringList alerts;
        for (const QString& line : log.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("alert shown:")))
                alerts << line;
        return alerts;
    }
};

int countContaining(const QStringList& lines, const QString& text) {
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

TEST(StoreProblemsOnScreen, EachIsSaidOnceOnScreenWithWhereItIs) {
    using test::HostileFolder;
    struct Case {
        const char* name;
        std::function<QString(Start&, std::vector<std::unique_ptr<HostileFolder>>&)> arrange; // "" to skip
        QString title;
    };
    const auto settingsIn = [](HostileFolder::Kind kind) {
        return [kind](Start& start, std::vector<std::unique_ptr<HostileFolder>>& held) -> QString {
            held.push_back(std::make_unique<HostileFolder>(kind));
            const HostileFolder& folder = *held.back();
            if (folder.path().empty())
                return {};
            start.env.insert(QStringLiteral("TARVO_CONFIG_HOME"), QString::fromStdString(folder.path().string()));
            return QString::fromStdString(folder.path().string());
        };
    };
    const Case cases[] = {
        {"settings folder read-only", settingsIn(HostileFolder::Kind::ReadOnly), QStringLiteral("Settings Not Saved")},
        {"settings folder full", settingsIn(HostileFolder::Kind::Full), QStringLiteral("Settings Not Saved")},
        {"damaged reminders database",
         [](Start& start, auto&) {
             const QString file = start.home.path() + QStringLiteral("/data/notifications.sqlite");
             std::ofstream(file.toStdString()) << std::string(4096, '\x5a');
             return file;
         },
         QStringLiteral("Reminders Reset")},
        {"damaged zone file",
         [](Start& start, auto&) {
             const QString file = start.home.path() + QStringLiteral("/timezones.bin");
             std::ofstream(file.toStdString()) << "TZG1" << std::string(100000, '\x01');
             start.env.insert(QStringLiteral("TARVO_ZONE_FILE"), file);
             return file;
         },
         QStringLiteral("Time Zone File Not Used")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start start;
        std::vector<std::unique_ptr<HostileFolder>> held;
        const QString where = c.arrange(start, held);
        if (where.isEmpty()) {
            std::cout << "[  SKIP    ] " << c.name << ": " << held.back()->reason() << '\n';
            continue;
        }
        if (!held.empty())
            std::cout << "[  INFO    ] " << c.name << ": " << held.back()->how() << '\n';
        const QStringList alerts = start.alertsUntil(c.title);
        EXPECT_EQ(countContaining(alerts, c.title), 1) << alerts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(countContaining(alerts, where), 1) << where.toStdString() << "\n"
                                                     << alerts.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
} // namespace tarvo
