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

void FeedbackConfiguration::registerDefaults(PreferenceStore& store) {
    store.registerDefaults({
        {TRFeedbackSitePreferenceKey, PropertyValue(std::string("https://tarvo.example.org/feedback"))},
        {TRFeedbackForumIdPreferenceKey, PropertyValue(std::string("1"))},
        {TRFeedbackMailAddressPreferenceKey, PropertyValue(std::string("feedback@tarvo.example.org"))},
    });
}

std::optional<FeedbackConfiguration> FeedbackConfiguration::fromPreferences(const PreferenceStore& store) {
    FeedbackConfiguration c{stored(store, TRFeedbackSitePreferenceKey), stored(store, TRFeedbackForumIdPreferenceKey),
                            stored(store, TRFeedbackMailAddressPreferenceKey)};
    if (c.site.isEmpty() || !isPlainMailAddress(c.mailAddress)) return std::nullopt;
    return c;
}

bool isPlainMailAddress(const QString& address) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._+\\-]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)+$"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

QString feedbackMailtoURL(const FeedbackConfiguration& configuration, const FeedbackEntry& entry) {
    if (!isPlainMailAddress(configuration.mailAddress)) return {};
    QString subject;
    QString body = entry.text;
    if (entry.kind == FeedbackKind::Idea) {
        subject = QStringLiteral("[Idea, forum %1] %2").arg(configuration.forumId, entry.title);
    } else {
        subject = entry.title;
        if (!entry.email.trimmed().isEmpty())
            body += QStringLiteral("\n\nPlease reply to: %1").arg(entry.email.trimmed());
    }
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray url = "mailto:" + configuration.mailAddress.toUtf8() + "?subject=" + encoded(subject) +
                           "&body=" + encoded(body);
    return QString::fromLatin1(url);
}

} // namespace tarvo
