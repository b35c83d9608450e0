/*
 * Hands web, mail and software-centre addresses to xdg-open and reports how the hand-off ended.
 * openURLReportingResult refuses other schemes at once; for the rest it starts an unparented
 * QProcess on the main thread. It then races the process's exit, a failure to start and a timer of
 * handOffPatienceMs, and the first of the three answers while later ones are dropped. openURL
 * wraps this, counting anything but NotOpened as success.
 */
#include "platform/ui/DesktopLinkOpener.h"

#include "platform/system/MainThread.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <memory>

namespace tarvo {

namespace {
// Atomic, so setHandOffPatience may run on any thread; each open reads it once, when it starts its
// timer.
std::atomic<int> handOffPatienceMs{DesktopLinkOpener::kHandOffPatienceMs};
} // namespace

void DesktopLinkOpener::setHandOffPatience(int milliseconds) { handOffPatienceMs = milliseconds; }

bool DesktopLinkOpener::opensScheme(const std::string& url) {
    // StrictMode makes a malformed address fail to parse and so be refused; the scheme is compared
    // in lower case, so HTTPS also passes.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto") ||
           scheme == QLatin1String("appstream");
}

void DesktopLinkOpener::openURL(const std::string& url, std::function<void(bool)> completion) {
    openURLReportingResult(url, [completion = std::move(completion)](LinkOpenResult result) {
        if (completion)
            completion(result != LinkOpenResult::NotOpened);
    });
}

void DesktopLinkOpener::openURLReportingResult(const std::string& url, std::function<void(LinkOpenResult)> completion) {
    if (!opensScheme(url)) {
        qWarning("tarvo: not opening %s: no desktop handler for it", linkDescriptionForLog(url).c_str());
        if (completion)
            runOnMainThread([completion] { completion(LinkOpenResult::NotOpened); });
        return;
    }
    // The process belongs to the GUI thread, whose event loop reports its end.
    runOnMainThread([url, completion] {
        // Shared by the three callbacks below so that the completion runs at most once.
        auto answered = std::make_shared<bool>(false);
        auto answer = [answered, completion](LinkOpenResult result) {
            if (*answered)
                return;
            *answered = true;
            if (completion)
                completion(result);
        };
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (program.isEmpty()) {
            qWarning("tarvo: not opening %s: xdg-open is missing", linkDescriptionForLog(url).c_str());
            answer(LinkOpenResult::NotOpened);
            return;
        }
        // Not parented: a handler still running when the program quits is left running.
        auto* process = new QProcess;
        process->setProgram(program);
        process->setArguments({QString::fromStdString(url)});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process,
                         [process, answer](int code, QProcess::ExitStatus status) {
                             answer(status == QProcess::NormalExit && code == 0 ? LinkOpenResult::Opened
                                                                                : LinkOpenResult::NotOpened);
                             process->deleteLater();
                         });
        QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
            // Other errors, such as a crash, are followed by finished, which answers and deletes
            // the process. Only a failed start ends without finished, so this callback does both
            // here.
            if (error != QProcess::FailedToStart)
                return;
            answer(LinkOpenResult::NotOpened);
            process->deleteLater();
        });
        // The timer is parented to the process, so it is dropped once the process is deleted. A
        // timeout answers NotConfirmed but leaves the process running, and its later exit is
        // ignored.
        QTimer::singleShot(handOffPatienceMs.load(), process, [answer] { answer(LinkOpenResult::NotConfirmed); });
        process->start();
    });
}

void DesktopLinkOpener::install() { ApplicationLinks::setOpener(std::make_shared<DesktopLinkOpener>()); }

} // namespace tarvo
