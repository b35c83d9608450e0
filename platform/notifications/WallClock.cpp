#include "platform/notifications/WallClock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace tarvo {

namespace {

// How far ahead the timer is set when there is nothing to wake for: it still wakes on a set.
constexpr double kFarAheadSeconds = 365.0 * 86400.0;

class SystemWallClock : public WallClock {
public:
    ~SystemWallClock() override {
        if (!notifier_) {
            if (fd_ >= 0)
                ::close(fd_);
            return;
        }
        // The notifier goes on its own thread, and the timer with it.
        QObject::disconnect(notifier_, &QSocketNotifier::activated, nullptr, nullptr);
        QObject::connect(notifier_, &QObject::destroyed, [fd = fd_] { ::close(fd); });
        notifier_->deleteLater();
    }

    Instant now() const override { return Instant::now(); }

    void wakeAt(std::optional<Instant> at, std::function<void()> wake) override {
        wake_ = std::move(wake);
        if (!prepare())
            return;
        const double seconds = (at ? *at : Instant::now() + kFarAheadSeconds).secondsSince1970();
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(std::floor(seconds));
        spec.it_value.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
        if (spec.it_value.tv_sec <= 0 && spec.it_value.tv_nsec <= 0)
            spec.it_value.tv_nsec = 1; // zero would disarm it
        if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0)
            qWarning().noquote() << "Cannot set the reminders' wall-clock timer:" << qt_error_string(errno);
    }

private:
    bool prepare() {
        if (fd_ >= 0)
            return true;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return false;
        fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0) {
            qWarning().noquote() << "No wall-clock timer for reminders:" << qt_error_string(errno);
            return false;
        }
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, app);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] {
            // Expired (a count) or cancelled because the clock was set (ECANCELED): a wake either way.
            std::uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
            if (auto wake = std::exchange(wake_, nullptr))
                wake();
        });
        return true;
    }

    int fd_ = -1;
    QPointer<QSocketNotifier> notifier_;
    std::function<void()> wake_;
};

} // namespace

std::shared_ptr<WallClock> WallClock::system() { return std::make_shared<SystemWallClock>(); }

} // namespace tarvo
