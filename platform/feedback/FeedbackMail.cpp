/*
 * Reads the feedback settings from the preference store, turns them into the portal's
 * configuration, and builds the mail that carries an idea or a message. followFeedbackPreferences
 * reruns applyFeedbackPortalConfiguration whenever the site or forum key changes. mailParts is the
 * one place where subject and body are shaped, and both the mailto: link and the clipboard text
 * use it.
 */
#include "platform/feedback/FeedbackMail.h"

#include "platform/system/ApplicationLinks.h"
#include "platform/system/PreferenceStore.h"

#include <QRegularExpression>
#include <QUrl>
#include <memory>
#include <vector>

namespace tarvo {

namespace {
// A missing key reads as empty text, and surrounding whitespace is dropped, so a value of only
// spaces counts as not set.
QString stored(const PreferenceStore& store, const char* key) {
    return QString::fromStdString(store.stringForKey(key).value_or(std::string())).trimmed();
}
QByteArray encoded(const QString& text) { return QUrl::toPercentEncoding(text); }
} // namespace

void registerFeedbackDefaults(PreferenceStore& store) {
    store.registerDefaults({
        {TRFeedbackSitePreferenceKey, PropertyValue(std::string())},
        {TRFeedbackForumIdPreferenceKey, PropertyValue(std::string("tarvo"))},
        {TRFeedbackMailAddressPreferenceKey, PropertyValue(std::string())},
    });
}

std::optional<FeedbackPortalConfiguration> feedbackPortalConfigurationFromPreferences(const PreferenceStore& store) {
    FeedbackPortalConfiguration c;
    c.site = stored(store, TRFeedbackSitePreferenceKey).toStdString();
    c.forumId = stored(store, TRFeedbackForumIdPreferenceKey).toStdString();
    // Only the site decides. An empty forum id does not stop the configuration.
    if (!isConfiguredWebAddress(c.site))
        return std::nullopt;
    return c;
}

void applyFeedbackPortalConfiguration(const PreferenceStore& store) {
    auto configuration = feedbackPortalConfigurationFromPreferences(store);
    if (!configuration) {
        FeedbackPortal::clearConfiguration();
        return;
    }
    // These two are set here rather than from the settings, so every configured portal shows the
    // forum and no knowledge base.
    configuration->showKnowledgeBase = false;
    configuration->showForum = true;
    FeedbackPortal::initialize(*configuration);
}

ObservationToken followFeedbackPreferences(PreferenceStore& store) {
    std::vector<ObservationToken> tokens;
    for (const char* key : {TRFeedbackSitePreferenceKey, TRFeedbackForumIdPreferenceKey})
        tokens.push_back(
            store.observeKey(key, [&store](const std::string&) { applyFeedbackPortalConfiguration(store); }));
    // The two observation tokens live on in `held`, which the returned token's callback empties.
    auto held = std::make_shared<std::vector<ObservationToken>>(std::move(tokens));
    return ObservationToken([held] { held->clear(); });
}

bool isUsableFeedbackSite(const QString& site) { return isConfiguredWebAddress(site.trimmed().toStdString()); }

bool isUsableFeedbackMailAddress(const QString& address) {
    return isPlainMailAddress(address) && !isPlaceholderHost(address.section(QLatin1Char('@'), 1).toStdString());
}

std::optional<QString> feedbackMailAddress(const PreferenceStore& store) {
    const QString address = stored(store, TRFeedbackMailAddressPreferenceKey);
    if (!isUsableFeedbackMailAddress(address))
        return std::nullopt;
    return address;
}

bool isPlainMailAddress(const QString& address) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._+\\-]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)+$"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

namespace {
struct MailParts {
    QString subject;
    QString body; // lines ended by CR LF, as mail wants them
};

MailParts mailParts(const QString& forumId, const FeedbackEntry& entry) {
    MailParts mail;
    mail.body = entry.text;
    if (entry.kind == FeedbackKind::Idea) {
        // An idea titled "Dark mode" in forum "tarvo" gets "[Idea, forum tarvo] Dark mode". A
        // message keeps its title, and only a message carries the reply line.
        mail.subject = QStringLiteral("[Idea, forum %1] %2").arg(forumId, entry.title);
    } else {
        mail.subject = entry.title;
        if (!entry.email.trimmed().isEmpty())
            mail.body += QStringLiteral("\n\nPlease reply to: %1").arg(entry.email.trimmed());
    }
    // Existing CR LF pairs are first collapsed to LF, so the second step makes each break exactly
    // one CR LF rather than CR CR LF.
    mail.body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return mail;
}
} // namespace

QString feedbackMailtoURL(const QString& mailAddress, const QString& forumId, const FeedbackEntry& entry) {
    if (!isPlainMailAddress(mailAddress))
        return {};
    const MailParts mail = mailParts(forumId, entry);
    const QByteArray url =
        "mailto:" + mailAddress.toUtf8() + "?subject=" + encoded(mail.subject) + "&body=" + encoded(mail.body);
    // Percent-encoding leaves only ASCII, and the address passed the ASCII-only plain check, so
    // reading the bytes as Latin-1 changes nothing.
    return QString::fromLatin1(url);
}

QString feedbackMailText(const QString& mailAddress, const QString& forumId, const FeedbackEntry& entry) {
    const MailParts mail = mailParts(forumId, entry);
    QString body = mail.body;
    // Unlike the link, this text makes no address check, and the mail's CR LF breaks go back to
    // LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QStringLiteral("To: %1\nSubject: %2\n\n%3").arg(mailAddress, mail.subject, body);
}

} // namespace tarvo
