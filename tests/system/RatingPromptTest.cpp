// The rating prompt: when it asks, the three answers, and what each answer keeps.
#include "platform/system/AlertPresenter.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/MainThread.h"
#include "platform/system/RatingPrompt.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tarvo {
namespace {

// Seconds in one day: `Instant` values here count seconds, so `now + 2 * kDay - 1` lands one
// second before the two-day mark.
constexpr double kDay = 86400.0;

// Records each delegate callback as one word, in call order, so a test can compare the whole
// sequence across several runs.
class RecordingRatingDelegate : public RatingPromptDelegate {
public:
    std::vector<std::string> events;
    void ratingPromptDidDisplay() override { events.push_back("displayed"); }
    void ratingPromptUserDeclinedToRate() override { events.push_back("declined"); }
    void ratingPromptUserDidOptToRate() override { events.push_back("rate"); }
    void ratingPromptUserDidOptToRemindLater() override { events.push_back("later"); }
};

class RatingPromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        AlertPresenter::setShared(alerts);
        ApplicationLinks::setOpener(links);
        RatingPromptConfiguration configuration;
        configuration.appId = "tarvo.desktop";
        prompt.configure(configuration);
        prompt.setDelegate(&delegate);
    }
    void TearDown() override {
        // Clears the global presenter and opener so nothing outside this test reaches the
        // recorders after the fixture is gone.
        AlertPresenter::setShared(nullptr);
        ApplicationLinks::setOpener(nullptr);
    }
    // A new run of the program on the same store, `days` after the first start.
    std::unique_ptr<RatingPrompt> relaunch(double days) {
        // The same start instant plus `days`; relaunch(9), for example, gives 1.7e9 + 9 * 86400 =
        // 1700777600.
        now = Instant(1.7e9 + days * kDay);
        // A fresh prompt on the same store, so counts and answers kept by earlier runs carry over;
        // its clock reads the fixture's `now`.
        auto next = std::make_unique<RatingPrompt>(store, [this] { return now; });
        next->configure(prompt.configuration());
        next->setDelegate(&delegate);
        // Counts this start as a use and lets the prompt ask at once if it is due.
        next->appLaunched(true);
        return next;
    }

    test::TempFolder folder;
    // Members are built in declaration order: the folder exists before the store, and the store
    // before `prompt`, which needs it.
    PreferenceStore store{folder / "preferences.plist"};
    Instant now{1.7e9};
    RatingPrompt prompt{store, [this] { return now; }};
    RecordingRatingDelegate delegate;
    std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
    std::shared_ptr<RecordingLinkOpener> links = std::make_shared<RecordingLinkOpener>();
};

TEST_F(RatingPromptTest, AsksAfterTwoDaysAndThreeUsesOnlyWhenAllowed) {
    // The launch and the foreground each count as one use, so the count is 2.
    prompt.appLaunched(true);
    prompt.appEnteredForeground(true);
    EXPECT_EQ(prompt.useCount(), 2);
    EXPECT_TRUE(alerts->alerts.empty());
    now = now + 2 * kDay - 1;
    prompt.appEnteredForeground(true); // three uses, a second short of two days
    EXPECT_TRUE(alerts->alerts.empty());
    // Exactly two days after the first start, with three uses.
    now = now + 1;
    prompt.appEnteredForeground(false); // due, but not allowed now
    EXPECT_TRUE(alerts->alerts.empty());
    prompt.appEnteredForeground(true);
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, "Rate Tarvo");
    ASSERT_EQ(alerts->alerts[0].actions.size(), 3u);
    EXPECT_EQ(delegate.events, std::vector<std::string>{"displayed"});
    prompt.appEnteredForeground(true); // once per run
    EXPECT_EQ(alerts->alerts.size(), 1u);
}

TEST_F(RatingPromptTest, EachAnswerIsKeptAcrossRuns) {
    // Three uses that may never ask. The fourth use, relaunch(2), is at day 2, so the condition is
    // met there and the alert shows.
    for (int i = 0; i < 3; ++i)
        prompt.appLaunched(false);

    // Remind me later: asked again 7 days after the answer, not before.
    auto run = relaunch(2);
    // The test relies on the recorder dropping an alert once it is tapped, so the empty check that
    // follows shows the next run did not ask.
    ASSERT_TRUE(alerts->tapAction(RatingPrompt::kRemindLaterButtonTitle));
    // Day 8.9 is 6.9 days after the answer given at day 2, short of the 7. The temporary prompt
    // ends with the statement.
    EXPECT_TRUE(relaunch(8.9)->ratingConditionsHaveBeenMet() == false);
    EXPECT_TRUE(alerts->alerts.empty());
    // Day 9 is exactly 7 days after the answer. Assigning `run` ends the previous run's prompt.
    run = relaunch(9);
    ASSERT_EQ(alerts->alerts.size(), 1u);

    // Rate: the software centre's page opens, and it never asks again.
    ASSERT_TRUE(alerts->tapAction("Rate Tarvo"));
    EXPECT_EQ(links->urls, std::vector<std::string>{"appstream://tarvo.desktop"});
    run = relaunch(400);
    EXPECT_TRUE(alerts->alerts.empty());
    // One delegate serves every relaunch, so its events span all the runs.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"displayed", "later", "displayed", "rate"}));
}

TEST_F(RatingPromptTest, ASoftwareCentreThatDoesNotOpenIsSaid) {
    for (int i = 0; i < 3; ++i)
        prompt.appLaunched(false);
    auto run = relaunch(3);
    // The opener now reports failure, so the answer must end in an error alert that names the
    // address.
    links->result = false;
    ASSERT_TRUE(alerts->tapAction("Rate Tarvo"));
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, std::optional<std::string>("Could Not Open the Software Centre"));
    EXPECT_NE(alerts->alerts[0].message->find("appstream://tarvo.desktop"), std::string::npos);
}

TEST_F(RatingPromptTest, DecliningEndsTheQuestions) {
    for (int i = 0; i < 3; ++i)
        prompt.appLaunched(false);
    auto run = relaunch(3);
    ASSERT_TRUE(alerts->tapAction(RatingPrompt::kDeclineButtonTitle));
    // The refusal is kept in the store itself, where every later run reads it.
    EXPECT_TRUE(store.boolForKey(TRRatingPromptDeclinedKey));
    run = relaunch(100);
    EXPECT_TRUE(alerts->alerts.empty());
    EXPECT_TRUE(links->urls.empty());
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"displayed", "declined"}));
}

} // namespace
} // namespace tarvo
