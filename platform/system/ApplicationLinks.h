#pragma once
// Opening addresses outside the program: the application's settings page and web pages.
// The interface layer installs the desktop handler; tests install a RecordingLinkOpener.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvo {

// The address that stands for the application's own settings page.
inline constexpr const char* kApplicationOpenSettingsURLString = "app-settings:";
// The application's component id in the desktop's software centre (its AppStream metainfo).
inline constexpr const char* kApplicationAppStreamId = "org.tarvo.Tarvo";

// How handing an address to another program went: it took it, it failed, or it neither confirmed
// nor failed within the time given to it (a hand-off still hanging).
enum class LinkOpenResult { Opened, NotOpened, NotConfirmed };

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Opens `url`; `completion` (may be empty) is told whether it opened, later on the GUI thread.
    // A hand-off that is not confirmed counts as opened here (a browser kept in the foreground).
    virtual void openURL(const std::string& url, std::function<void(bool success)> completion) = 0;
    // The same, telling a hand-off that did not confirm apart from one that opened. By default the
    // answer of openURL (Opened or NotOpened).
    virtual void openURLReportingResult(const std::string& url, std::function<void(LinkOpenResult)> completion);
};

class ApplicationLinks {
public:
    // The installed opener; without one, a default that refuses every address (completion false)
    // and logs it.
    static LinkOpener& opener();
    static void setOpener(std::shared_ptr<LinkOpener> opener);

    static void openURL(const std::string& url, std::function<void(bool success)> completion = {});
    // For hand-offs whose outcome matters (a mail to be marked sent): not confirmed is not opened.
    static void openURLReportingResult(const std::string& url, std::function<void(LinkOpenResult)> completion);
    static void openSettings(std::function<void(bool success)> completion = {});
    // Opens `url`; when nothing opened it, an alert titled "Could Not Open <what>" says so and shows
    // the address, so the user can open it another way. `completion` is told either way.
    static void openURLSayingFailure(const std::string& url, const std::string& what,
                                     std::function<void(bool success)> completion = {});

    // The application's own settings page (the desktop has none for it): while a handler is
    // installed, the settings address goes to it (its result is the completion's), every other
    // address to the opener. An empty handler removes it.
    using SettingsPageHandler = std::function<bool()>;
    static void setSettingsPageHandler(SettingsPageHandler handler);
};

// What a log may say about `url`: its scheme only ("a mailto: address"), never the rest, which can
// carry what the user wrote.
std::string linkDescriptionForLog(const std::string& url);

// True for host names reserved for examples and documentation ("tarvo.example",
// "feedback.example.org", "x.invalid"): an address there is a placeholder, not a configured one.
bool isPlaceholderHost(const std::string& host);
// True for an http(s) address with a host that is not a placeholder.
bool isConfiguredWebAddress(const std::string& url);

// Keeps every address asked for; completions are called at once with `result`.
class RecordingLinkOpener : public LinkOpener {
public:
    void openURL(const std::string& url, std::function<void(bool success)> completion) override {
        urls.push_back(url);
        if (completion)
            completion(result);
    }
    std::vector<std::string> urls;
    bool result = true;
};

} // namespace tarvo
