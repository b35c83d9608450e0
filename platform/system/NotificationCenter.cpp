/*
 * Builds the notification centre on a detail::ObserverList of filtering registrations, plus a
 * mutex-guarded count of live observations for each name. Posting offers each notice to every
 * registration, and each one drops notices whose name or object does not match its own.
 * addObserver wraps the list's token in one that also lowers the count. That token holds the
 * centre's state only weakly, so it can outlive the centre.
 */
#include "platform/system/NotificationCenter.h"

namespace tarvo {

namespace {
struct Registration {
    std::string name;             // empty: every name
    const void* object = nullptr; // nullptr: every poster
    NotificationCenter::Observer observer;
    // An empty name or a null object matches anything. For example, a registration for "saved"
    // with a null object hears "saved" from any poster but never "loaded".
    void operator()(const Notification& n) const {
        if (!name.empty() && name != n.name)
            return;
        if (object && object != n.object)
            return;
        observer(n);
    }
};
} // namespace

struct NotificationCenter::Impl {
    detail::ObserverList<Registration> list;
    mutable std::mutex countMutex;
    std::map<std::string, std::size_t> counts;
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter(); // never destroyed: used from statics
    return *center;
}

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::post(const std::string& name, UserInfo userInfo) {
    post(Notification{name, nullptr, std::move(userInfo)});
}

void NotificationCenter::post(const std::string& name, const void* object, UserInfo userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    // Keep the state alive even if the centre is destroyed by an observer.
    auto impl = impl_;
    impl->list.notify(notification);
}

ObservationToken NotificationCenter::addObserver(const std::string& name, Observer observer) {
    return addObserver(name, nullptr, std::move(observer));
}

ObservationToken NotificationCenter::addObserver(const std::string& name, const void* object, Observer observer) {
    // A null observer gets an inactive token and is not counted.
    if (!observer)
        return {};
    auto token = impl_->list.add(Registration{name, object, std::move(observer)});
    {
        std::lock_guard lock(impl_->countMutex);
        // Counted under the registered name, so catch-all registrations count under the empty
        // name.
        ++impl_->counts[name];
    }
    std::weak_ptr<Impl> weak = impl_;
    // Wrap the list's token so the per-name count follows the observation's end.
    auto inner = std::make_shared<ObservationToken>(std::move(token));
    // The list token is held through a shared_ptr because ObservationToken is move-only and
    // std::function needs a copyable lambda.
    return ObservationToken([weak, inner, name] {
        inner->reset();
        // When the centre is gone, only the list entry is dropped, since no count is left to
        // update.
        if (auto impl = weak.lock()) {
            std::lock_guard lock(impl->countMutex);
            // A name is erased when its count reaches zero, so observerCount falls back to 0 for
            // it.
            if (auto it = impl->counts.find(name); it != impl->counts.end() && --it->second == 0)
                impl->counts.erase(it);
        }
    });
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(impl_->countMutex);
    auto it = impl_->counts.find(name);
    return it == impl_->counts.end() ? 0 : it->second;
}

} // namespace tarvo
