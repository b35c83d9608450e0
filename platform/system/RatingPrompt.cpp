/*
 * Decides when to ask for a rating and shows the three-choice alert. Each launch or return to the
 * foreground runs countUse, which stamps the first-use time once and bumps the use count in the
 * preference store, then showPromptIfDue, which checks the run flag and the stored conditions. The
 * choices' handlers write back the rated, declined or reminder-date keys that later checks read,
 * so the store carries the prompt's state across runs. Only shownThisRun_ lives in memory, and it
 * limits the prompt to once per run.
 */
#include "platform/system/RatingPrompt.h"

#include "platform/system/AlertPresenter.h"
#include "platform/system/ApplicationLinks.h"

namespace tarvo {

namespace {
constexpr double kSecondsPerDay = 86400.0;
}

RatingPrompt& RatingPrompt::shared() {
    // Built on the first call, on the standard store and the default clock, Instant::now.
    static RatingPrompt prompt(PreferenceStore::standard());
    return prompt;
}

RatingPrompt::RatingPrompt(PreferenceStore& store, std::function<Instant()> clock)
    : store_(store), clock_(std::move(clock)) {}

void RatingPrompt::configure(const RatingPromptConfiguration& configuration) { configuration_ = configuration; }

void RatingPrompt::appLaunched(bool canPromptForRating) {
    countUse();
    showPromptIfDue(canPromptForRating);
}

void RatingPrompt::appEnteredForeground(bool canPromptForRating) {
    countUse();
    showPromptIfDue(canPromptForRating);
}

long RatingPrompt::useCount() const { return static_cast<long>(store_.integerForKey(TRRatingPromptUseCountKey)); }

void RatingPrompt::countUse() {
    // Only the first counted use sets the start date, so the days are counted from it and later
    // uses leave it alone.
    if (!store_.objectForKey(TRRatingPromptFirstUseDateKey))
        store_.setDouble(TRRatingPromptFirstUseDateKey, clock_().secondsSince1970());
    // useCount reads the stored integer, so the count survives restarts.
    store_.setInteger(TRRatingPromptUseCountKey, useCount() + 1);
}

// Debug mode skips every stored check, including an earlier rated or declined answer.
bool RatingPrompt::ratingConditionsHaveBeenMet() const {
    if (configuration_.debug)
        return true;
    // A stored rated or declined answer stops the prompt for good, whatever the counts.
    if (store_.boolForKey(TRRatingPromptDeclinedKey) || store_.boolForKey(TRRatingPromptRatedKey))
        return false;
    const Instant now = clock_();
    const Instant firstUse(store_.doubleForKey(TRRatingPromptFirstUseDateKey));
    // Example: daysUntilPrompt 2 needs 172800 seconds since the first use, so at 100000 seconds
    // this returns false.
    if (now - firstUse < configuration_.daysUntilPrompt * kSecondsPerDay)
        return false;
    // countUse runs before this check, so with usesUntilPrompt 3 the third counted use is the
    // first that passes.
    if (useCount() < configuration_.usesUntilPrompt)
        return false;
    // The reminder wait applies only once "Remind me later" has stored a date, and it is measured
    // from that date, not from the first use.
    if (store_.objectForKey(TRRatingPromptReminderRequestDateKey)) {
        const Instant asked(store_.doubleForKey(TRRatingPromptReminderRequestDateKey));
        if (now - asked < configuration_.daysBeforeReminding * kSecondsPerDay)
            return false;
    }
    return true;
}

void RatingPrompt::showPromptIfDue(bool canPromptForRating) {
    // shownThisRun_ keeps a later return to the foreground from showing the prompt again in the
    // same run, even in debug mode.
    if (canPromptForRating && !shownThisRun_ && ratingConditionsHaveBeenMet())
        showPrompt();
}

std::string RatingPrompt::reviewURL(const std::string& appId) { return "appstream://" + appId; }

std::string RatingPrompt::title() const { return "Rate " + configuration_.appName; }

std::string RatingPrompt::message() const {
    return "If you enjoy using " + configuration_.appName +
           ", would you mind taking a moment to rate it? It won't take more than a minute. Thanks for your support!";
}

std::string RatingPrompt::rateButtonTitle() const { return "Rate " + configuration_.appName; }

void RatingPrompt::showPrompt() {
    // Set first, so later calls in this run are refused even before the user answers.
    shownThisRun_ = true;
    Alert alert;
    alert.title = title();
    alert.message = message();
    alert.addAction(rateButtonTitle(), AlertActionStyle::Default, [this] {
        store_.setBool(TRRatingPromptRatedKey, true);
        if (delegate_)
            delegate_->ratingPromptUserDidOptToRate();
        // With no appId only the rated flag is stored and nothing is opened.
        if (!configuration_.appId.empty())
            ApplicationLinks::openURLSayingFailure(reviewURL(configuration_.appId), "the Software Centre");
    });
    alert.addAction(kRemindLaterButtonTitle, AlertActionStyle::Default, [this] {
        // The stored time of this choice is where the daysBeforeReminding wait starts.
        store_.setDouble(TRRatingPromptReminderRequestDateKey, clock_().secondsSince1970());
        if (delegate_)
            delegate_->ratingPromptUserDidOptToRemindLater();
    });
    alert.addAction(kDeclineButtonTitle, AlertActionStyle::Cancel, [this] {
        store_.setBool(TRRatingPromptDeclinedKey, true);
        if (delegate_)
            delegate_->ratingPromptUserDeclinedToRate();
    });
    // Index 0 is the rate action, added first, so the alert draws it bold and Return chooses it.
    alert.preferredActionIndex = 0;
    AlertPresenter::shared().present(std::move(alert));
    if (delegate_)
        delegate_->ratingPromptDidDisplay();
}

} // namespace tarvo
