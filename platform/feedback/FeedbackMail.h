#pragma once
// The feedback portal's settings and the mail link that hands an idea or a message to the user's
// mail program. Everything comes from the standard preference store (defaults registered here);
// nothing secret and no address is built in, and placeholder addresses (tarvo.example, example.org)
// count as not set up:
//   "feedback_site"          the portal's site, shown on the welcome screen
//   "feedback_forum_id"      the forum the ideas belong to (named in an idea's subject line)
//   "feedback_mail_address"  where ideas and messages are mailed
#include "platform/feedback/FeedbackStore.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/FeedbackPortal.h"

#include <QString>
#include <optional>

namespace tarvo {

class PreferenceStore;

inline constexpr const char* TRFeedbackSitePreferenceKey = "feedback_site";
inline constexpr const char* TRFeedbackForumIdPreferenceKey = "feedback_forum_id";
inline constexpr const char* TRFeedbackMailAddressPreferenceKey = "feedback_mail_address";

void registerFeedbackDefaults(PreferenceStore& store);
// The portal's configuration as the settings give it (the registered defaults fill the rest);
// nullopt when no site is set, so the portal stays unconfigured.
std::optional<FeedbackPortalConfiguration> feedbackPortalConfigurationFromPreferences(const PreferenceStore& store);
// Sets up the portal from the settings (or back to "not set up" without a usable site), and again at
// every change of the site or forum setting for as long as the token is kept: no restart is needed.
void applyFeedbackPortalConfiguration(const PreferenceStore& store);
[[nodiscard]] ObservationToken followFeedbackPreferences(PreferenceStore& store);

// The address ideas and messages are mailed to; nullopt when it is missing or not a plain address.
std::optional<QString> feedbackMailAddress(const PreferenceStore& store);

// Whether a typed feedback site / mail address can be used as it is (a real http(s) address; a plain
// address whose host is not a placeholder). Empty text is neither: it means "not set".
bool isUsableFeedbackSite(const QString& site);
bool isUsableFeedbackMailAddress(const QString& address);

// A plain address (local@domain, no spaces, no '?', '&', '%', ',' or other characters that would
// add headers or recipients to a mailto: link).
bool isPlainMailAddress(const QString& address);

// "mailto:<address>?subject=...&body=..." with every part percent-encoded (UTF-8); an idea's
// subject is "[Idea, forum <id>] <title>", a message's "<subject>" with the reply address at the
// end of the body. Empty when the address is not a plain one.
QString feedbackMailtoURL(const QString& mailAddress, const QString& forumId, const FeedbackEntry& entry);

// The longest mailto: address handed to the mail program. Longer ones fail on the way (a process
// argument has a limit, and mail programs and the desktop's hand-off have lower ones): a longer text
// is kept for copying instead.
inline constexpr int kLongestMailtoURL = 8000;

// The same mail as plain text for the clipboard: "To: <address>", "Subject: <subject>", a blank line
// and the body.
QString feedbackMailText(const QString& mailAddress, const QString& forumId, const FeedbackEntry& entry);

} // namespace tarvo
