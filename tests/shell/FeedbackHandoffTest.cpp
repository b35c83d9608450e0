// Handing feedback to the mail program: an entry counts as mailed only once the mail program has
// it; when none opens it, or the text is too long for a mail address, it stays a draft with the
// address shown and "Copy Text" offered. The real desktop opener runs a stand-in xdg-open (also one
// that hangs). A text past the store's limit is kept in part, and the screen says how much.
#include "platform/feedback/FeedbackMail.h"
#include "platform/feedback/FeedbackStore.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/MainThread.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/DesktopLinkOpener.h"
#include "platform/ui/FeedbackPortal.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UiHarness.h"
#include "shell/FeedbackViewControllers.h"
#include "tests/support/FakeXdgOpen.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Keeps each address asked for and lets the test say when, and whether, it opened.
class DeferredLinkOpener : public LinkOpener {
public:
    void openURL(const std::string& url, std::function<void(bool)> completion) override {
        urls.push_back(url);
        pending.push_back(std::move(completion));
    }
    void complete(bool opened) {
        auto completion = pending.front();
        pending.erase(pending.begin());
        if (completion)
            completion(opened);
    }
    std::vector<std::string> urls;
    std::vector<std::function<void(bool)>> pending;
};

const QString kAddress = QStringLiteral("ideas@tarvo-feedback.test");

struct FeedbackHandOffTest : ::testing::Test {
    void SetUp() override {
        FeedbackStore::resetSharedForTesting();
        std::filesystem::remove(FeedbackStore::defaultPath());
        FeedbackPortal::initialize({"https://feedback.test", "7", false, true});
        PreferenceStore::standard().setString(TRFeedbackMailAddressPreferenceKey, kAddress.toStdString());
    }
    void TearDown() override {
        PreferenceStore::standard().removeObjectForKey(TRFeedbackMailAddressPreferenceKey);
        FeedbackPortal::resetForTesting();
        ApplicationLinks::setOpener(nullptr);
        FeedbackStore::resetSharedForTesting();
    }
    FeedbackComposeViewController* compose = nullptr;
    std::unique_ptr<PhoneWindow> window;
    void write(const QString& title, const QString& text) {
        compose = new FeedbackComposeViewController(FeedbackKind::Idea);
        window = UiHarness::showInWindow(compose);
        compose->titleField()->setText(title);
        compose->textView()->setPlainText(text);
    }
    static std::vector<FeedbackEntry> ideas() { return FeedbackStore::shared().entries(FeedbackKind::Idea); }
};

} // namespace

TEST_F(FeedbackHandOffTest, AnIdeaIsMarkedMailedOnlyOnceTheMailProgramHasIt) {
    auto links = std::make_shared<DeferredLinkOpener>();
    ApplicationLinks::setOpener(links);
    write(QStringLiteral("Moon phase widget"), QStringLiteral("Show tonight's phase."));
    UiHarness::tap(compose->sendButton());
    ASSERT_EQ(links->urls.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(links->urls[0]).startsWith(QStringLiteral("mailto:") + kAddress));
    // under way: nothing is mailed yet, the draft is there, a second tap sends nothing more
    EXPECT_TRUE(ideas().empty());
    EXPECT_TRUE(FeedbackStore::shared().draft(FeedbackKind::Idea));
    EXPECT_FALSE(compose->sendButton()->isEnabled());
    EXPECT_FALSE(compose->send());
    EXPECT_EQ(links->urls.size(), 1u);

    links->complete(true);
    ASSERT_EQ(ideas().size(), 1u);
    EXPECT_TRUE(ideas()[0].handedToMail);
    EXPECT_FALSE(FeedbackStore::shared().draft(FeedbackKind::Idea));
    EXPECT_TRUE(compose->statusLabel()->text().contains(QStringLiteral("Your mail program has the text")));
    EXPECT_FALSE(compose->copyButton()->isVisible());
}

TEST_F(FeedbackHandOffTest, WhenNoMailProgramOpensTheTextStaysADraftReadyToCopy) {
    DesktopLinkOpener::install();
    write(QStringLiteral("Eclipse alerts"), QStringLiteral("Remind me of eclipses.\nA day before."));
    {
        test::FakeXdgOpen xdgOpen(3); // no mail program is set up
        UiHarness::tap(compose->sendButton());
        ASSERT_TRUE(processMainThreadEventsUntil([&] { return compose->copyButton()->isVisible(); }, 10000));
        EXPECT_TRUE(xdgOpen.asked().startsWith(QStringLiteral("mailto:") + kAddress));
    }
    EXPECT_TRUE(ideas().empty()); // not listed as mailed, nor at all
    ASSERT_TRUE(FeedbackStore::shared().draft(FeedbackKind::Idea));
    EXPECT_EQ(FeedbackStore::shared().draft(FeedbackKind::Idea)->title, QStringLiteral("Eclipse alerts"));
    EXPECT_TRUE(compose->statusLabel()->text().contains(QStringLiteral("No mail program opened")));
    EXPECT_TRUE(compose->statusLabel()->text().contains(kAddress));
    EXPECT_TRUE(compose->sendButton()->isEnabled()); // the user may try again
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/feedback-not-mailed.png"));

    UiHarness::tap(compose->copyButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("To: %1\nSubject: [Idea, forum 7] Eclipse alerts\n\nRemind me of eclipses.\nA day before.")
                  .arg(kAddress));

    // with a mail program, the same screen sends it
    test::FakeXdgOpen xdgOpen(0);
    UiHarness::tap(compose->sendButton());
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !ideas().empty(); }, 10000));
    EXPECT_TRUE(ideas()[0].handedToMail);
    EXPECT_FALSE(compose->copyButton()->isVisible());
}

TEST_F(FeedbackHandOffTest, ATextTooLongForAMailAddressIsKeptForCopyingInstead) {
    auto links = std::make_shared<RecordingLinkOpener>();
    ApplicationLinks::setOpener(links);
    write(QStringLiteral("Long story"), QString(kLongestMailtoURL, QLatin1Char('x')));
    EXPECT_FALSE(compose->send());
    EXPECT_TRUE(links->urls.empty());
    EXPECT_TRUE(ideas().empty());
    EXPECT_TRUE(FeedbackStore::shared().draft(FeedbackKind::Idea));
    EXPECT_TRUE(compose->copyButton()->isVisible());
    EXPECT_TRUE(compose->statusLabel()->text().contains(QStringLiteral("too long")));
    EXPECT_TRUE(compose->statusLabel()->text().contains(kAddress));
    UiHarness::tap(compose->copyButton());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QString(kLongestMailtoURL, QLatin1Char('x'))));

    // one a mail address holds still goes by mail
    compose->textView()->setPlainText(QString(2000, QLatin1Char('y')));
    EXPECT_TRUE(compose->send());
    EXPECT_EQ(links->urls.size(), 1u);
}

TEST_F(FeedbackHandOffTest, APlaceholderAddressIsNotSetUp) {
    auto links = std::make_shared<RecordingLinkOpener>();
    ApplicationLinks::setOpener(links);
    for (const char* placeholder : {"feedback@tarvo.example", "team@example.org", ""}) {
        SCOPED_TRACE(placeholder);
        PreferenceStore::standard().setString(TRFeedbackMailAddressPreferenceKey, placeholder);
        write(QStringLiteral("Title"), QStringLiteral("Text"));
        EXPECT_FALSE(compose->send());
        EXPECT_TRUE(compose->statusLabel()->text().contains(QStringLiteral("not set up")));
    }
    EXPECT_TRUE(links->urls.empty());
}

TEST_F(FeedbackHandOffTest, MyIdeasListsAKeptDraftAndTheSiteLineOpensTheSite) {
    auto opener = std::make_shared<DeferredLinkOpener>();
    ApplicationLinks::setOpener(opener);
    // nothing written: the list says so
    auto* ideasScreen = new FeedbackSuggestionsViewController;
    window = UiHarness::showInWindow(ideasScreen);
    EXPECT_EQ(ideasScreen->list()->count(), 0);
    // a draft kept (no mail program took it) is listed first, and is not "no ideas"
    FeedbackEntry draft;
    draft.kind = FeedbackKind::Idea;
    draft.title = QStringLiteral("Eclipse alerts");
    draft.text = QStringLiteral("Remind me.");
    ASSERT_TRUE(FeedbackStore::shared().saveDraft(draft));
    ideasScreen->reload();
    ASSERT_EQ(ideasScreen->list()->count(), 1);
    EXPECT_TRUE(ideasScreen->list()->item(0)->text().startsWith(QStringLiteral("Eclipse alerts\nDraft")));
    for (QLabel* label : ideasScreen->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text().startsWith(QStringLiteral("No ideas yet")));
    // Tab reaches the list (Up/Down and Return work on it)
    EXPECT_TRUE(ideasScreen->list()->focusPolicy() & Qt::TabFocus);

    // the site's line on the welcome screen hands the site to the browser
    auto* welcome = new FeedbackWelcomeViewController;
    window = UiHarness::showInWindow(welcome);
    ASSERT_TRUE(welcome->siteButton()->isVisible());
    EXPECT_EQ(welcome->siteButton()->currentTitle(), QStringLiteral("https://feedback.test"));
    ASSERT_TRUE(UiHarness::pressKeys(window.get(), QStringLiteral("Tab>FeedbackSite Return")));
    EXPECT_EQ(opener->urls, std::vector<std::string>{"https://feedback.test"});
}

// New Idea opens with the keyboard in its first field left to fill: the title, or the text when a
// kept draft already has one.
TEST_F(FeedbackHandOffTest, NewIdeaTakesTheKeyboardIntoItsFirstEmptyField) {
    auto typeInto = [](const QString& text) {
        for (QChar c : text)
            UiHarness::key(QApplication::focusWidget(), Qt::Key_unknown, Qt::NoModifier, QString(c));
    };
    auto openNewIdea = [&] {
        window.reset();
        auto* ideas = new FeedbackSuggestionsViewController;
        auto* nav = new NavigationController(ideas);
        window = UiHarness::showInWindow(nav);
        Button* newIdea = nullptr;
        for (Button* b : ideas->findChildren<Button*>())
            if (b->currentTitle() == QStringLiteral("New Idea"))
                newIdea = b;
        EXPECT_NE(newIdea, nullptr);
        if (newIdea)
            UiHarness::tap(newIdea);
        UiHarness::settle();
        return qobject_cast<FeedbackComposeViewController*>(nav->topViewController());
    };
    FeedbackComposeViewController* idea = openNewIdea();
    ASSERT_NE(idea, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), idea->titleField());
    typeInto(QStringLiteral("Moon"));
    EXPECT_EQ(idea->titleField()->text(), QStringLiteral("Moon"));

    idea = openNewIdea(); // the draft keeps the title: the text comes next
    ASSERT_NE(idea, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), idea->textView());
    typeInto(QStringLiteral("Rises"));
    EXPECT_EQ(idea->textView()->toPlainText(), QStringLiteral("Rises"));
}

// A mail program that never confirms (xdg-open hangs) is "not confirmed": the idea is not listed as
// mailed, the text stays a draft and can be copied.
TEST_F(FeedbackHandOffTest, AHandOffThatNeverConfirmsIsNotTakenForMailed) {
    DesktopLinkOpener::install();
    DesktopLinkOpener::setHandOffPatience(800);
    write(QStringLiteral("Eclipse alerts"), QStringLiteral("Remind me of eclipses."));
    test::FakeXdgOpen xdgOpen(0, 5);
    UiHarness::tap(compose->sendButton());
    const bool answered = processMainThreadEventsUntil([&] { return compose->copyButton()->isVisible(); }, 8000);
    DesktopLinkOpener::setHandOffPatience(DesktopLinkOpener::kHandOffPatienceMs);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(ideas().empty());
    ASSERT_TRUE(FeedbackStore::shared().draft(FeedbackKind::Idea));
    EXPECT_EQ(FeedbackStore::shared().draft(FeedbackKind::Idea)->text, QStringLiteral("Remind me of eclipses."));
    const QString status = compose->statusLabel()->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Not confirmed"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("has the text"))) << status.toStdString();
    EXPECT_TRUE(status.contains(kAddress));
    EXPECT_TRUE(compose->sendButton()->isEnabled());
}

// A text past the store's 8 MiB: the draft keeps the beginning that fits (read back from the file),
// and every message says how much is kept instead of "kept".
TEST_F(FeedbackHandOffTest, ATextPastTheStoresLimitSaysHowMuchIsKeptAndKeepsIt) {
    auto links = std::make_shared<RecordingLinkOpener>();
    ApplicationLinks::setOpener(links);
    QString text;
    // Three bytes a character mostly, so the file's limit is passed with a third as many characters.
    const QString line =
        QStringLiteral("\u4eca\u591c\u306f\u6708\u304c\u9045\u304f\u6607\u308a\u307e\u3059 \U0001F319\n");
    while (text.size() * 3 < (9 << 20))
        text += line;
    write(QStringLiteral("Long story"), text);
    const QString afterTyping = compose->statusLabel()->text();
    EXPECT_TRUE(afterTyping.contains(QStringLiteral("too long to keep whole"))) << afterTyping.toStdString();
    EXPECT_TRUE(compose->copyButton()->isVisible());

    FeedbackStore reread(FeedbackStore::defaultPath());
    const auto draft = reread.draft(FeedbackKind::Idea);
    ASSERT_TRUE(draft);
    EXPECT_GT(draft->text.size(), 1 << 20);
    EXPECT_LT(draft->text.size(), text.size());
    EXPECT_TRUE(text.startsWith(draft->text));
    EXPECT_FALSE(draft->text.back().isHighSurrogate());
    EXPECT_TRUE(afterTyping.contains(QLocale().toString(draft->text.size()))) << afterTyping.toStdString();

    EXPECT_FALSE(compose->send()); // far too long for a mail address
    const QString afterSend = compose->statusLabel()->text();
    EXPECT_TRUE(afterSend.contains(QStringLiteral("Only the first %L1").arg(draft->text.size())))
        << afterSend.toStdString();
    EXPECT_FALSE(afterSend.contains(QStringLiteral("It is kept here"))) << afterSend.toStdString();
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/feedback-kept-in-part.png"));
    UiHarness::tap(compose->copyButton());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(text)); // the whole text, not the kept part
}
