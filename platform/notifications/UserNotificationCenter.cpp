#include "platform/notifications/UserNotificationCenter.h"

#include "platform/notifications/NotificationPresenter.h"
#include "platform/notifications/NotificationStore.h"
#include "platform/notifications/WallClock.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/FileUtilities.h"
#include "platform/system/MainThread.h"
#include "platform/system/SerialQueue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdlib>
#include <future>
#include <limits>
#include <mutex>
#include <map>
#include <set>

#include <sys/stat.h>

namespace tarvo {

namespace {

// Requests found overdue (the machine was off or asleep) are shown, never dropped: one whose event
// has passed says so ("Sunset was at ..."), and of several of one kind only the latest is told.
constexpr double kNeverStale = std::numeric_limits<double>::infinity();
// The wait before another look while a due request could not be claimed this time (another
// program holds the store's write lock, or it is leased to someone showing it).
constexpr int kRetryMilliseconds = 1000;
// The longest sleep until the next fire date by the monotonic clock (which stands still while the
// machine sleeps); the wall clock wakes delivery at the fire date and whenever it is set.
constexpr int kLongestSleepMilliseconds = 10 * 60 * 1000;
// Changes of the store's files seen within this time are looked at together (one write touches the
// journal several times).
constexpr int kChangeSettleMilliseconds = 50;
// How long a request being shown stays claimed by this program before another may take it (a
// program that died while showing it).
constexpr double kLeaseSeconds = 60.0;
// After a reminder could not be shown, how long this program leaves due requests to others (the
// application's window) before it tries again.
constexpr double kRetryAfterFailureSeconds = 30.0;

constexpr const char* kPromptTitle = "\u201CTarvo\u201D Would Like to Send You Notifications";
constexpr const char* kPromptMessage =
    "Notifications may include alerts and sounds. You can turn them off in Tarvo's own Settings page (menu, "
    "Settings, Allow Reminders).";

// A clock that only tells the time (tests): delivery wakes by its timer alone.
class FunctionClock : public WallClock {
public:
    explicit FunctionClock(std::function<Instant()> clock) : clock_(std::move(clock)) {}
    Instant now() const override { return clock_(); }
    void wakeAt(std::optional<Instant>, std::function<void()>) override {}

private:
    std::function<Instant()> clock_;
};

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
    std::filesystem::path file;
    // Opened on the worker once the file exists or something is written: a user who never set a
    // reminder gets no database. Worker thread after the constructor.
    std::unique_ptr<NotificationStore> store;
    mutable std::mutex openMutex;
    std::string openError;
    bool openFailed = false;
    std::shared_ptr<NotificationPresenter> presenter;
    std::shared_ptr<WallClock> clock;
    std::atomic<UserNotificationCenterDelegate*> delegate{nullptr};
    std::mutex activeMutex;
    std::function<bool()> isActive;
    // GUI thread: the delivery timer, and which start it belongs to (a look in flight from an
    // earlier start does not restart it).
    QPointer<QTimer> timer;
    int deliveryGeneration = 0;
    // GUI thread: wakes the delivery on a change of the store's files (another program added or
    // removed a request), so nothing is polled between fire dates.
    QPointer<QFileSystemWatcher> watcher;
    std::map<QString, std::uint64_t> watchedInodes; // of the paths watched, when watched
    std::atomic<int> looks{0};
    std::function<void()> afterLook; // GUI thread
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
        if (ids.empty())
            return;
        queue->async([this, ids] {
            if (NotificationStore* open = reading())
                for (const std::string& id : ids)
                    open->releaseLease(id);
        });
        queue->sync([] {}); // everything queued before has run
    }
    // Last: its thread stops (finishing queued work) before the rest goes.
    std::unique_ptr<SerialQueue> queue = std::make_unique<SerialQueue>("tarvo.notify");

    Instant now() const { return clock->now(); }
    bool applicationIsActive() {
        std::lock_guard lock(activeMutex);
        if (isActive)
            return isActive();
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    }
    // What one look at the store found (worker thread) for the GUI thread to show.
    struct Look {
        std::vector<NotificationRequest> leased;
        Instant at;
        int claimed = 0; // leased, or fallen due unseen without permission
        int waitMilliseconds = kLongestSleepMilliseconds;
        std::optional<Instant> next; // the next fire date after this look
    };
    Look look();
    int waitBeforeNextLook(Instant at) const;
    // Of the leased requests whose event has passed (missed while the machine slept or was off),
    // keeps the latest of each kind, told in the past tense; the others of that kind are marked
    // delivered with it, unshown.
    static void tellMissedOnce(NotificationStore& store, Look& found);
    // Worker thread: the store when its file exists (reading() answers nullptr before), or opened
    // (made) for a write; nullptr when it cannot be opened (openError says why).
    NotificationStore* reading();
    NotificationStore* writing();
    // Closes the store when the file at its path is another one now (or gone), so the next
    // reading() or writing() opens what is there.
    void leaveReplacedStore();
    NotificationStore* opening();
    void failOpening(const std::string& message);
    std::string error() const {
        std::lock_guard lock(openMutex);
        return openError;
    }
    bool failed() const {
        std::lock_guard lock(openMutex);
        return openFailed;
    }
    void watchStore(const std::shared_ptr<Impl>& self);
    void present(const std::shared_ptr<Impl>& self, const Look& found);
    void lookFromTimer(const std::shared_ptr<Impl>& self);
    bool start(const std::shared_ptr<Impl>& self);
};

std::filesystem::path UserNotificationCenter::notificationsDirectory() { return applicationDataDirectory(); }

std::filesystem::path UserNotificationCenter::storeFile(const std::filesystem::path& directory) {
    return directory / "notifications.sqlite";
}

UserNotificationCenter& UserNotificationCenter::current() {
    std::shared_ptr<UserNotificationCenter> center;
    {
        std::lock_guard lock(currentMutex());
        if (!currentSlot())
            currentSlot() = std::make_shared<UserNotificationCenter>(notificationsDirectory());
        center = currentSlot();
    }
    if (QCoreApplication::instance())
        center->startDelivering();
    return *center;
}

void UserNotificationCenter::setCurrent(std::shared_ptr<UserNotificationCenter> center) {
    std::lock_guard lock(currentMutex());
    currentSlot() = std::move(center);
}

UserNotificationCenter::UserNotificationCenter(std::filesystem::path directory,
                                               std::shared_ptr<NotificationPresenter> presenter,
                                               std::function<Instant()> clock)
    : UserNotificationCenter(std::move(directory), std::move(presenter),
                             clock ? std::make_shared<FunctionClock>(std::move(clock)) : WallClock::system()) {}

UserNotificationCenter::UserNotificationCenter(std::filesystem::path directory,
                                               std::shared_ptr<NotificationPresenter> presenter,
                                               std::shared_ptr<WallClock> clock)
    : impl_(std::make_shared<Impl>()) {
    impl_->file = storeFile(directory);
    std::error_code ec;
    if (std::filesystem::exists(impl_->file, ec)) {
        impl_->opening();
    } else {
        // Not made yet, but a folder that can never hold it is said at once.
        std::filesystem::path existing = directory;
        while (!existing.empty() && !std::filesystem::exists(existing, ec) && existing != existing.parent_path())
            existing = existing.parent_path();
        if (!existing.empty() && !std::filesystem::is_directory(existing, ec))
            impl_->failOpening(impl_->file.string() + ": cannot make its folder (" + existing.string() +
                               " is not a folder)");
    }
    impl_->presenter = presenter ? std::move(presenter) : std::make_shared<DesktopNotificationPresenter>();
    impl_->clock = clock ? std::move(clock) : WallClock::system();
}

UserNotificationCenter::~UserNotificationCenter() {
    impl_->releaseInFlight();
    impl_->queue->sync([] {}); // everything queued before has run
    if (impl_->timer)
        impl_->timer->deleteLater();
    impl_->timer = nullptr;
}

bool UserNotificationCenter::isOpen() const { return !impl_->failed(); }
std::string UserNotificationCenter::openError() const { return impl_->error(); }
int UserNotificationCenter::looksAtStore() const { return impl_->looks.load(); }

NotificationStore* UserNotificationCenter::Impl::opening() {
    if (store)
        return store.get();
    std::string message;
    store = NotificationStore::open(file, &message);
    if (!store) {
        failOpening(message);
        return nullptr;
    }
    if (!store->notice().empty()) {
        // Said on stderr and once on screen: the reminders the user set up are gone.
        qWarning().noquote() << QString::fromStdString(store->notice());
        Alert alert;
        alert.title = "Reminders Reset";
        alert.message = store->notice() + " Switch on the reminders you want again.";
        alert.addAction("Okay", AlertActionStyle::Cancel);
        AlertPresenter::presentOnce("reminders database: " + file.string(), std::move(alert));
    }
    return store.get();
}

void UserNotificationCenter::Impl::failOpening(const std::string& message) {
    {
        std::lock_guard lock(openMutex);
        openFailed = true;
        openError = message;
    }
    // Said on stderr and once on screen: no reminder can be kept or fire.
    qWarning().noquote() << "Notification store unavailable:" << QString::fromStdString(message);
    Alert alert;
    alert.title = "Reminders Unavailable";
    alert.message = "The reminders database could not be opened (" + message +
                    "). No reminder can be "
                    "kept or shown until it can.";
    alert.addAction("Okay", AlertActionStyle::Cancel);
    AlertPresenter::presentOnce("reminders database: " + file.string(), std::move(alert));
}

void UserNotificationCenter::Impl::leaveReplacedStore() {
    if (store && !store->isStillOnDisk()) {
        qInfo().noquote() << "The reminders database" << QString::fromStdString(file.string())
                          << "was replaced; reading the new one";
        store.reset();
    }
}

NotificationStore* UserNotificationCenter::Impl::reading() {
    leaveReplacedStore();
    if (store || failed())
        return store.get();
    std::error_code ec;
    return std::filesystem::exists(file, ec) ? opening() : nullptr;
}

NotificationStore* UserNotificationCenter::Impl::writing() {
    leaveReplacedStore();
    if (store || failed())
        return store.get();
    return opening();
}

void UserNotificationCenter::addNotificationRequest(NotificationRequest request, ErrorCompletion completion) {
    auto impl = impl_;
    impl->queue->async([impl, request = std::move(request), completion = std::move(completion)] {
        std::optional<std::string> error;
        std::string message;
        if (NotificationStore* store = impl->writing(); !store)
            error = impl->error();
        else if (!store->addRequest(request, impl->now(), &message))
            error = message;
        if (completion)
            completion(error);
    });
}

void UserNotificationCenter::replacePendingNotificationRequests(std::vector<NotificationRequest> requests,
                                                                ErrorCompletion completion) {
    auto impl = impl_;
    impl->queue->async([impl, requests = std::move(requests), completion = std::move(completion)] {
        std::optional<std::string> error;
        std::string message;
        // Nothing replacing nothing leaves no database behind.
        NotificationStore* store = requests.empty() ? impl->reading() : impl->writing();
        if (!store && impl->failed())
            error = impl->error();
        else if (store && !store->replaceAllPending(requests, impl->now(), &message))
            error = message;
        if (completion)
            completion(error);
    });
}

void UserNotificationCenter::removeAllPendingNotificationRequests() {
    auto impl = impl_;
    impl->queue->async([impl] {
        if (NotificationStore* store = impl->reading())
            store->removeAllPending();
    });
}

void UserNotificationCenter::removePendingNotificationRequestsWithIdentifiers(std::vector<std::string> identifiers) {
    auto impl = impl_;
    impl->queue->async([impl, identifiers = std::move(identifiers)] {
        if (NotificationStore* store = impl->reading())
            store->removePending(identifiers);
    });
}

void UserNotificationCenter::getPendingNotificationRequests(
    std::function<void(std::vector<NotificationRequest>)> completion) {
    auto impl = impl_;
    impl->queue->async([impl, completion = std::move(completion)] {
        NotificationStore* store = impl->reading();
        completion(store ? store->pendingRequests() : std::vector<NotificationRequest>{});
    });
}

void UserNotificationCenter::getDeliveredNotifications(
    std::function<void(std::vector<DeliveredNotification>)> completion) {
    auto impl = impl_;
    impl->queue->async([impl, completion = std::move(completion)] {
        NotificationStore* store = impl->reading();
        completion(store ? store->deliveredNotifications() : std::vector<DeliveredNotification>{});
    });
}

void UserNotificationCenter::removeDeliveredNotificationsWithIdentifiers(std::vector<std::string> identifiers) {
    auto impl = impl_;
    impl->queue->async([impl, identifiers = std::move(identifiers)] {
        if (NotificationStore* store = impl->reading())
            store->removeDelivered(identifiers);
    });
}

void UserNotificationCenter::getNotificationSettings(std::function<void(NotificationAuthorizationStatus)> completion) {
    auto impl = impl_;
    impl->queue->async([impl, completion = std::move(completion)] {
        NotificationStore* store = impl->reading();
        completion(store            ? store->authorizationStatus()
                   : impl->failed() ? NotificationAuthorizationStatus::Denied
                                    : NotificationAuthorizationStatus::NotDetermined);
    });
}

void UserNotificationCenter::requestAuthorizationWithOptions(
    int options, std::function<void(bool granted, const std::optional<std::string>& error)> completion) {
    (void)options; // alerts and sounds are granted or refused together on this desktop
    auto impl = impl_;
    impl->queue->async([impl, completion = std::move(completion)] {
        NotificationStore* store = impl->writing();
        if (!store) {
            if (completion)
                completion(false, impl->error());
            return;
        }
        const NotificationAuthorizationStatus status = store->authorizationStatus();
        if (status != NotificationAuthorizationStatus::NotDetermined) {
            if (completion)
                completion(status == NotificationAuthorizationStatus::Authorized, std::nullopt);
            return;
        }
        // The user decides on the GUI thread; the answer is stored and reported on the worker.
        auto decide = [impl, completion](bool granted) {
            impl->queue->async([impl, completion, granted] {
                if (NotificationStore* store = impl->writing())
                    store->setAuthorizationStatus(granted ? NotificationAuthorizationStatus::Authorized
                                                          : NotificationAuthorizationStatus::Denied);
                if (completion)
                    completion(granted, std::nullopt);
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
        if (NotificationStore* store = impl->writing())
            store->setAuthorizationStatus(status);
    });
}

void UserNotificationCenter::setDelegate(UserNotificationCenterDelegate* delegate) { impl_->delegate = delegate; }
UserNotificationCenterDelegate* UserNotificationCenter::delegate() const { return impl_->delegate; }

void UserNotificationCenter::setApplicationIsActiveProvider(std::function<bool()> provider) {
    std::lock_guard lock(impl_->activeMutex);
    impl_->isActive = std::move(provider);
}

int UserNotificationCenter::Impl::waitBeforeNextLook(Instant at) const {
    if (!store)
        return kLongestSleepMilliseconds;
    const std::optional<Instant> next = store->nextFireDate();
    if (!next)
        return kLongestSleepMilliseconds;
    // One due now was not claimed (the write lock was held, or it waits for a program to show it).
    if (*next <= at)
        return kRetryMilliseconds;
    const double ms = std::ceil((*next - at) * 1000.0);
    return static_cast<int>(std::min(ms, double(kLongestSleepMilliseconds)));
}

UserNotificationCenter::Impl::Look UserNotificationCenter::Impl::look() {
    ++looks;
    Look found;
    found.at = now();
    NotificationStore* store = reading();
    if (!store)
        return found;
    std::vector<std::string> waiting;
    {
        std::lock_guard lock(flightMutex);
        waiting.assign(inFlight.begin(), inFlight.end());
    }
    for (const std::string& id : waiting)
        store->extendLease(id, found.at + kLeaseSeconds);
    const std::optional<Instant> next = store->nextFireDate();
    if (next && *next <= found.at) {
        if (store->authorizationStatus() != NotificationAuthorizationStatus::Authorized) {
            // Without the user's permission a reminder falls due unseen.
            found.claimed = static_cast<int>(store->claimDueRequests(found.at, kNeverStale).size());
        } else if ((!pausedUntil || *pausedUntil <= found.at) && presenter->canShow()) {
            // Claimed for the time it takes to show them; delivered only once they were shown.
            found.leased = store->leaseDueRequests(found.at, kNeverStale, kLeaseSeconds);
            found.claimed = static_cast<int>(found.leased.size());
            tellMissedOnce(*store, found);
        }
    }
    found.next = store->nextFireDate();
    found.waitMilliseconds = waitBeforeNextLook(found.at);
    if (pausedUntil && *pausedUntil > found.at && next && *next <= found.at)
        found.waitMilliseconds = static_cast<int>(std::ceil((*pausedUntil - found.at) * 1000.0));
    // Leases of waiting requests are renewed well before they run out.
    if (!waiting.empty())
        found.waitMilliseconds = std::min(found.waitMilliseconds, static_cast<int>(kLeaseSeconds * 1000 / 4));
    return found;
}

void UserNotificationCenter::Impl::tellMissedOnce(NotificationStore& store, Look& found) {
    std::map<std::string, const NotificationRequest*> latestMissed; // by kind
    auto missed = [&](const NotificationRequest& r) { return &r.content.bodyAt(found.at) != &r.content.body; };
    auto kindOf = [](const NotificationRequest& r) {
        return r.content.threadIdentifier.empty() ? "\n" + r.identifier : r.content.threadIdentifier;
    };
    for (const NotificationRequest& r : found.leased) // by fire date
        if (missed(r))
            latestMissed[kindOf(r)] = &r;
    std::vector<NotificationRequest> told;
    for (const NotificationRequest& r : found.leased) {
        if (!missed(r)) {
            told.push_back(r);
        } else if (latestMissed[kindOf(r)] == &r) {
            told.push_back(r);
            told.back().content.body = r.content.pastBody;
        } else {
            store.markDelivered(r.identifier, found.at);
        }
    }
    found.leased = std::move(told);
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
            if (!impl)
                return; // given back when the centre went, or the lease runs out
            {
                std::lock_guard lock(impl->flightMutex);
                if (impl->inFlight.erase(identifier) == 0)
                    return; // given back already
            }
            impl->queue->async([impl, identifier, at, shown] {
                NotificationStore* store = impl->reading();
                if (store && shown) {
                    store->markDelivered(identifier, at);
                    return;
                }
                if (store)
                    store->releaseLease(identifier);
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
        if (!impl)
            return;
        Look found = impl->look();
        runOnMainThread([weak, generation, found = std::move(found)] {
            auto impl = weak.lock();
            if (!impl)
                return;
            impl->present(impl, found);
            if (!impl->timer || impl->deliveryGeneration != generation)
                return;
            if (impl->afterLook)
                impl->afterLook();
            impl->watchStore(impl);
            impl->timer->start(found.waitMilliseconds);
            // The wall clock wakes it at the fire date too, and at once when it is set (a resume
            // from suspend, time sync): the timer's clock stands still while the machine sleeps.
            impl->clock->wakeAt(found.next, [weak] {
                if (auto impl = weak.lock(); impl && impl->timer)
                    impl->timer->start(0);
            });
        });
    });
}

void UserNotificationCenter::Impl::watchStore(const std::shared_ptr<Impl>& self) {
    if (!watcher) {
        auto* made = new QFileSystemWatcher(timer);
        watcher = made;
        std::weak_ptr<Impl> weak = self;
        auto changed = [weak] {
            auto impl = weak.lock();
            if (!impl || !impl->timer)
                return;
            if (!impl->timer->isActive() || impl->timer->remainingTime() > kChangeSettleMilliseconds)
                impl->timer->start(kChangeSettleMilliseconds);
        };
        QObject::connect(made, &QFileSystemWatcher::fileChanged, made, changed);
        QObject::connect(made, &QFileSystemWatcher::directoryChanged, made, changed);
    }
    // The store's folder (or, before it is made, the nearest folder that exists) tells of the files
    // coming and going; the files themselves of writes. Made again after every look, as SQLite
    // removes the journal when the last connection closes, and a file replaced underneath is
    // watched anew (a watch follows the file it was put on, not its name). When the store is a
    // link, SQLite keeps the journal beside the file it points to.
    std::error_code ec;
    std::filesystem::path folder = file.parent_path();
    while (!folder.empty() && !std::filesystem::is_directory(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
    auto journalOf = [](std::filesystem::path path) { return path += "-wal"; };
    std::vector<std::filesystem::path> candidates{folder, file, journalOf(file)};
    if (const std::filesystem::path target = std::filesystem::canonical(file, ec); !ec && target != file)
        candidates.insert(candidates.end(), {target.parent_path(), journalOf(target)});
    std::map<QString, std::uint64_t> wanted;
    for (const std::filesystem::path& path : candidates) {
        struct stat info {};
        if (!path.empty() && ::stat(path.c_str(), &info) == 0)
            wanted.emplace(QString::fromStdString(path.string()), std::uint64_t(info.st_ino));
    }
    QStringList stale;
    for (const QString& path : watcher->files() + watcher->directories()) {
        const auto it = wanted.find(path);
        if (it == wanted.end() || watchedInodes[path] != it->second)
            stale << path;
    }
    if (!stale.isEmpty())
        watcher->removePaths(stale);
    const QStringList watching = watcher->files() + watcher->directories();
    QStringList missing;
    for (const auto& [path, inode] : wanted) {
        watchedInodes[path] = inode;
        if (!watching.contains(path))
            missing << path;
    }
    if (!missing.isEmpty())
        watcher->addPaths(missing);
}

bool UserNotificationCenter::Impl::start(const std::shared_ptr<Impl>& self) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || failed())
        return false;
    if (!isMainThread()) {
        runOnMainThread([weak = std::weak_ptr<Impl>(self)] {
            if (auto impl = weak.lock())
                impl->start(impl);
        });
        return true;
    }
    if (timer)
        return true;
    // A child of the application object, so it never outlives the event loop it runs on.
    auto* made = new QTimer(app);
    made->setSingleShot(true);
    timer = made;
    ++deliveryGeneration;
    std::weak_ptr<Impl> weak = self;
    QObject::connect(made, &QTimer::timeout, made, [weak] {
        if (auto impl = weak.lock())
            impl->lookFromTimer(impl);
    });
    // Alerts still waiting in the window when the application quits are shown at the next start.
    QObject::connect(app, &QCoreApplication::aboutToQuit, made, [weak] {
        if (auto impl = weak.lock())
            impl->releaseInFlight();
    });
    made->start(0);
    return true;
}

bool UserNotificationCenter::startDelivering() { return impl_->start(impl_); }

void UserNotificationCenter::setAfterLook(std::function<void()> observer) { impl_->afterLook = std::move(observer); }

void UserNotificationCenter::stopDelivering() {
    if (impl_->timer) {
        impl_->timer->stop();
        impl_->timer->deleteLater(); // and the watcher, its child
    }
    impl_->timer = nullptr;
    impl_->watcher = nullptr;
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

void UserNotificationCenter::waitUntilIdle() {
    impl_->queue->sync([] {});
}

} // namespace tarvo
