#include "platform/feedback/FeedbackMail.h"

#include "platform/system/PreferenceStore.h"

#include <QRegularExpression>
#include <QUrl>

namespace tarvo {

namespace {
QString stored(const PreferenceStore& store, const char* key) {
    return QString::fromStdString(store.stringForKey(key).value_or(std::string())).trimmed();
}
QByteArray encoded(const QString& text) { return QUrl::toPercentEncoding(text); }
} // namespace

void registerFeedbackDefaults(PreferenceStore& store) {
    store.registerDefaults({
        {TRFeedbackSitePreferenceKey, PropertyValue(std::string("https://feedback.tarvo.example"))},
        {TRFeedbackForumIdPreferenceKey, PropertyValue(std::string("tarvo"))},
        {TRFeedbackMailAddressPreferenceKey, PropertyValue(std::string("feedback@tarvo.example"))},
    });
}

std::optional<FeedbackPortalConfiguration> feedbackPortalConfigurationFromPreferences(const PreferenceStore& store) {
    FeedbackPortalConfiguration c;
    c.site = stored(store, TRFeedbackSitePreferenceKey).toStdString();
    c.forumId = stored(store, TRFeedbackForumIdPreferenceKey).toStdString();
    if (c.site.empty()) return std::nullopt;
    return c;
}

std::optional<QString> feedbackMailAddress(const PreferenceStore& store) {
    const QString address = stored(store, TRFeedbackMailAddressPreferenceKey);
    if (!isPlainMailAddress(address)) return std::nullopt;
    return address;
}

bool isPlainMailAddress(const QString& address) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._+\\-]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)+$"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

QString feedbackMailtoURL(const QString& mailAddress, const QString& forumId, const FeedbackEntry& entry) {
    if (!isPlainMailAddress(mailAddress)) return {};
    QString subject;
    QString body = entry.text;
    if (entry.kind == FeedbackKind::Idea) {
        subject = QStringLiteral("[Idea, forum %1] %2").arg(forumId, entry.title);
    } else {
        subject = entry.title;
        if (!entry.email.trimmed().isEmpty())
            body += QStringLiteral("\n\nPlease reply to: %1").arg(entry.email.trimmed());
    }
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray url = "mailto:" + mailAddress.toUtf8() + "?subject=" + encoded(subject) + "&body=" + encoded(body);
    return QString::fromLatin1(url);
}

} // namespace tarvo
