/*
 * Routes requests to open addresses through one process-wide opener. A single mutex guards both
 * that opener and the settings-page handler. openURL checks for the settings address first and,
 * when a handler is installed, runs it on the main thread. Every other address, and the settings
 * address when no handler is installed, goes to opener(), which falls back to a static refusing
 * opener. openURLSayingFailure wraps openURL's completion to raise an alert. The free functions
 * decide what a log may say about an address and whether a web address has a real host.
 */
#include "platform/system/ApplicationLinks.h"

#include "platform/system/AlertPresenter.h"
#include "platform/system/MainThread.h"

#include <QString>
#include <QUrl>

#include <cctype>
#include <iostream>
#include <mutex>

namespace tarvo {

namespace {
// Used when no opener is installed. It logs only the scheme of the address and reports false,
// posting the completion to the main thread rather than calling it inside openURL.
class RefusingLinkOpener : public LinkOpener {
public:
    void openURL(const std::string& url, std::function<void(bool)> completion) override {
        std::cerr << "tarvo: no link opener installed; not opening " << linkDescriptionForLog(url) << '\n';
        if (completion)
            runOnMainThread([completion] { completion(false); });
    }
};

// Function-local statics are built on first use, so the mutex, the opener slot and the handler
// exist whatever the order in which other static objects call in.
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

// fallback is a function-local static, so it lives for the whole program and a reference to it can
// be handed out freely.
LinkOpener& ApplicationLinks::opener() {
    static RefusingLinkOpener fallback;
    std::lock_guard lock(openerMutex());
    if (installed())
        return *installed();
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

// The handler is copied out under the lock and called outside it, so it can itself call
// setSettingsPageHandler or setOpener without locking the non-recursive mutex twice.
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
                if (completion)
                    completion(shown);
            });
            return;
        }
    }
    // Reached for every other address, and for the settings address when no handler is installed,
    // so the opener or the refusing default gets it.
    opener().openURL(url, std::move(completion));
}

// Default adapter that maps the boolean completion onto Opened or NotOpened, so an opener that
// does not override this never reports NotConfirmed.
void LinkOpener::openURLReportingResult(const std::string& url, std::function<void(LinkOpenResult)> completion) {
    openURL(url, [completion = std::move(completion)](bool opened) {
        if (completion)
            completion(opened ? LinkOpenResult::Opened : LinkOpenResult::NotOpened);
    });
}

// Goes straight to the opener, so here a settings-page handler does not intercept the settings
// address.
void ApplicationLinks::openURLReportingResult(const std::string& url, std::function<void(LinkOpenResult)> completion) {
    opener().openURLReportingResult(url, std::move(completion));
}

void ApplicationLinks::openURLSayingFailure(const std::string& url, const std::string& what,
                                            std::function<void(bool)> completion) {
    // url and what are captured by value because the completion may run after the caller's strings
    // are gone.
    openURL(url, [url, what, completion = std::move(completion)](bool opened) {
        if (!opened) {
            Alert alert;
            alert.title = "Could Not Open " + what;
            alert.message = "No program on this computer opened " + url + ". You can open this address yourself.";
            alert.addAction("Okay", AlertActionStyle::Cancel);
            AlertPresenter::shared().present(std::move(alert));
        }
        if (completion)
            completion(opened);
    });
}

// Scans at most 32 leading letters, digits, '+', '-' and '.', and treats that run as a scheme only
// when it is non-empty and followed by ':'. For "mailto:a@b", end stops at 6 on ':' and gives "a
// mailto: address". "/tmp/x" gives end 0, and a run of 40 letters stops at 32 on a letter; both
// get the no-scheme text.
std::string linkDescriptionForLog(const std::string& url) {
    std::size_t end = 0;
    while (
        end < url.size() && end < 32 &&
        (std::isalnum(static_cast<unsigned char>(url[end])) || url[end] == '+' || url[end] == '-' || url[end] == '.'))
        ++end;
    if (end == 0 || end >= url.size() || url[end] != ':')
        return "an address without a scheme";
    return "a " + url.substr(0, end + 1) + " address";
}

// Lowercases the name and strips trailing dots first, so "Feedback.Example.ORG." matches.
// isOrEndsWith accepts the domain itself or a name ending in '.' plus the domain. "x.example.com"
// matches, while "notexample.com" does not because the character before the suffix is not a dot.
bool isPlaceholderHost(const std::string& host) {
    std::string h;
    for (char c : host)
        h += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!h.empty() && h.back() == '.')
        h.pop_back();
    auto isOrEndsWith = [&h](const std::string& domain) {
        return h == domain ||
               (h.size() > domain.size() && h.compare(h.size() - domain.size(), domain.size(), domain) == 0 &&
                h[h.size() - domain.size() - 1] == '.');
    };
    for (const char* reserved : {"example", "invalid", "example.com", "example.net", "example.org"})
        if (isOrEndsWith(reserved))
            return true;
    return false;
}

// StrictMode refuses addresses QUrl would otherwise tolerate. The scheme comparison ignores case,
// and an address whose host comes out empty is refused.
bool isConfiguredWebAddress(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const std::string host = parsed.host().toStdString();
    return !host.empty() && !isPlaceholderHost(host);
}

// Sends the settings address through openURL so that an installed settings-page handler takes it.
void ApplicationLinks::openSettings(std::function<void(bool)> completion) {
    openURL(kApplicationOpenSettingsURLString, std::move(completion));
}

} // namespace tarvo
