#include "platform/notifications/UserNotificationCenter.h"

#include "platform/notifications/NotificationPresenter.h"
#include "platform/notifications/NotificationStore.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/FileUtilities.h"
#include "platform/system/MainThread.h"
#include "platform/system/SerialQueue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>

namespace tarvo {

namespace {

// Requests overdue by more than this when found (the machine was off or asleep) are dropped
// instead of shown late.
constexpr double kStaleAfterSeconds = 3600.0;
// The longest wait between two looks at the store (another process may have added requests).
constexpr int kPollMilliseconds = 1000;
// How long a request being shown stays claimed by this program before another may take it (a
// program that died while showing it).
constexpr double kLeaseSeconds = 60.0;
// After a reminder could not be shown, how long this program leaves due requests to others (the
// application's window) before it tries again.
constexpr double kRetryAfterFailureSeconds = 30.0;

constexpr const char* kPromptTitle = "\u201CTarvo\u201D Would Like to Send You Notifications";
constexpr const char* kPromptMessage =
    "Notifications may include alerts and sounds. These can be configured in Settings.";

std::mutex& currentMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<UserNotificationCenter>& currentSlot() {
    static std::shared_ptr<UserNotificationCenter> slot;
    return slot;
}

} // namespace

struct UserNotificationCenter::Impl {
    std::unique_ptr<NotificationStore> store;
    std::string openError;
    std::shared_ptr<NotificationPresenter> presenter;
    std::function<Instant()> clock;
    std::atomic<UserNotificationCenterDelegate*> delegate{nullptr};
    std::mutex activeMutex;
    std::function<bool()> isActive;
    // GUI thread: the delivery timer, and which start it belongs to (a look in flight from an
    // earlier start does not restart it).
    QPointer<QTimer> timer;
    int deliveryGeneration = 0;
    // Worker thread: no claims before this instant (a reminder could not be shown).
    std::optional<Instant> pausedUntil;
    // Requests handed to the presenter that it has not yet reported shown or not (an alert waiting
    // behind another one): their leases are renewed at every look, and given back when the centre
    // goes or the application quits, so another start shows them.
    std::mutex flightMutex;
    std::set<std::string> inFlight;
    std::vector<std::string> takeInFlight() {
        std::lock_guard lock(flightMutex);
        std::vector<std::string> ids(inFlight.begin(), inFlight.end());
        inFlight.clear();
        return ids;
    }
    // Gives back what was not shown yet and waits until the store has it.
    void releaseInFlight() {
        const std::vector<std::string> ids = takeInFlight();
        if (ids.empty() || !store) return;
        queue->async([this, ids] {
            for (const std::string& id : ids) store->releaseLease(id);
        });
        queue->sync([] {}); // everything queued before has run
    }
    // Last: its thread stops (finishing queued work) before the rest goes.
    std::unique_ptr<SerialQueue> queue = std::make_unique<SerialQueue>("tarvo.notify");

    Instant now() const { return clock ? clock() : Instant::now(); }
    bool applicationIsActive() {
        std::lock_guard lock(activeMutex);
        if (isActive) return isActive();
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    }
    // What one look at the store found (worker thread) for the GUI thread to show.
    struct Look {
        std::vector<NotificationRequest> leased;
        Instant at;
        int claimed = 0;  // leased, or fallen due unseen without permission
        int waitMilliseconds = kPollMilliseconds;
    };
    Look look();
    int waitBeforeNextLook() const;
    void present(const std::shared_ptr<Impl>& self, const Look& found);
    void lookFromTimer(const std::shared_ptr<Impl>& self);
    bool start(const std::shared_ptr<Impl>& self);
};

std::filesystem::path UserNotificationCenter::notificationsDirectory() {
    return applicationDataDirectory();
}

std::filesystem::path UserNotificationCenter::storeFile(const std::filesystem::path& directory) {
    return directory / "notifications.sqlite";
}

UserNotificationCenter& UserNotificationCenter::current() {
    std::shared_ptr<UserNotificationCenter> center;
    {
        std::lock_guard lock(currentMutex());
        if (!currentSlot()) currentSlot() = std::make_shared<UserNotificationCenter>(notificationsDirectory());
        center = currentSlot();
    }
    if (QCoreApplication::instance()) center->startDelivering();
    return *center;
}

void UserNotificationCenter::setCurrent(std::shared_ptr<UserNotificationCenter> center) {
    std::lock_guard lock(currentMutex());
    currentSlot() = std::move(center);
}

UserNotificationCenter::UserNotificationCenter(std::filesystem::path directory,
                                               std::shared_ptr<NotificationPresenter> presenter,
                                               std::function<Instant()> clock)
    : impl_(std::make_shared<Impl>()) {
    impl_->store = NotificationStore::open(storeFile(directory), &impl_->openError);
    // Said on stderr and once on screen: reminders the user set up are gone or cannot fire.
    Alert alert;
    if (!impl_->store) {
        qWarning().noquote() << "Notification store unavailable:" << QString::fromStdString(impl_->openError);
        alert.title = "Reminders Unavailable";
        alert.message = "The reminders database could not be opened (" + impl_->openError + "). No reminder can be "
                        "kept or shown until it can.";
    } else if (!impl_->store->notice().empty()) {
        qWarning().noquote() << QString::fromStdString(impl_->store->notice());
        alert.title = "Reminders Reset";
        alert.message = impl_->store->notice() + " Switch on the reminders you want again.";
    }
    if (alert.title) {
        alert.addAction("Okay", AlertActionStyle::Cancel);
        AlertPresenter::presentOnce("reminders database: " + storeFile(directory).string(), std::move(alert));
    }
    impl_->presenter = presenter ? std::move(presenter) : std::make_shared<DesktopNotificationPresenter>();
    impl_->clock = std::move(clock);
}

UserNotificationCenter::~UserNotificationCenter() {
    impl_->releaseInFlight();
    impl_->queue->sync([] {}); // everything queued before has run
    if (impl_->timer) impl_->timer->deleteLater();
    impl_->timer = nullptr;
}

bool UserNotificationCenter::isOpen() const { return impl_->store != nullptr; }
std::string UserNotificationCenter::openError() const { return impl_->openError; }

void UserNotificationCenter::addNotificationRequest(NotificationRequest request, ErrorCompletion completion) {
    auto impl = impl_;
    impl->queue->async([impl, request = std::move(request), completion = std::move(completion)] {
        std::optional<std::string> error;
        std::string message;
        if (!impl->store) error = impl->openError;
        else if (!impl->store->addRequest(request, impl->now(), &message)) error = message;
        if (completion) completion(error);
    });
}

void UserNotificationCenter::replacePendingNotificationRequests(std::vector<NotificationRequest> requests,
                                                                ErrorCompletion completion) {
    auto impl = impl_;
    impl->queue->async([impl, requests = std::move(requests), completion = std::move(completion)] {
        std::optional<std::string> error;
        std::string message;
        if (!impl->store) error = impl->openError;
        else if (!impl->store->replaceAllPending(requests, impl->now(), &message)) error = message;
        if (completion) completion(error);
    });
}

void UserNotificationCenter::removeAllPendingNotificationRequests() {
    auto impl = impl_;
    impl->queue->async([impl] {
        if (impl->store) impl->store->removeAllPending();
    });
}

void UserNotificationCenter::removePendingNotificationRequestsWithIdentifiers(std::vector<std::string> identifiers) {
    auto impl = impl_;
    impl->queue->async([impl, identifiers = std::move(identifiers)] {
        if (impl->store) impl->store->removePending(identifiers);
    });
}

void UserNotificationCenter::getPendingNotificationRequests(
    std::function<void(std::vector<NotificationRequest>)> completion) {
    auto impl = impl_;
    impl->queue->async([impl, completion = std::move(completion)] {
        completion(impl->store ? impl->store->pendingRequests() : std::vector<NotificationRequest>{});
    });
}

void UserNotificationCenter::getDeliveredNotifications(
    std::function<void(std::vector<DeliveredNotification>)> completion) {
    auto impl = impl_;
    impl->queue->async([impl, completion = std::move(completion)] {
        completion(impl->store ? impl->store->deliveredNotifications() : std::vector<DeliveredNotification>{});
    });
}

void UserNotificationCenter::removeDeliveredNotificationsWithIdentifiers(std::vector<std::string> identifiers) {
    auto impl = impl_;
    impl->queue->async([impl, identifiers = std::move(identifiers)] {
        if (impl->store) impl->store->removeDelivered(identifiers);
    });
}

void UserNotificationCenter::getNotificationSettings(std::function<void(NotificationAuthorizationStatus)> completion) {
    auto impl = impl_;
    impl->queue->async([impl, completion = std::move(completion)] {
        completion(impl->store ? impl->store->authorizationStatus() : NotificationAuthorizationStatus::Denied);
    });
}

void UserNotificationCenter::requestAuthorizationWithOptions(
    int options, std::function<void(bool granted, const std::optional<std::string>& error)> completion) {
    (void)options; // alerts and sounds are granted or refused together on this desktop
    auto impl = impl_;
    impl->queue->async([impl, completion = std::move(completion)] {
        if (!impl->store) {
            if (completion) completion(false, impl->openError);
            return;
        }
        const NotificationAuthorizationStatus status = impl->store->authorizationStatus();
        if (status != NotificationAuthorizationStatus::NotDetermined) {
            if (completion) completion(status == NotificationAuthorizationStatus::Authorized, std::nullopt);
            return;
        }
        // The user decides on the GUI thread; the answer is stored and reported on the worker.
        auto decide = [impl, completion](bool granted) {
            impl->queue->async([impl, completion, granted] {
                impl->store->setAuthorizationStatus(granted ? NotificationAuthorizationStatus::Authorized
                                                            : NotificationAuthorizationStatus::Denied);
                if (completion) completion(granted, std::nullopt);
            });
        };
        runOnMainThread([decide] {
            Alert prompt;
            prompt.title = kPromptTitle;
            prompt.message = kPromptMessage;
            prompt.addAction("Don\u2019t Allow", AlertActionStyle::Cancel, [decide] { decide(false); });
            prompt.addAction("Allow", AlertActionStyle::Default, [decide] { decide(true); });
            prompt.preferredActionIndex = 1;
            AlertPresenter::shared().present(std::move(prompt));
        });
    });
}

void UserNotificationCenter::setAuthorizationStatus(NotificationAuthorizationStatus status) {
    auto impl = impl_;
    impl->queue->async([impl, status] {
        if (impl->store) impl->store->setAuthorizationStatus(status);
    });
}

void UserNotificationCenter::setDelegate(UserNotificationCenterDelegate* delegate) { impl_->delegate = delegate; }
UserNotificationCenterDelegate* UserNotificationCenter::delegate() const { return impl_->delegate; }

void UserNotificationCenter::setApplicationIsActiveProvider(std::function<bool()> provider) {
    std::lock_guard lock(impl_->activeMutex);
    impl_->isActive = std::move(provider);
}

int UserNotificationCenter::Impl::waitBeforeNextLook() const {
    if (!store) return kPollMilliseconds;
    const std::optional<Instant> next = store->nextFireDate();
    if (!next) return kPollMilliseconds;
    const double ms = (*next - now()) * 1000.0;
    return static_cast<int>(std::clamp(ms, 0.0, double(kPollMilliseconds)));
}

UserNotificationCenter::Impl::Look UserNotificationCenter::Impl::look() {
    Look found;
    found.at = now();
    if (!store) return found;
    std::vector<std::string> waiting;
    {
        std::lock_guard lock(flightMutex);
        waiting.assign(inFlight.begin(), inFlight.end());
    }
    for (const std::string& id : waiting) store->extendLease(id, found.at + kLeaseSeconds);
    const std::optional<Instant> next = store->nextFireDate();
    if (next && *next <= found.at) {
        if (store->authorizationStatus() != NotificationAuthorizationStatus::Authorized) {
            // Without the user's permission a reminder falls due unseen.
            found.claimed = static_cast<int>(store->claimDueRequests(found.at, kStaleAfterSeconds).size());
        } else if ((!pausedUntil || *pausedUntil <= found.at) && presenter->canShow()) {
            // Claimed for the time it takes to show them; delivered only once they were shown.
            found.leased = store->leaseDueRequests(found.at, kStaleAfterSeconds, kLeaseSeconds);
            found.claimed = static_cast<int>(found.leased.size());
        }
    }
    found.waitMilliseconds = waitBeforeNextLook();
    if (pausedUntil && *pausedUntil > found.at) found.waitMilliseconds = kPollMilliseconds;
    // Leases of waiting requests are renewed well before they run out.
    if (!waiting.empty())
        found.waitMilliseconds = std::min(found.waitMilliseconds, static_cast<int>(kLeaseSeconds * 1000 / 4));
    return found;
}

void UserNotificationCenter::Impl::present(const std::shared_ptr<Impl>& self, const Look& found) {
    std::weak_ptr<Impl> weak = self;
    for (const NotificationRequest& request : found.leased) {
        const DeliveredNotification delivered{request, found.at};
        int options = NotificationPresentationOptionAlert | NotificationPresentationOptionSound;
        if (UserNotificationCenterDelegate* d = delegate.load(); d && applicationIsActive())
            options = d->willPresentNotification(delivered);
        // The outcome is written on the worker: marked delivered once shown, else given back for
        // the application (or a later look) to show.
        {
            std::lock_guard lock(flightMutex);
            inFlight.insert(request.identifier);
        }
        auto settle = [weak, identifier = request.identifier, at = found.at](bool shown) {
            auto impl = weak.lock();
            if (!impl) return; // given back when the centre went, or the lease runs out
            {
                std::lock_guard lock(impl->flightMutex);
                if (impl->inFlight.erase(identifier) == 0) return; // given back already
            }
            impl->queue->async([impl, identifier, at, shown] {
                if (shown) {
                    impl->store->markDelivered(identifier, at);
                    return;
                }
                impl->store->releaseLease(identifier);
                impl->pausedUntil = impl->now() + kRetryAfterFailureSeconds;
            });
        };
        if (options & NotificationPresentationOptionAlert)
            presenter->present(delivered, (options & NotificationPresentationOptionSound) != 0, settle);
        else
            settle(true); // the application chose to keep it silent
    }
}

void UserNotificationCenter::Impl::lookFromTimer(const std::shared_ptr<Impl>& self) {
    // The store is read and written on the worker, so another program holding its write lock
    // never stalls the GUI thread; the timer starts again once the answer is back.
    std::weak_ptr<Impl> weak = self;
    const int generation = deliveryGeneration;
    queue->async([weak, generation] {
        auto impl = weak.lock();
        if (!impl) return;
        Look found = impl->look();
        runOnMainThread([weak, generation, found = std::move(found)] {
            auto impl = weak.lock();
            if (!impl) return;
            impl->present(impl, found);
            if (impl->timer && impl->deliveryGeneration == generation) impl->timer->start(found.waitMilliseconds);
        });
    });
}

bool UserNotificationCenter::Impl::start(const std::shared_ptr<Impl>& self) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !store) return false;
    if (!isMainThread()) {
        runOnMainThread([weak = std::weak_ptr<Impl>(self)] {
            if (auto impl = weak.lock()) impl->start(impl);
        });
        return true;
    }
    if (timer) return true;
    // A child of the application object, so it never outlives the event loop it runs on.
    auto* made = new QTimer(app);
    made->setSingleShot(true);
    timer = made;
    ++deliveryGeneration;
    std::weak_ptr<Impl> weak = self;
    QObject::connect(made, &QTimer::timeout, made, [weak] {
        if (auto impl = weak.lock()) impl->lookFromTimer(impl);
    });
    // Alerts still waiting in the window when the application quits are shown at the next start.
    QObject::connect(app, &QCoreApplication::aboutToQuit, made, [weak] {
        if (auto impl = weak.lock()) impl->releaseInFlight();
    });
    made->start(0);
    return true;
}

bool UserNotificationCenter::startDelivering() { return impl_->start(impl_); }

void UserNotificationCenter::stopDelivering() {
    if (impl_->timer) {
        impl_->timer->stop();
        impl_->timer->deleteLater();
    }
    impl_->timer = nullptr;
}

int UserNotificationCenter::deliverDueNotifications() {
    std::promise<Impl::Look> answer;
    auto found = answer.get_future();
    auto impl = impl_;
    impl->queue->async([impl, &answer] { answer.set_value(impl->look()); });
    const Impl::Look look = found.get();
    impl->present(impl, look);
    return look.claimed;
}

void UserNotificationCenter::waitUntilIdle() { impl_->queue->sync([] {}); }

} // namespace tarvo
