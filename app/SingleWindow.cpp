#include "app/SingleWindow.h"

#include "platform/system/PreferenceStore.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tarvo {

Q_LOGGING_CATEGORY(lcWindowInstance, "tarvo.instance", QtWarningMsg)

namespace {

constexpr const char* kActivateRequest = "activate";
constexpr const char* kAnswer = "ok\n";
// A request is one short line; anything longer is not one of ours.
constexpr std::size_t kMaximumRequest = 512;
// How long a later launch waits for the window to answer (it may still be starting).
constexpr auto kAnswerWait = std::chrono::seconds(3);

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool isPrivateFolder(const std::string& folder) {
    if (folder.empty() || folder.front() != '/')
        return false;
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The token a desktop gives a launch so that its window may take the focus (Wayland, then X11).
std::string activationToken() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* value = std::getenv(name);
        if (value && *value && std::strlen(value) < 256 && !std::strchr(value, '\n'))
            return value;
    }
    return {};
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Asks the window listening at `path` to come forward; true once it answered.
bool askWindowForward(const std::string& path) {
    sockaddr_un address{};
    if (!fillAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        writeAll(fd, std::string(kActivateRequest) + ' ' + activationToken() + '\n')) {
        char answer[8] = {};
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(std::chrono::milliseconds(kAnswerWait).count())) == 1)
            answered = ::recv(fd, answer, sizeof answer - 1, 0) > 0 && std::strcmp(answer, kAnswer) == 0;
    }
    ::close(fd);
    return answered;
}

} // namespace

SingleWindow::SingleWindow() = default;

SingleWindow::~SingleWindow() {
    delete listening_;
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socket_.c_str()); // still under the lock: no later launch has bound it meanwhile
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

std::string SingleWindow::socketPath(const std::string& runtimeFolder, const std::string& configFolder) {
    if (!isPrivateFolder(runtimeFolder))
        return {};
    std::error_code error;
    std::filesystem::path config = std::filesystem::absolute(configFolder, error).lexically_normal();
    if (!config.has_filename() && config.has_parent_path())
        config = config.parent_path(); // "tarvo/" is "tarvo"
    char key[17];
    std::snprintf(key, sizeof key, "%016llx",
                  static_cast<unsigned long long>(fnv1a(config.string()))); // one window per set of stores
    std::string path = runtimeFolder + "/tarvo-" + key + ".window";
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

SingleWindow::Claim SingleWindow::claim() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    socket_ = socketPath(runtime ? runtime : "", PreferenceStore::configDirectory().string());
    if (socket_.empty())
        return Claim::Unchecked;
    const std::string lockPath = socket_ + ".lock";
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0)
        return Claim::Unchecked;
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        // The holder listens from its first moments; it may be just starting, so ask a few times.
        const auto until = std::chrono::steady_clock::now() + kAnswerWait;
        do {
            if (askWindowForward(socket_))
                return Claim::Forwarded;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < until);
        return Claim::NoAnswer;
    }
    // A socket left by a launch that ended without removing it belongs to nobody now.
    ::unlink(socket_.c_str());
    sockaddr_un address{};
    fillAddress(socket_, address);
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ >= 0 && (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                           ::listen(listenFd_, 8) != 0)) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    return Claim::First;
}

void SingleWindow::serve(QWidget* window) {
    window_ = window;
    if (listenFd_ < 0 || listening_)
        return;
    listening_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read);
    connect(listening_, &QSocketNotifier::activated, this, [this] { acceptConnections(); });
}

void SingleWindow::acceptConnections() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        // Only this user's own launches (the folder is private already; the peer is checked too).
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        auto received = std::make_shared<std::string>();
        connect(notifier, &QSocketNotifier::activated, this,
                [this, fd, notifier, received] { readRequest(fd, notifier, received); });
    }
}

void SingleWindow::readRequest(int fd, QSocketNotifier* notifier, const std::shared_ptr<std::string>& received) {
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n > 0)
        received->append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = received->find('\n');
    if (n > 0 && end == std::string::npos && received->size() <= kMaximumRequest)
        return; // the rest of the line is on its way
    notifier->setEnabled(false);
    notifier->deleteLater();
    if (end != std::string::npos) {
        const std::string line = received->substr(0, end);
        const std::string request = line.substr(0, line.find(' '));
        if (request == kActivateRequest) {
            const std::size_t space = line.find(' ');
            bringForward(space == std::string::npos ? QString()
                                                    : QString::fromStdString(line.substr(space + 1)).trimmed());
            writeAll(fd, kAnswer);
        }
    }
    ::close(fd);
}

void SingleWindow::bringForward(const QString& activationToken) {
    if (!window_)
        return;
    // The desktop's token of the later launch lets this window take the focus where the desktop
    // asks for one (Wayland reads it when the window asks to be activated).
    if (!activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_->show();
    window_->raise();
    window_->activateWindow();
    qCInfo(lcWindowInstance) << "another launch brought the window forward";
}

} // namespace tarvo
