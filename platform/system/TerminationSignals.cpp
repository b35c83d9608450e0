/*
 * Turns SIGTERM and SIGINT into an orderly Qt quit through a pipe to itself. The handler writes
 * the signal number as one byte into the write end. A QSocketNotifier owned by the application
 * watches the read end and, on the event loop, drains it, restores default handling and calls
 * quit. signalPipe also serves as the guard that makes a second install do nothing.
 */
#include "platform/system/TerminationSignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tarvo {

namespace {

// -1 means not installed. A valid read end is what stops a second install.
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    // write may change errno while the interrupted code is using it, so it is restored before
    // returning.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // The write end is non-blocking, so on a full pipe the byte is dropped rather than blocking
    // the handler. A byte already waiting still wakes the notifier.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void quitOnTerminationSignals() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || signalPipe[0] >= 0)
        return;
    // O_NONBLOCK lets the drain loop below stop at an empty pipe instead of blocking the event
    // loop.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning().noquote() << "Cannot watch for SIGTERM:" << qt_error_string(errno);
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char bytes[16];
        // Reads until the pipe is empty, so bytes already handled do not fire the notifier again.
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        // The next one ends the process, should quitting hang.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace tarvo
