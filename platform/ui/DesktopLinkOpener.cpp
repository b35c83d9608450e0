#include "platform/ui/DesktopLinkOpener.h"

#include "platform/system/MainThread.h"

#include <QDesktopServices>
#include <QUrl>
#include <memory>

namespace tarvo {

bool DesktopLinkOpener::opensScheme(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("appstream");
}

void DesktopLinkOpener::openURL(const std::string& url, std::function<void(bool)> completion) {
    bool opened = false;
    if (opensScheme(url))
        opened = QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    else
        qWarning("tarvo: not opening %s: no desktop handler for it", url.c_str());
    if (completion) runOnMainThread([completion, opened] { completion(opened); });
}

void DesktopLinkOpener::install() { ApplicationLinks::setOpener(std::make_shared<DesktopLinkOpener>()); }

} // namespace tarvo
