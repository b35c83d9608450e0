#pragma once
// Opens addresses with the desktop's own handlers (browser, mail program, software centre) through
// `xdg-open`, run as a process of its own so that its exit status says whether a handler took the
// address: a missing xdg-open, or one that finds no handler and fails, completes with false. One
// still running after `kHandOffPatienceMs` (a handler kept in the foreground, or a hung hand-off) is
// "not confirmed": openURL counts it as opened (no "could not open" for a browser left open),
// openURLReportingResult says NotConfirmed, so a mail is never taken for handed over on that. The address is handed on
// exactly as given (no normalising: AppStream ids keep their capitals) as one argument, never through a shell;
// xdg-open's output is discarded, so what an address carries (a mail's text) never reaches a log. Only web, mail and
// software-centre addresses are handed on; anything else (files, the application's settings page, which the desktop
// does not have) is refused and logged by its scheme.
#include "platform/system/ApplicationLinks.h"

namespace tarvo {

class DesktopLinkOpener : public LinkOpener {
public:
    static constexpr int kHandOffPatienceMs = 10000;
    // How long a hand-off is waited for (default kHandOffPatienceMs; tests shorten it).
    static void setHandOffPatience(int milliseconds);

    void openURL(const std::string& url, std::function<void(bool success)> completion) override;
    void openURLReportingResult(const std::string& url, std::function<void(LinkOpenResult)> completion) override;

    // True for the addresses handed to the desktop: http, https, mailto and appstream.
    static bool opensScheme(const std::string& url);
    // Installs a new opener of this kind as ApplicationLinks' opener.
    static void install();
};

} // namespace tarvo
