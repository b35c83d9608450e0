#pragma once
// The global alert presenter: shows an alert over whatever is on screen. The window implementation
// is installed by the interface layer; tests install a RecordingAlertPresenter.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler; // may be empty
};

struct Alert {
    std::optional<std::string> title; // none: no title line
    std::optional<std::string> message;
    std::vector<AlertAction> actions; // in the order they were added
    std::optional<std::size_t> preferredActionIndex;
    // Called once on the GUI thread when the alert is on screen (not when it is only queued behind
    // another); may be empty.
    std::function<void()> shown;

    // Appends an action; returns *this for chaining.
    Alert& addAction(std::string actionTitle, AlertActionStyle style = AlertActionStyle::Default,
                     std::function<void()> handler = {});
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Shows the alert; when the user picks an action its handler runs on the GUI thread and the
    // alert closes.
    virtual void present(Alert alert) = 0;

    // The installed presenter. Without one, alerts are written to the log (stderr) and dropped.
    static AlertPresenter& shared();
    // Whether a presenter is installed, so an alert reaches the user (not only the log).
    static bool isInstalled();
    // Installs a presenter (nullptr: back to the logging one). Alerts waiting for one (presentOnce)
    // go to it.
    static void setShared(std::shared_ptr<AlertPresenter> presenter);
    // Presents `alert` the first time `key` is given in this process and never again: a problem the
    // user should know of (a store that cannot be written or was damaged) is said once on screen,
    // not at each failure. Said before any presenter is installed, it waits for one. Any thread.
    static void presentOnce(const std::string& key, Alert alert);
};

// Keeps every alert presented, for tests; `tapAction` plays a user's choice. Each alert counts as
// on screen when it is presented.
class RecordingAlertPresenter : public AlertPresenter {
public:
    void present(Alert alert) override {
        auto shown = alert.shown;
        alerts.push_back(std::move(alert));
        if (shown)
            shown();
    }

    // Runs the handler of the action titled `actionTitle` of alert `index` (default: the last one)
    // and removes that alert. Returns false when there is no such alert or action.
    bool tapAction(const std::string& actionTitle, std::optional<std::size_t> index = std::nullopt);

    std::vector<Alert> alerts;
};

} // namespace tarvo
