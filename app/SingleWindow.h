#pragma once
// One window per user: the first launch over a set of stores (the settings, places and reminders
// of one configuration folder) holds a lock and listens on a socket in the user's runtime folder
// ($XDG_RUNTIME_DIR); a later launch over the same stores asks that window to come forward and
// ends. Plain system calls, taken before the application object exists, so the check costs the
// first window's start a few microseconds.
//
// Without a private runtime folder (unset, not a folder of this user, or open to others) there is
// no check and every launch opens its own window.
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>

class QSocketNotifier;
class QWidget;

namespace tarvo {

class SingleWindow : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Unchecked, // no private runtime folder: this launch opens its window
        First,     // this launch holds the window of its stores
        Forwarded, // the window of these stores was asked to come forward: this launch ends
        NoAnswer,  // another launch holds the stores but did not answer: this launch ends
    };

    SingleWindow();
    ~SingleWindow() override;
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    // Takes the lock of this user's stores, or forwards this launch to the window holding it.
    Claim claim();
    // Brings `window` forward whenever a later launch asks (only after claim() gave First; needs
    // the application object).
    void serve(QWidget* window);

    // The socket of the stores in the configuration folder `configFolder` under `runtimeFolder`;
    // empty when the runtime folder is not private to this user or the path does not fit a socket.
    static std::string socketPath(const std::string& runtimeFolder, const std::string& configFolder);

    static constexpr const char* kNoAnswerMessage =
        "tarvo: the program is already open for this user but does not answer; close it and start again";

private:
    void acceptConnections();
    void readRequest(int fd, QSocketNotifier* notifier, const std::shared_ptr<std::string>& received);
    void bringForward(const QString& activationToken);

    std::string socket_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    QPointer<QWidget> window_;
    QSocketNotifier* listening_ = nullptr;
};

} // namespace tarvo
