/*
 * Keeps one process-wide presenter behind a mutex and falls back to writing alerts to stderr when
 * none is installed. presentOnce records each key under the lock, so repeats are dropped, and it
 * queues alerts made before any presenter exists. setShared hands that queue to the new presenter.
 * Presenters are called only after the lock is released.
 */
#include "platform/system/AlertPresenter.h"

#include <iostream>
#include <mutex>
#include <set>
#include <vector>

namespace tarvo {

namespace {
class LoggingAlertPresenter : public AlertPresenter {
public:
    void present(Alert alert) override {
        std::cerr << "tarvo: alert with no presenter installed: " << alert.title.value_or("") << " - "
                  << alert.message.value_or("") << '\n';
    }
};

std::mutex& presenterMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<AlertPresenter>& installed() {
    static std::shared_ptr<AlertPresenter> p;
    return p;
}
// presentOnce: the keys said so far, and the alerts said before a presenter was installed.
std::set<std::string>& saidKeys() {
    static std::set<std::string> keys;
    return keys;
}
std::vector<Alert>& waitingForPresenter() {
    static std::vector<Alert> alerts;
    return alerts;
}
} // namespace

Alert& Alert::addAction(std::string actionTitle, AlertActionStyle style, std::function<void()> handler) {
    actions.push_back(AlertAction{std::move(actionTitle), style, std::move(handler)});
    return *this;
}

AlertPresenter& AlertPresenter::shared() {
    static LoggingAlertPresenter fallback;
    std::lock_guard lock(presenterMutex());
    if (installed())
        return *installed();
    return fallback;
}

bool AlertPresenter::isInstalled() {
    std::lock_guard lock(presenterMutex());
    return installed() != nullptr;
}

void AlertPresenter::setShared(std::shared_ptr<AlertPresenter> presenter) {
    std::vector<Alert> waiting;
    {
        std::lock_guard lock(presenterMutex());
        // Waiting alerts move out under the lock and are shown after it is released, so a
        // presenter that calls presentOnce does not lock the mutex twice.
        installed() = presenter;
        if (presenter)
            waiting.swap(waitingForPresenter());
    }
    for (Alert& alert : waiting)
        presenter->present(std::move(alert));
}

void AlertPresenter::presentOnce(const std::string& key, Alert alert) {
    std::shared_ptr<AlertPresenter> presenter;
    {
        std::lock_guard lock(presenterMutex());
        // A key counts as said even when its alert only waits, so a second call made before any
        // presenter is installed is dropped.
        if (!saidKeys().insert(key).second)
            return;
        presenter = installed();
        if (!presenter) {
            waitingForPresenter().push_back(std::move(alert));
            return;
        }
    }
    presenter->present(std::move(alert));
}

bool RecordingAlertPresenter::tapAction(const std::string& actionTitle, std::optional<std::size_t> index) {
    if (alerts.empty())
        return false;
    // No index means the newest alert: with 3 alerts, index 2.
    const std::size_t i = index.value_or(alerts.size() - 1);
    if (i >= alerts.size())
        return false;
    for (const auto& action : alerts[i].actions) {
        if (action.title != actionTitle)
            continue;
        // The handler is copied before the alert is erased, because erasing destroys its action;
        // the handler runs afterwards, with the alert already gone.
        auto handler = action.handler;
        alerts.erase(alerts.begin() + static_cast<std::ptrdiff_t>(i));
        if (handler)
            handler();
        return true;
    }
    return false;
}

} // namespace tarvo
