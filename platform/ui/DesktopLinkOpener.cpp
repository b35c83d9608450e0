#include "platform/ui/DesktopLinkOpener.h"

#include "platform/system/MainThread.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace tarvo {

bool DesktopLinkOpener::opensScheme(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("appstream");
}

void DesktopLinkOpener::openURL(const std::string& url, std::function<void(bool)> completion) {
    if (!opensScheme(url)) {
        qWarning("tarvo: not opening %s: no desktop handler for it", linkDescriptionForLog(url).c_str());
        if (completion) runOnMainThread([completion] { completion(false); });
        return;
    }
    // The process belongs to the GUI thread, whose event loop reports its end.
    runOnMainThread([url, completion] {
        auto answered = std::make_shared<bool>(false);
        auto answer = [answered, completion](bool opened) {
            if (*answered) return;
            *answered = true;
            if (completion) completion(opened);
        };
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (program.isEmpty()) {
            qWarning("tarvo: not opening %s: xdg-open is missing", linkDescriptionForLog(url).c_str());
            answer(false);
            return;
        }
        // Not parented: a handler still running when the program quits is left running.
        auto* process = new QProcess;
        process->setProgram(program);
        process->setArguments({QString::fromStdString(url)});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
            answer(status == QProcess::NormalExit && code == 0);
            process->deleteLater();
        });
        QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart) return;
            answer(false);
            process->deleteLater();
        });
        QTimer::singleShot(kHandOffPatienceMs, process, [answer] { answer(true); });
        process->start();
    });
}

void DesktopLinkOpener::install() { ApplicationLinks::setOpener(std::make_shared<DesktopLinkOpener>()); }

} // namespace tarvo
