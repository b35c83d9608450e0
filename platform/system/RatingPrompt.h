#pragma once
// The rating prompt: after enough days and uses it asks once whether the user would rate the
// program, offering to rate now, to be reminded later, or never. Its counts live in the standard
// preference store under the "TRRatingPrompt..." keys below.
#include "platform/core/Instant.h"
#include "platform/system/PreferenceStore.h"

#include <functional>
#include <string>

namespace tarvo {

inline constexpr const char* TRRatingPromptFirstUseDateKey = "TRRatingPromptFirstUseDate";
inline constexpr const char* TRRatingPromptUseCountKey = "TRRatingPromptUseCount";
inline constexpr const char* TRRatingPromptDeclinedKey = "TRRatingPromptDeclinedToRate";
inline constexpr const char* TRRatingPromptRatedKey = "TRRatingPromptRated";
inline constexpr const char* TRRatingPromptReminderRequestDateKey = "TRRatingPromptReminderRequestDate";

struct RatingPromptConfiguration {
    std::string appId; // the program's entry in the software centre
    std::string appName = "Tarvo";
    double daysUntilPrompt = 2; // days from the first use
    long usesUntilPrompt = 3;   // launches and returns to the foreground
    double daysBeforeReminding = 7;
    bool debug = false; // shows the prompt at every launch
};

class RatingPromptDelegate {
public:
    virtual ~RatingPromptDelegate() = default;
    virtual void ratingPromptDidDisplay() {}
    virtual void ratingPromptUserDeclinedToRate() {}
    virtual void ratingPromptUserDidOptToRate() {}
    virtual void ratingPromptUserDidOptToRemindLater() {}
};

class RatingPrompt {
public:
    // The program's prompt, on the standard store and the real clock.
    static RatingPrompt& shared();

    explicit RatingPrompt(PreferenceStore& store, std::function<Instant()> clock = &Instant::now);

    void configure(const RatingPromptConfiguration& configuration);
    const RatingPromptConfiguration& configuration() const { return configuration_; }
    void setDelegate(RatingPromptDelegate* delegate) { delegate_ = delegate; }

    // Counts a launch (the first one starts the days) and, when allowed and due, shows the prompt.
    void appLaunched(bool canPromptForRating);
    // Counts a use on every return to the foreground, then the same.
    void appEnteredForeground(bool canPromptForRating);

    bool ratingConditionsHaveBeenMet() const;
    long useCount() const;

    // The review page of `appId` in the desktop's software centre.
    static std::string reviewURL(const std::string& appId);

    // The prompt's texts and its three choices, in order: rate, remind later, decline.
    std::string title() const;
    std::string message() const;
    std::string rateButtonTitle() const;
    static constexpr const char* kRemindLaterButtonTitle = "Remind me later";
    static constexpr const char* kDeclineButtonTitle = "No, Thanks";

private:
    void countUse();
    void showPromptIfDue(bool canPromptForRating);
    void showPrompt();
    PreferenceStore& store_;
    std::function<Instant()> clock_;
    RatingPromptConfiguration configuration_;
    RatingPromptDelegate* delegate_ = nullptr;
    bool shownThisRun_ = false;
};

} // namespace tarvo
