#include "platform/system/ApplicationLinks.h"

#include "platform/system/MainThread.h"

#include <iostream>
#include <mutex>

namespace tarvo {

namespace {
class RefusingLinkOpener : public LinkOpener {
public:
    void openURL(const std::string& url, std::function<void(bool)> completion) override {
        std::cerr << "tarvo: no link opener installed; not opening " << url << '\n';
        if (completion) runOnMainThread([completion] { completion(false); });
    }
};

std::mutex& openerMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<LinkOpener>& installed() {
    static std::shared_ptr<LinkOpener> p;
    return p;
}
ApplicationLinks::SettingsPageHandler& settingsPage() {
    static ApplicationLinks::SettingsPageHandler h;
    return h;
}
} // namespace

LinkOpener& ApplicationLinks::opener() {
    static RefusingLinkOpener fallback;
    std::lock_guard lock(openerMutex());
    if (installed()) return *installed();
    return fallback;
}

void ApplicationLinks::setOpener(std::shared_ptr<LinkOpener> opener) {
    std::lock_guard lock(openerMutex());
    installed() = std::move(opener);
}

void ApplicationLinks::setSettingsPageHandler(SettingsPageHandler handler) {
    std::lock_guard lock(openerMutex());
    settingsPage() = std::move(handler);
}

void ApplicationLinks::openURL(const std::string& url, std::function<void(bool)> completion) {
    if (url == kApplicationOpenSettingsURLString) {
        SettingsPageHandler handler;
        {
            std::lock_guard lock(openerMutex());
            handler = settingsPage();
        }
        if (handler) {
            runOnMainThread([handler, completion = std::move(completion)] {
                const bool shown = handler();
                if (completion) completion(shown);
            });
            return;
        }
    }
    opener().openURL(url, std::move(completion));
}

void ApplicationLinks::openSettings(std::function<void(bool)> completion) {
    openURL(kApplicationOpenSettingsURLString, std::move(completion));
}

} // namespace tarvo
