#pragma once
// Opens addresses with the desktop's own handlers (browser, mail program, software centre).
// Only web, mail and software-centre addresses are handed on; anything else (files, the
// application's settings page, which the desktop does not have) is refused and logged.
#include "platform/system/ApplicationLinks.h"

namespace tarvo {

class DesktopLinkOpener : public LinkOpener {
public:
    void openURL(const std::string& url, std::function<void(bool success)> completion) override;

    // True for the addresses handed to the desktop: http, https, mailto and appstream.
    static bool opensScheme(const std::string& url);
    // Installs a new opener of this kind as ApplicationLinks' opener.
    static void install();
};

} // namespace tarvo
