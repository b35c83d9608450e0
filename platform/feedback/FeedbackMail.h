#pragma once
// The feedback portal's configuration and the mail link that hands an idea or a message to the
// user's mail program. Everything comes from the standard preference store; nothing secret is
// built in:
//   "feedback_site"          the portal's site, shown on the welcome screen
//   "feedback_forum_id"      the forum the ideas belong to (named in the subject line)
//   "feedback_mail_address"  where ideas and messages are mailed
#include "platform/feedback/FeedbackStore.h"

#include <QString>
#include <optional>

namespace tarvo {

class PreferenceStore;

inline constexpr const char* TRFeedbackSitePreferenceKey = "feedback_site";
inline constexpr const char* TRFeedbackForumIdPreferenceKey = "feedback_forum_id";
inline constexpr const char* TRFeedbackMailAddressPreferenceKey = "feedback_mail_address";

struct FeedbackConfiguration {
    QString site;
    QString forumId;
    QString mailAddress;

    // From the store (the registered defaults fill what the user has not set); nullopt when the
    // portal is not set up (no site or no usable mail address).
    static std::optional<FeedbackConfiguration> fromPreferences(const PreferenceStore& store);
    // Registers the defaults in `store`.
    static void registerDefaults(PreferenceStore& store);
};

// A plain address (local@domain, no spaces, no '?', '&', '%', ',' or other characters that would
// add headers or recipients to a mailto: link).
bool isPlainMailAddress(const QString& address);

// "mailto:<address>?subject=...&body=..." with every part percent-encoded (UTF-8); an idea's
// subject is "[Idea, forum <id>] <title>", a message's "<subject>" with the reply address as the
// body's last line. Empty when the address is not a plain one.
QString feedbackMailtoURL(const FeedbackConfiguration& configuration, const FeedbackEntry& entry);

} // namespace tarvo
