#pragma once
// The feedback portal: a welcome screen, the list of the user's ideas, the new-idea screen and the
// contact screen, in one navigation stack that the side menu keeps. Ideas and messages are kept
// in the data folder (FeedbackStore; drafts are saved as they are typed) and handed to the user's
// mail program as a filled-in mailto: address; the program itself sends nothing.
#include "platform/feedback/FeedbackStore.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class QLabel;
class QListWidget;

namespace tarvo {

class Button;
class NavigationController;
class NavigationMenuTableViewController;
class TextField;
class TextView;

// The portal's screen names.
inline constexpr char kFeedbackScreenWelcome[] = "welcome";
inline constexpr char kFeedbackScreenSuggestions[] = "suggestions";
inline constexpr char kFeedbackScreenNewSuggestion[] = "new_suggestion";
inline constexpr char kFeedbackScreenNewTicket[] = "new_ticket";

// The portal's look on its navigation stack and every screen in it.
void applyFeedbackStyle(NavigationController* navigationController);

// The codes reported to the portal's own usage tracker (kept as usage events "Feedback_<code>").
void trackFeedbackPortal(const QString& code);

// Something every portal screen has: the menu button when it is the first screen of the portal.
class FeedbackPortalScreen : public ViewController {
    Q_OBJECT
public:
    explicit FeedbackPortalScreen(QWidget* parent = nullptr);
    bool isFirstScreenOfPortal() const { return firstScreen_; }
    // The first screen has the menu button in place of the back button.
    void setFirstScreenOfPortal(bool first);
    // Opens the container's menu when closed, closes it when open.
    void toggleReveal();

protected:
    void loadView() override;
    // A screen of the portal by name, pushed on this screen's stack.
    void openPortalScreen(const QString& name);
    Button* revealButton_ = nullptr;

private:
    bool firstScreen_ = false;
};

// The portal's root: made with the name of the screen to open first, which it pushes once the
// portal is ready.
class FeedbackRootViewController : public FeedbackPortalScreen {
    Q_OBJECT
public:
    explicit FeedbackRootViewController(const QString& viewToLoad, QWidget* parent = nullptr);
    QString viewToLoad() const { return viewToLoad_; }
    // The menu button calls the menu's toggleReveal.
    void setRevealButtonTarget(NavigationMenuTableViewController* menu);
    // Shows the first screen when the portal is set up and the root is still alone on its stack.
    void pushNextView();
    QLabel* statusLabel() const { return statusLabel_; }
    // Shown with the not-set-up message: opens the settings page, where the site and address are set.
    Button* settingsButton() const { return settingsButton_; }

protected:
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString viewToLoad_;
    QLabel* statusLabel_ = nullptr;
    Button* settingsButton_ = nullptr;
    QPointer<NavigationMenuTableViewController> menu_;
    ObservationToken siteObservation_;
};

inline constexpr const char* kFeedbackNotSetUpText =
    "Feedback is not set up yet. Give the feedback site and the mail address ideas and messages go to in "
    "Settings; the portal opens as soon as the site is set.";

// A portal screen by name (nullptr for an unknown name).
FeedbackPortalScreen* makeFeedbackPortalScreen(const QString& name);

class FeedbackWelcomeViewController : public FeedbackPortalScreen {
    Q_OBJECT
public:
    explicit FeedbackWelcomeViewController(QWidget* parent = nullptr);
    Button* newIdeaButton() const { return newIdeaButton_; }
    Button* ideasButton() const { return ideasButton_; }
    Button* contactButton() const { return contactButton_; }
    // The feedback site's line: a link that opens the site (hidden without a site).
    Button* siteButton() const { return site_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* headline_ = nullptr;
    QLabel* body_ = nullptr;
    Button* site_ = nullptr;
    Button* newIdeaButton_ = nullptr;
    Button* ideasButton_ = nullptr;
    Button* contactButton_ = nullptr;
};

// The user's ideas, newest first, each with whether it went to the mail program; a tap (or Return)
// opens it. An idea still being written (the draft) comes first.
class FeedbackSuggestionsViewController : public FeedbackPortalScreen {
    Q_OBJECT
public:
    explicit FeedbackSuggestionsViewController(QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    void reload();

protected:
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    Button* newButton_ = nullptr;
};

// Writing an idea (kind Idea) or a message (kind Message). What is typed is kept as the draft at
// once; "Send by Mail" opens the mail program with it, and only once the mail program has it is the
// entry kept as mailed (a hand-off the desktop did not confirm is not). When no mail program opens
// it, or the text is too long for a mail address, it stays a draft and "Copy Text" puts it on the
// clipboard, with the address to mail it to shown. What the store could not keep of the text (past
// its size limit, or a failed write) is said on the screen, and "Copy Text" offered.
class FeedbackComposeViewController : public FeedbackPortalScreen {
    Q_OBJECT
public:
    explicit FeedbackComposeViewController(FeedbackKind kind, QWidget* parent = nullptr);
    // Edits a kept entry instead of the draft.
    void editEntry(const FeedbackEntry& entry);

    FeedbackKind kind() const { return kind_; }
    TextField* titleField() const { return titleField_; }
    TextField* emailField() const { return emailField_; }
    TextView* textView() const { return textView_; }
    Button* sendButton() const { return sendButton_; }
    Button* copyButton() const { return copyButton_; }
    QLabel* statusLabel() const { return status_; }
    // Hands the text to the mail program; when the program has it, keeps the entry as mailed and
    // clears the draft. False (with a message on the screen) when the title or text is missing, no
    // mail address is set up, the text is too long for a mail address, or a hand-off is under way.
    bool send();
    // Puts the mail (address, subject, text) on the clipboard.
    void copyText();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Typing goes into the first field left to fill (the title, else the text).
    void viewDidAppear(bool animated) override;

private:
    void textChanged();
    FeedbackEntry current() const;
    void refreshSendButton();
    QString forumId() const;
    // Says `message` (with %1 for the address) and offers "Copy Text".
    void offerCopy(const QString& message);
    void layoutButtons();
    // What the store holds of the text on screen, as the start of a sentence.
    QString whatIsKept() const;
    FeedbackKind kind_;
    // How many characters of the text the store holds (-1: the last write failed).
    qsizetype keptCharacters_ = 0;
    bool handingOff_ = false;
    QString editing_; // the identifier of the kept entry being edited, else empty (the draft)
    QDateTime created_;
    bool filling_ = false;
    QLabel* titleCaption_ = nullptr;
    QLabel* emailCaption_ = nullptr;
    QLabel* textCaption_ = nullptr;
    TextField* titleField_ = nullptr;
    TextField* emailField_ = nullptr;
    TextView* textView_ = nullptr;
    Button* sendButton_ = nullptr;
    Button* copyButton_ = nullptr;
    QRect buttonRow_; // where "Send by Mail" goes, shared with "Copy Text" when that is offered
    QLabel* status_ = nullptr;
};

} // namespace tarvo
