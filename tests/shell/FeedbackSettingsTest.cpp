// The feedback portal's storage and mail link, its screens keeping what is typed, and the settings
// page writing the same preferences as the rest of the program.
#include "platform/camera/CaptureDevice.h"
#include "platform/feedback/FeedbackMail.h"
#include "platform/feedback/FeedbackStore.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/panorama/PanoramaService.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/NotificationCenter.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/FeedbackPortal.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UiHarness.h"
#include "services/TRSettingsManager.h"
#include "shell/FeedbackViewControllers.h"
#include "shell/SettingsViewController.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <QUrl>
#include <QUrlQuery>
#include <fstream>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct FeedbackTest : ::testing::Test {
    QTemporaryDir dir;
    std::filesystem::path file() const { return std::filesystem::path(dir.path().toStdString()) / "feedback.json"; }
};

FeedbackEntry idea(const QString& title, const QString& text) {
    FeedbackEntry e;
    e.kind = FeedbackKind::Idea;
    e.title = title;
    e.text = text;
    return e;
}

} // namespace

TEST_F(FeedbackTest, EntriesAndDraftsSurviveAReopen) {
    {
        // The inner scope destroys the first store before a second one reads the same file, so
        // everything checked afterwards must have come from disk and not from memory.
        FeedbackStore store(file());
        ASSERT_TRUE(store.save(idea(QStringLiteral("Moon rise alarm"), QStringLiteral("Ring me"))));
        FeedbackEntry draft;
        draft.kind = FeedbackKind::Message;
        draft.title = QStringLiteral("Half typed");
        draft.email = QStringLiteral("me@example.org");
        ASSERT_TRUE(store.saveDraft(draft));
    }
    FeedbackStore reopened(file());
    const auto ideas = reopened.entries(FeedbackKind::Idea);
    ASSERT_EQ(ideas.size(), 1u);
    EXPECT_EQ(ideas[0].title, QStringLiteral("Moon rise alarm"));
    // The entry was saved without an identifier, so a non-empty one shows that saving assigns one.
    EXPECT_FALSE(ideas[0].identifier.isEmpty());
    EXPECT_TRUE(reopened.entries(FeedbackKind::Message).empty());
    // Drafts are kept per kind and apart from saved entries. Only the Message draft exists, so
    // asking for the Idea draft gives an empty optional.
    ASSERT_TRUE(reopened.draft(FeedbackKind::Message));
    EXPECT_EQ(reopened.draft(FeedbackKind::Message)->email, QStringLiteral("me@example.org"));
    EXPECT_FALSE(reopened.draft(FeedbackKind::Idea));
}

TEST_F(FeedbackTest, AnUnreadableFileIsKeptAsideAndNothingIsLostAfterwards) {
    { std::ofstream(file()) << "{ not json"; }
    // A store opened over a file that does not parse starts empty instead of failing.
    FeedbackStore store(file());
    EXPECT_TRUE(store.entries(FeedbackKind::Idea).empty());
    ASSERT_TRUE(store.save(idea(QStringLiteral("A"), QStringLiteral("B"))));
    // By the first successful save, the unreadable file is kept under its own name with .corrupt
    // appended. A fresh store then reads the new file with its one idea.
    std::filesystem::path corrupt = file();
    corrupt += ".corrupt";
    EXPECT_TRUE(std::filesystem::exists(corrupt));
    EXPECT_EQ(FeedbackStore(file()).entries(FeedbackKind::Idea).size(), 1u);
}

TEST_F(FeedbackTest, AFailedWriteKeepsTheStoreAsItWas) {
    // A plain file stands where the store's folder would have to be, so any write beneath it must
    // fail.
    const auto blocked = std::filesystem::path(dir.path().toStdString()) / "file-not-folder";
    { std::ofstream(blocked) << "x"; }
    FeedbackStore store(blocked / "feedback.json");
    // The save gives an empty optional with a message in lastError. The refused entry must not
    // linger in memory either.
    EXPECT_FALSE(store.save(idea(QStringLiteral("A"), QStringLiteral("B"))));
    EXPECT_FALSE(store.lastError().isEmpty());
    EXPECT_TRUE(store.entries(FeedbackKind::Idea).empty());
}

// Whatever would take the file past its 8 MiB limit is refused with a message when written, so
// the file always reads back with everything that was kept.
TEST_F(FeedbackTest, WhatWouldPassTheSizeLimitIsRefusedAndTheRestReadsBack) {
    // Each case writes through one store and returns true only if every write was accepted, so a
    // refusal anywhere makes it false.
    struct Case {
        const char* name;
        std::function<bool(FeedbackStore&)> write;
    };
    // 3 << 20 is 3,145,728 characters, 3 MiB of one-byte text. Two of these fit under the 8 MiB
    // limit; a third does not.
    const QString threeMiB(3 << 20, QLatin1Char('a'));
    // The last case writes 2 << 20 characters of U+0001. Each one is expected to take an escape
    // several bytes long when written, so text whose length is under the limit still grows past
    // it.
    const std::vector<Case> cases = {
        {"one long idea",
         [](FeedbackStore& s) {
             // 9 << 20 characters is 9 MiB in one entry, over the limit on its own.
             return s.save(idea(QStringLiteral("Long"), QString(9 << 20, QLatin1Char('x')))).has_value();
         }},
        {"a third long idea",
         [&](FeedbackStore& s) {
             // The && stops at the first refusal. Ideas 1 and 2 make about 6 MiB and are kept; the
             // third would reach about 9 MiB and is refused.
             return s.save(idea(QStringLiteral("1"), threeMiB)) && s.save(idea(QStringLiteral("2"), threeMiB)) &&
                    s.save(idea(QStringLiteral("3"), threeMiB));
         }},
        {"a draft over kept ideas",
         [&](FeedbackStore& s) {
             // Returning true if either of the first two saves fails makes the case fail. So the
             // case checks that those 6 MiB are accepted and that only the 3 MiB draft on top is
             // refused.
             if (!s.save(idea(QStringLiteral("1"), threeMiB)) || !s.save(idea(QStringLiteral("2"), threeMiB)))
                 return true;
             FeedbackEntry draft = idea(QStringLiteral("draft"), threeMiB);
             return s.saveDraft(draft);
         }},
        {"control characters that grow when written",
         [](FeedbackStore& s) { return s.save(idea(QStringLiteral("c"), QString(2 << 20, QChar(1)))).has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file, since the previous case's store may have written one.
        std::filesystem::remove(file());
        FeedbackStore store(file());
        EXPECT_FALSE(c.write(store));
        // The refusal must be reported with a message naming the limit, not dropped silently.
        EXPECT_TRUE(store.lastError().contains(QStringLiteral("8 MiB"))) << store.lastError().toStdString();
        // A second store reading the file must see exactly what the writing store still holds in
        // memory, so a refused write leaves disk and memory in step.
        FeedbackStore reread(file());
        EXPECT_EQ(reread.entries(FeedbackKind::Idea).size(), store.entries(FeedbackKind::Idea).size());
        EXPECT_EQ(reread.draft(FeedbackKind::Idea).has_value(), store.draft(FeedbackKind::Idea).has_value());
        std::filesystem::path corrupt = file();
        corrupt += ".corrupt";
        // No .corrupt file means the file on disk still parsed after the refusal.
        EXPECT_FALSE(std::filesystem::exists(corrupt));
    }
}

TEST(FeedbackMail, MailtoIsPercentEncodedAndRefusesAddressesThatAddHeaders) {
    const QString address = QStringLiteral("team@site.test");
    FeedbackEntry message;
    message.kind = FeedbackKind::Message;
    // The title holds a non-ASCII letter, spaces and &, ?, = and #, each of which would split or
    // end the query if left as typed.
    message.title = QStringLiteral("Ä & b?=c #1");
    message.text = QStringLiteral("line one\nline two 100%");
    message.email = QStringLiteral("me@example.org");
    const QString url = feedbackMailtoURL(address, QStringLiteral("7"), message);
    EXPECT_TRUE(url.startsWith(QStringLiteral("mailto:team@site.test?subject=")));
    EXPECT_FALSE(url.contains(QLatin1Char(' ')));
    EXPECT_EQ(url.count(QLatin1Char('&')), 1); // only the separator of subject and body
    EXPECT_EQ(url.count(QLatin1Char('#')), 0);
    // Parsing the link back with QUrlQuery and fully decoding each item must give back the
    // original title and body, so nothing is lost to the encoding.
    const QUrlQuery query(QUrl(url).query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), message.title);
    // The body's "\n" line breaks come back as "\r\n". The sender's email follows after a blank
    // line as a reply note.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("line one\r\nline two 100%\r\n\r\nPlease reply to: me@example.org"));

    // An idea's subject starts with a percent-encoded bracketed prefix holding the kind and the
    // forum id passed in, followed by the title.
    EXPECT_TRUE(feedbackMailtoURL(address, QStringLiteral("7"), idea(QStringLiteral("T"), QStringLiteral("x")))
                    .contains(QStringLiteral("subject=%5BIdea%2C%20forum%207%5D%20T")));

    // Each refused address would add a query part or a second recipient, holds a space, is empty
    // or has no at-sign. Every one of them yields an empty string instead of a link.
    for (const char* bad :
         {"a@b.test?bcc=c@d.test", "a@b.test&cc=x@y.test", "a b@c.test", "", "nobody", "a@b.test,c@d.test"})
        EXPECT_TRUE(feedbackMailtoURL(QString::fromLatin1(bad), QStringLiteral("7"), message).isEmpty()) << bad;
}

TEST(FeedbackMail, ConfigurationComesFromThePreferences) {
    QTemporaryDir dir;
    PreferenceStore store(std::filesystem::path(dir.path().toStdString()) / "p.plist");
    // With nothing stored, neither a portal configuration nor a mail address exists.
    EXPECT_FALSE(feedbackPortalConfigurationFromPreferences(store));
    EXPECT_FALSE(feedbackMailAddress(store));
    registerFeedbackDefaults(store); // no site and no address are built in
    EXPECT_FALSE(feedbackPortalConfigurationFromPreferences(store));
    EXPECT_FALSE(feedbackMailAddress(store));
    // A site and a forum id make a configuration, and both are read back unchanged.
    store.setString(TRFeedbackSitePreferenceKey, "https://mine.test");
    store.setString(TRFeedbackForumIdPreferenceKey, "42");
    ASSERT_TRUE(feedbackPortalConfigurationFromPreferences(store));
    EXPECT_EQ(feedbackPortalConfigurationFromPreferences(store)->site, "https://mine.test");
    EXPECT_EQ(feedbackPortalConfigurationFromPreferences(store)->forumId, "42");
    store.setString(TRFeedbackMailAddressPreferenceKey, "team@mine.test");
    EXPECT_TRUE(feedbackMailAddress(store));
    // An address with a query part in it is refused here just as feedbackMailtoURL refuses it.
    store.setString(TRFeedbackMailAddressPreferenceKey, "x@y.test?bcc=z@w.test");
    EXPECT_FALSE(feedbackMailAddress(store));
    // placeholders count as not set up
    for (const char* site : {"https://feedback.tarvo.example", "https://tarvo.example.org/feedback", "not a site"}) {
        // Sites on names reserved for examples, and text that is no URL, give no configuration.
        store.setString(TRFeedbackSitePreferenceKey, site);
        EXPECT_FALSE(feedbackPortalConfigurationFromPreferences(store)) << site;
    }
    for (const char* address : {"feedback@tarvo.example", "me@EXAMPLE.COM", "a@b.invalid"}) {
        // Addresses on reserved names are refused too, including one whose domain is written in
        // capitals.
        store.setString(TRFeedbackMailAddressPreferenceKey, address);
        EXPECT_FALSE(feedbackMailAddress(store)) << address;
    }
}

namespace {
// The feedback screens use the shared store at its default path and the process-wide link opener
// and portal, so each test resets all three.
struct FeedbackScreensTest : ::testing::Test {
    std::shared_ptr<RecordingLinkOpener> links = std::make_shared<RecordingLinkOpener>();
    void SetUp() override {
        // The shared store is dropped and its file deleted, so no draft or entry from an earlier
        // test fills the screens.
        FeedbackStore::resetSharedForTesting();
        std::filesystem::remove(FeedbackStore::defaultPath());
        // Links go to a recorder, so sending records the mailto link instead of opening a mail
        // program.
        ApplicationLinks::setOpener(links);
        // The portal starts configured with forum id 7, which the expected subject prefixes carry.
        FeedbackPortal::initialize({"https://feedback.test", "7", false, true});
    }
    void TearDown() override {
        // Undoes each SetUp step, so later tests see no portal configuration, no opener and no
        // shared store.
        FeedbackPortal::resetForTesting();
        ApplicationLinks::setOpener(nullptr);
        FeedbackStore::resetSharedForTesting();
    }
};
} // namespace

TEST_F(FeedbackScreensTest, TypingIsKeptAsADraftAndSendingOpensTheMailProgram) {
    // The compose screen reads its address from the standard preferences. The key is removed near
    // the end so later tests don't inherit it.
    PreferenceStore::standard().setString(TRFeedbackMailAddressPreferenceKey, "feedback@tarvo.test");
    {
        auto* compose = new FeedbackComposeViewController(FeedbackKind::Idea);
        auto window = UiHarness::showInWindow(compose);
        // With title and text empty, sending is not possible yet.
        EXPECT_FALSE(compose->sendButton()->isEnabled());
        compose->titleField()->setText(QStringLiteral("Golden hour reminder"));
        compose->textView()->setText(QStringLiteral("Tell me an hour before."));
        // The window closes mid-typing: the store on disk has it.
    }
    // Dropping the shared store makes the next screen load from the file. This shows the draft was
    // written, not only held in memory.
    FeedbackStore::resetSharedForTesting();
    auto* compose = new FeedbackComposeViewController(FeedbackKind::Idea);
    auto window = UiHarness::showInWindow(compose);
    EXPECT_EQ(compose->titleField()->text(), QStringLiteral("Golden hour reminder"));
    EXPECT_EQ(compose->textView()->toPlainText(), QStringLiteral("Tell me an hour before."));
    ASSERT_TRUE(compose->sendButton()->isEnabled());
    UiHarness::tap(compose->sendButton());
    UiHarness::settle();
    // Exactly one link was opened: the mailto link for the stored address, with the idea prefix
    // and forum 7 in its subject.
    ASSERT_EQ(links->urls.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(links->urls[0])
                    .startsWith(QStringLiteral("mailto:feedback@tarvo.test?subject=%5BIdea%2C%20forum%207%5D")));
    // Sending stores the idea as an entry marked as handed to mail. It also clears the Idea draft,
    // as checked further down.
    const auto ideas = FeedbackStore::shared().entries(FeedbackKind::Idea);
    ASSERT_EQ(ideas.size(), 1u);
    EXPECT_TRUE(ideas[0].handedToMail);
    // The address now has a query part. The second screen's send returns false, opens no link and
    // keeps its text as the Message draft.
    PreferenceStore::standard().setString(TRFeedbackMailAddressPreferenceKey, "x@y.test?cc=z@w.test");
    auto* other = new FeedbackComposeViewController(FeedbackKind::Message);
    auto otherWindow = UiHarness::showInWindow(other);
    other->titleField()->setText(QStringLiteral("Hi"));
    other->textView()->setText(QStringLiteral("Text"));
    EXPECT_FALSE(other->send()); // an address that would add a recipient is refused
    EXPECT_EQ(links->urls.size(), 1u);
    EXPECT_TRUE(FeedbackStore::shared().draft(FeedbackKind::Message)); // and nothing typed is lost
    PreferenceStore::standard().removeObjectForKey(TRFeedbackMailAddressPreferenceKey);
    EXPECT_FALSE(FeedbackStore::shared().draft(FeedbackKind::Idea));
    // The first screen, still shown, reports the handoff to the mail program in its status line.
    EXPECT_TRUE(compose->statusLabel()->text().contains(QStringLiteral("mail program")));

    auto* list = new FeedbackSuggestionsViewController;
    auto listWindow = UiHarness::showInWindow(list);
    // The ideas list is shown and saved as a screenshot in the grab directory.
    UiHarness::grab(listWindow.get(), UiHarness::grabDirectory() + QStringLiteral("/feedback-ideas.png"));
}

TEST_F(FeedbackScreensTest, PortalNotSetUpSaysSoAndShowsNoScreen) {
    // Undoes the fixture's configuration, so the portal starts unconfigured.
    FeedbackPortal::resetForTesting();
    auto* root = new FeedbackRootViewController(QString::fromLatin1(kFeedbackScreenWelcome));
    auto* nav = new NavigationController(root);
    auto window = UiHarness::showInWindow(nav);
    UiHarness::settle();
    // Without a configuration the root pushes nothing and says the portal is not set up.
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_TRUE(root->statusLabel()->text().contains(QStringLiteral("not set up")));
    // On the standard preferences, registered defaults alone give no configuration, but a stored
    // site gives one.
    registerFeedbackDefaults(PreferenceStore::standard());
    EXPECT_FALSE(feedbackPortalConfigurationFromPreferences(PreferenceStore::standard()));
    PreferenceStore::standard().setString(TRFeedbackSitePreferenceKey, "https://feedback.tarvo.test");
    const auto configuration = feedbackPortalConfigurationFromPreferences(PreferenceStore::standard());
    // The key is removed right after reading, so the standard preferences stay clean. The
    // configuration was already read into a local value.
    PreferenceStore::standard().removeObjectForKey(TRFeedbackSitePreferenceKey);
    ASSERT_TRUE(configuration);
    // Initializing the portal after the root was shown is enough: the next push goes through and
    // adds a second screen.
    FeedbackPortal::initialize(*configuration);
    root->pushNextView();
    EXPECT_EQ(nav->viewControllers().size(), 2);
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/feedback-welcome.png"));
}

TEST_F(FeedbackScreensTest, NotSetUpLeadsToTheSettingsWhereTheSiteOpensThePortalWithoutARestart) {
    PreferenceStore& store = PreferenceStore::standard();
    FeedbackPortal::resetForTesting();
    registerFeedbackDefaults(store);
    // While this token lives, the portal follows the feedback preferences. Settings written later
    // configure or unconfigure it without a restart, as the end of the test checks.
    const ObservationToken following = followFeedbackPreferences(store);
    // Going to settings from the program now opens the in-app settings page, which the root's
    // settings button relies on.
    SettingsViewController::installAsApplicationSettingsPage();
    auto* root = new FeedbackRootViewController(QString::fromLatin1(kFeedbackScreenWelcome));
    auto* nav = new NavigationController(root);
    auto window = UiHarness::showInWindow(nav);
    UiHarness::settle();
    // The root shows the exact not-set-up text and a visible settings button.
    EXPECT_EQ(root->statusLabel()->text(), QString::fromLatin1(kFeedbackNotSetUpText));
    ASSERT_TRUE(root->settingsButton()->isVisible());
    UiHarness::tap(root->settingsButton());
    UiHarness::settle();
    // The tap leaves the settings page as the window's top view controller.
    auto* page = qobject_cast<SettingsViewController*>(window->topViewController());
    ASSERT_NE(page, nullptr);
    // opened at its Feedback section: the site's field in view and ready for the address
    QWidget* viewport = page->findChild<QScrollArea*>()->viewport();
    // The site field's rectangle, mapped into viewport coordinates, must lie wholly inside the
    // viewport. The scroll bar must have moved down to bring it there.
    const QRect field(page->feedbackSiteField()->mapTo(viewport, QPoint(0, 0)), page->feedbackSiteField()->size());
    EXPECT_TRUE(viewport->rect().contains(field));
    EXPECT_GT(page->findChild<QScrollArea*>()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(page->focusWidget(), page->feedbackSiteField());
    EXPECT_TRUE(page->feedbackSiteField()->text().isEmpty()); // empty out of the box
    EXPECT_TRUE(page->feedbackMailField()->text().isEmpty());

    // Checked as typed; what is refused is not stored and stays in the field.
    page->feedbackSiteField()->setFocus();
    // Typed key by key, the word has no scheme, so the note switches to the refused text.
    for (QChar c : QStringLiteral("feedback"))
        UiHarness::key(page->feedbackSiteField(), Qt::Key_unknown, Qt::NoModifier, QString(c));
    EXPECT_EQ(page->feedbackSiteNote()->text(), QString::fromLatin1(kFeedbackSiteRefused));
    // Set in one go, an address without an at-sign gets the refused note as well.
    page->feedbackMailField()->setText(QStringLiteral("ideas at tarvo.test"));
    EXPECT_EQ(page->feedbackMailNote()->text(), QString::fromLatin1(kFeedbackMailRefused));
    // Committing stores no refused value. The site key still reads back as an empty string, the
    // field keeps what was typed, and the portal stays unconfigured.
    page->commitTextFields();
    EXPECT_EQ(store.stringForKey(TRFeedbackSitePreferenceKey), std::optional<std::string>(""));
    EXPECT_EQ(page->feedbackSiteField()->text(), QStringLiteral("feedback"));
    EXPECT_FALSE(FeedbackPortal::configuration());

    // Valid values bring back the ordinary notes, without any commit.
    page->feedbackSiteField()->setText(QStringLiteral("https://feedback.tarvo.test"));
    page->feedbackMailField()->setText(QStringLiteral("ideas@tarvo.test"));
    EXPECT_EQ(page->feedbackSiteNote()->text(), QString::fromLatin1(kFeedbackSiteNote));
    EXPECT_EQ(page->feedbackMailNote()->text(), QString::fromLatin1(kFeedbackMailNote));
    // Done commits both fields. Through the followed preferences the portal gets its
    // configuration, the root pushes its first screen and hides the settings button.
    UiHarness::tap(page->doneButton());
    UiHarness::settle();
    EXPECT_EQ(feedbackMailAddress(store), std::optional<QString>(QStringLiteral("ideas@tarvo.test")));
    ASSERT_TRUE(FeedbackPortal::configuration());
    EXPECT_EQ(FeedbackPortal::configuration()->site, "https://feedback.tarvo.test");
    EXPECT_EQ(nav->viewControllers().size(), 2) << "the portal opens its first screen";
    EXPECT_FALSE(root->settingsButton()->isVisible());

    // Emptied again: not set up, at once.
    store.removeObjectForKey(TRFeedbackSitePreferenceKey);
    store.removeObjectForKey(TRFeedbackMailAddressPreferenceKey);
    EXPECT_FALSE(FeedbackPortal::configuration());
    // Clears the handler installed above, so later tests don't open this page.
    ApplicationLinks::setSettingsPageHandler({});
}

// An address refused for its host being one reserved for examples says so; others keep their notes.
TEST(SettingsPage, FeedbackAddressesAtExampleNamesAreRefusedForThatReason) {
    auto* page = new SettingsViewController;
    auto window = UiHarness::showInWindow(page);
    struct Case {
        const char* site;
        const char* mail;
        QString siteNote;
        QString mailNote;
    };
    // Each case pairs a site and an address with the note expected under each; the reserved notes
    // name the refused host. In the third case a wrong scheme and a missing at-sign get the plain
    // refused notes, even though the host is a reserved one.
    const Case cases[] = {
        {"https://example.org/feedback", "me@example.org",
         QString::fromLatin1(kFeedbackSiteReserved).arg(QStringLiteral("example.org")),
         QString::fromLatin1(kFeedbackMailReserved).arg(QStringLiteral("example.org"))},
        {"https://feedback.tarvo.example", "ideas@x.invalid",
         QString::fromLatin1(kFeedbackSiteReserved).arg(QStringLiteral("feedback.tarvo.example")),
         QString::fromLatin1(kFeedbackMailReserved).arg(QStringLiteral("x.invalid"))},
        {"ftp://example.org", "me at example.org", QString::fromLatin1(kFeedbackSiteRefused),
         QString::fromLatin1(kFeedbackMailRefused)},
        {"https://feedback.tarvo.test", "ideas@tarvo.test", QString::fromLatin1(kFeedbackSiteNote),
         QString::fromLatin1(kFeedbackMailNote)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        // Notes follow the text as soon as it is set; no commit is needed.
        page->feedbackSiteField()->setText(QString::fromLatin1(c.site));
        page->feedbackMailField()->setText(QString::fromLatin1(c.mail));
        EXPECT_EQ(page->feedbackSiteNote()->text(), c.siteNote);
        EXPECT_EQ(page->feedbackMailNote()->text(), c.mailNote);
    }
}

TEST(SettingsPage, EachControlWritesThePreferenceOfTheProgramWithItsNotice) {
    PreferenceStore& store = PreferenceStore::standard();
    // The manager is built on the standard preferences. The test expects exactly one notice for
    // each tapped control.
    TRSettingsManager manager(store, PreferenceStore::sharedGroup());
    // Counters for the two change notifications. t1 and t2 keep the observations alive for the
    // whole test.
    int unitNotices = 0, timeNotices = 0;
    auto t1 = NotificationCenter::defaultCenter().addObserver(TRUnitTypePreferenceChangedNotification, nullptr,
                                                              [&](const Notification&) { ++unitNotices; });
    auto t2 = NotificationCenter::defaultCenter().addObserver(TRTimeFormatPreferenceChangedNotification, nullptr,
                                                              [&](const Notification&) { ++timeNotices; });
    auto* page = new SettingsViewController;
    auto window = UiHarness::showInWindow(page);
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/settings-page.png"));
    // The data licence of the time zone boundaries is stated on the page.
    const auto* zoneNotice = page->findChild<QLabel*>(QStringLiteral("ZoneDataNotice"));
    ASSERT_NE(zoneNotice, nullptr);
    EXPECT_TRUE(zoneNotice->text().contains(QStringLiteral("Open Database License (ODbL)")))
        << zoneNotice->text().toStdString();
    // The page scrolls to the licence notice for a second screenshot, then back to the units
    // button so the taps below land on a visible control.
    if (auto* scroll = page->findChild<QScrollArea*>()) {
        scroll->ensureWidgetVisible(const_cast<QLabel*>(zoneNotice));
        UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/settings-page-about.png"));
        scroll->ensureWidgetVisible(page->imperialButton());
    }

    // Each tap writes its key at once and selects its button, and one tap of each kind gives
    // exactly one notice.
    UiHarness::tap(page->imperialButton());
    EXPECT_EQ(store.integerForKey(TRUnitsPreferenceKey), TRUnitTypeImperial);
    EXPECT_TRUE(page->imperialButton()->isSelected());
    UiHarness::tap(page->hours24Button());
    EXPECT_EQ(store.integerForKey(TRTimeFormatPreferenceKey), TRTimeFormat24Hour);
    EXPECT_EQ(unitNotices, 1);
    EXPECT_EQ(timeNotices, 1);

    page->remindersSwitch()->click(); // may lie below the visible part of the page
    // The settings query may answer on another thread, hence the atomic. -1 means no answer yet,
    // and the loop waits at most 200 × 10 ms, two seconds.
    std::atomic<int> status{-1};
    UserNotificationCenter::current().getNotificationSettings(
        [&](NotificationAuthorizationStatus s) { status = int(s); });
    for (int i = 0; i < 200 && status < 0; ++i)
        QThread::msleep(10);
    // The authorization must match the switch's final state, whichever way the click turned it.
    EXPECT_EQ(status, int(page->remindersSwitch()->isOn() ? NotificationAuthorizationStatus::Authorized
                                                          : NotificationAuthorizationStatus::Denied));

    page->tileURLField()->setText(QString());
    page->tileAttributionField()->setText(QStringLiteral(" My Tiles "));
    page->mbtilesField()->setText(QStringLiteral("/maps/world.mbtiles"));
    page->panoramaFolderField()->setText(QStringLiteral("/photos/pano"));
    // After the commit, the empty tile URL is stored as an empty string, the attribution is stored
    // with its spaces trimmed, and both paths are stored as typed.
    page->commitTextFields();
    EXPECT_EQ(store.stringForKey(TRMapTileURLTemplatePreferenceKey), std::optional<std::string>(""));
    EXPECT_EQ(store.stringForKey(TRMapTileAttributionPreferenceKey), std::optional<std::string>("My Tiles"));
    EXPECT_EQ(store.stringForKey(TRMapMBTilesPathPreferenceKey), std::optional<std::string>("/maps/world.mbtiles"));
    EXPECT_EQ(store.stringForKey(TRSVPanoramaFolderPreferenceKey), std::optional<std::string>("/photos/pano"));
    page->mbtilesField()->setText(QString());
    page->tileAttributionField()->setText(QString());
    // Emptied and committed again, the mbtiles path and attribution keys are removed rather than
    // stored empty.
    page->commitTextFields();
    EXPECT_FALSE(store.stringForKey(TRMapMBTilesPathPreferenceKey));
    EXPECT_FALSE(store.stringForKey(TRMapTileAttributionPreferenceKey));

    page->fieldOfViewBox()->setValue(62.5);
    // QDoubleSpinBox::setValue does not emit editingFinished, so the signal is emitted by hand to
    // make the page store the value.
    emit page->fieldOfViewBox()->editingFinished();
    EXPECT_DOUBLE_EQ(store.doubleForKey(TRCameraFieldOfViewPreferenceKey), 62.5);

    // Clicking the switch stores true under the reset key.
    page->resetSilencedSwitch()->click();
    EXPECT_TRUE(store.boolForKey(TRResetSilencedMessagesPreferenceKey));
    // Keys this test wrote are removed, so later tests see their defaults.
    for (const char* key : {TRMapTileURLTemplatePreferenceKey, TRSVPanoramaFolderPreferenceKey,
                            TRCameraFieldOfViewPreferenceKey, TRResetSilencedMessagesPreferenceKey})
        store.removeObjectForKey(key);
}

TEST(SettingsPage, EveryGoToSettingsOpensThisPage) {
    auto* root = new ViewController;
    auto window = UiHarness::showInWindow(root);
    auto links = std::make_shared<RecordingLinkOpener>();
    ApplicationLinks::setOpener(links);
    SettingsViewController::installAsApplicationSettingsPage();
    bool shown = false;
    // The callback gets true once the page is shown as the window's top view controller.
    ApplicationLinks::openSettings([&](bool ok) { shown = ok; });
    UiHarness::settle();
    EXPECT_TRUE(shown);
    EXPECT_NE(qobject_cast<SettingsViewController*>(window->topViewController()), nullptr);
    ApplicationLinks::openSettings(); // a second one while it is open shows no second page
    UiHarness::settle();
    EXPECT_EQ(qobject_cast<SettingsViewController*>(window->topViewController())->presentedViewController(), nullptr);
    // Settings open inside the program, so no link reaches the opener, while openURL still passes
    // straight through to it.
    EXPECT_TRUE(links->urls.empty());
    ApplicationLinks::openURL("https://x.test/");
    EXPECT_EQ(links->urls, std::vector<std::string>{"https://x.test/"});
    // Handler and opener are both put back, so later tests are unaffected.
    ApplicationLinks::setSettingsPageHandler({});
    ApplicationLinks::setOpener(nullptr);
}
