#pragma once
// Process-wide named notices and per-property observer hooks.
//
// Notices are delivered synchronously on the posting thread, in the order the observers were
// added. An observer may add or remove observers (itself included) while a notice is being
// delivered: a removed observer is not called again, even later in the same delivery; an observer
// added during a delivery first hears the next notice.
#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tarvo {

// The user info of a notice: string keys to values of any type.
using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    const void* object = nullptr; // the poster, when it passes itself; compared by address only
    UserInfo userInfo;

    // The value under `key` when it is present and holds exactly a T; nullptr otherwise.
    template <class T> const T* value(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    bool contains(const std::string& key) const { return userInfo.count(key) != 0; }
};

// Keeps an observation alive. Destroying (or resetting) the token ends the observation; move-only.
// Safe to destroy after the observed centre or object is gone.
class ObservationToken {
public:
    ObservationToken() = default;
    explicit ObservationToken(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ObservationToken(ObservationToken&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    ObservationToken& operator=(ObservationToken&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    ObservationToken(const ObservationToken&) = delete;
    ObservationToken& operator=(const ObservationToken&) = delete;
    ~ObservationToken() { reset(); }

    // Ends the observation now (no-op when already ended).
    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr))
            cancel();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

namespace detail {

// A thread-safe list of callbacks that tolerates changes during delivery.
template <class Fn> class ObserverList {
public:
    struct Entry {
        Fn fn;
        bool alive = true;
    };

    ObservationToken add(Fn fn) {
        auto entry = std::make_shared<Entry>(Entry{std::move(fn), true});
        {
            std::lock_guard lock(state_->mutex);
            state_->entries.push_back(entry);
        }
        std::weak_ptr<State> weakState = state_;
        std::weak_ptr<Entry> weakEntry = entry;
        return ObservationToken([weakState, weakEntry] {
            auto state = weakState.lock();
            auto e = weakEntry.lock();
            if (!state || !e)
                return;
            std::lock_guard lock(state->mutex);
            e->alive = false;
            std::erase(state->entries, e);
        });
    }

    // Calls every live entry with `args`, re-checking liveness right before each call.
    template <class... Args> void notify(Args&&... args) const {
        forEach([&](const Fn& fn) { fn(args...); });
    }

    // Calls `visit` with each live entry's callback, in registration order.
    template <class Visit> void forEach(Visit&& visit) const {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(state_->mutex);
            snapshot = state_->entries;
        }
        for (const auto& e : snapshot) {
            bool alive;
            {
                std::lock_guard lock(state_->mutex);
                alive = e->alive;
            }
            if (alive)
                visit(e->fn);
        }
    }

    std::size_t size() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries.size();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace detail

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Delivers the notice to every observer of `name` (and of every name), synchronously.
    void post(const std::string& name, UserInfo userInfo = {});
    void post(const std::string& name, const void* object, UserInfo userInfo = {});
    void post(const Notification& notification);

    // Observes notices named `name`; an empty name observes every notice. Ends with the token.
    [[nodiscard]] ObservationToken addObserver(const std::string& name, Observer observer);
    // Same, but only notices posted with this `object` (by address).
    [[nodiscard]] ObservationToken addObserver(const std::string& name, const void* object, Observer observer);

    // Number of live observations of `name` (the empty name counts the catch-all ones).
    std::size_t observerCount(const std::string& name) const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// The phase of a property change an observer is told of.
enum class ChangePhase {
    Prior, // just before the new value is stored
    After, // just after
};

// One change of a property. In the Prior phase the property still holds `oldValue`.
template <class T> struct PropertyChange {
    ChangePhase phase;
    const T& oldValue;
    const T& newValue;
};

// Observer hooks for one property of a model object: the setter calls `set` (or willChange and
// didChange around its own store) and every observer is told on each set, even when the value
// stays the same. Observers that want the Prior phase ask for it when they register. Copying an
// object does not copy its observers.
template <class T> class ObserverHooks {
public:
    using Observer = std::function<void(const PropertyChange<T>&)>;

    ObserverHooks() = default;
    ObserverHooks(const ObserverHooks&) {}
    ObserverHooks& operator=(const ObserverHooks&) { return *this; }

    // Registers an observer; with `wantsPrior` it is also told just before each change.
    [[nodiscard]] ObservationToken observe(Observer observer, bool wantsPrior = false) {
        return list_.add(Entry{std::move(observer), wantsPrior});
    }

    // Stores `newValue` into `field`, telling observers before (Prior) and after (After).
    void set(T& field, T newValue) {
        willChange(field, newValue);
        T oldValue = std::exchange(field, std::move(newValue));
        didChange(oldValue, field);
    }
    void willChange(const T& current, const T& pending) const {
        const PropertyChange<T> change{ChangePhase::Prior, current, pending};
        list_.notify(change);
    }
    void didChange(const T& oldValue, const T& current) const {
        const PropertyChange<T> change{ChangePhase::After, oldValue, current};
        list_.notify(change);
    }

    std::size_t observerCount() const { return list_.size(); }

private:
    struct Entry {
        Observer fn;
        bool wantsPrior;
        void operator()(const PropertyChange<T>& change) const {
            if (change.phase == ChangePhase::Prior && !wantsPrior)
                return;
            fn(change);
        }
    };
    detail::ObserverList<Entry> list_;
};

} // namespace tarvo
