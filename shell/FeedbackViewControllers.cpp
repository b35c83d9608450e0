/*
 * Builds the screens of the feedback portal: a root screen that waits for a portal configuration
 * and then pushes the first named screen, a welcome screen, a list of the user's ideas, and a
 * compose screen for ideas or messages. Screens are created by name through
 * makeFeedbackPortalScreen and pushed onto the hosting navigation controller. The compose screen
 * saves every edit to the shared FeedbackStore, as a draft for new text or in place for an edited
 * entry, and hands the finished text to the mail program as a mailto URL. When the text cannot be
 * kept whole or handed off, a copy button puts the mail text on the clipboard instead.
 */
#include "shell/FeedbackViewControllers.h"

#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/feedback/FeedbackMail.h"
#include "platform/ui/FeedbackPortal.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"
#include "shell/SettingsViewController.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/ScreenHeader.h"
#include "platform/ui/TextField.h"
#include "services/TRAnalytics.h"
#include "shell/NavigationMenuTableViewController.h"
#include "shell/ScreenHeaderButtons.h"
#include "platform/ui/TRColors.h"
#include "shell/TRDesignableButton.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QStyle>
#include <cmath>

namespace tarvo {

namespace {

constexpr int kMargin = 20;

// Plain text format keeps stored or user-written text from being read as rich text. Word wrap is
// what lets heightForWidth report the wrapped height that the layouts use.
QLabel* makeLabel(const QString& text, const char* face, double points, std::uint32_t colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Fonts::font(QString::fromLatin1(face), points));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colorWithHex(colour));
    label->setPalette(pal);
    return label;
}

// Filled buttons are the primary action, with a blue background and white title; unfilled ones are
// blue outlines. Both kinds show the moon colour when pressed or disabled. refreshSendButton later
// overrides the background of the send button.
TRDesignableButton* makeActionButton(const QString& title, QWidget* parent, bool filled = true) {
    auto* button = new TRDesignableButton(title, parent);
    button->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 16));
    button->setCornerRadius(8);
    if (filled) {
        button->setBackgroundColor(colorWithHex(TRPalette::kBlue));
        button->setTitleColor(Qt::white);
    } else {
        button->setBorderWidth(1);
        button->setBorderColor(colorWithHex(TRPalette::kBlue));
        button->setTitleColor(colorWithHex(TRPalette::kBlue));
    }
    button->setTitleColor(colorWithHex(TRPalette::kMoon), Button::ControlState::Highlighted);
    button->setTitleColor(colorWithHex(TRPalette::kMoon), Button::ControlState::Disabled);
    return button;
}

// Applied both to the navigation controller and to each screen, so fields and lists look the same
// inside and outside the portal's stack.
const QString kStyleSheet =
    QStringLiteral("QLineEdit, QPlainTextEdit { background: #1F3B58; color: white; border: 1px solid #2B4E73;"
                   " border-radius: 6px; padding: 6px; selection-background-color: #2486F8; }"
                   "QLineEdit:focus, QPlainTextEdit:focus { border-color: #2486F8; }"
                   "QListWidget { background: #0F1C2C; color: white; border: none; }"
                   "QListWidget::item { padding: 12px 16px; border-bottom: 1px solid #1F3B58; }"
                   "QListWidget::item:selected { background: #1F3B58; }");

// Registers the feedback defaults on the standard store before every read, so the lookup also
// works when it is the first caller. An empty result means no address is configured, and sending
// by mail is refused.
std::optional<QString> mailAddress() {
    registerFeedbackDefaults(PreferenceStore::standard());
    return feedbackMailAddress(PreferenceStore::standard());
}

} // namespace

// Each portal style value is applied only when it is valid or differs from a default QFont, so an
// unset portal value leaves the bar's existing palette entry in place. The app's navy palette and
// stylesheet are then set on the whole controller regardless of the portal style.
void applyFeedbackStyle(NavigationController* navigationController) {
    if (!navigationController)
        return;
    const FeedbackPortalStyleSheet style = FeedbackPortal::styleSheet();
    if (QWidget* bar = navigationController->navigationBar()) {
        QPalette barPalette = bar->palette();
        if (style.navigationBarBackgroundColor.isValid()) {
            bar->setAutoFillBackground(true);
            barPalette.setColor(QPalette::Window, style.navigationBarBackgroundColor);
        }
        if (style.navigationBarTextColor.isValid())
            barPalette.setColor(QPalette::WindowText, style.navigationBarTextColor);
        if (style.navigationBarTintColor.isValid())
            barPalette.setColor(QPalette::ButtonText, style.navigationBarTintColor);
        bar->setPalette(barPalette);
        if (style.navigationBarFont != QFont())
            bar->setFont(style.navigationBarFont);
    }
    // the back arrow of the other screen headers
    navigationController->setBackButtonImage(AssetCatalog::icon(QString::fromLatin1(kImageBackWhite)),
                                             QSizeF(ScreenHeader::kIconSide, ScreenHeader::kIconSide));
    navigationController->setAutoFillBackground(true);
    QPalette pal = navigationController->palette();
    pal.setColor(QPalette::Window, colorWithHex(TRPalette::kNavy));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Base, colorWithHex(TRPalette::kPanel));
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, colorWithHex(TRPalette::kMoon));
    navigationController->setPalette(pal);
    navigationController->setStyleSheet(kStyleSheet);
}

// The code is prefixed, so the root's "o" logs the event Feedback_o.
void trackFeedbackPortal(const QString& code) { TRAnalytics::logEvent("Feedback_" + code.toStdString()); }

// ---- FeedbackPortalScreen --------------------------------------------------------------------

FeedbackPortalScreen::FeedbackPortalScreen(QWidget* parent) : ViewController(parent) {
    // Each screen fills its own navy background, so it does not depend on the hosting controller
    // being styled.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorWithHex(TRPalette::kNavy));
    setPalette(pal);
    setStyleSheet(kStyleSheet); // also outside the portal's stack
}

// Every screen gets a menu button, but it stays hidden until setFirstScreenOfPortal places it as
// the left bar item. A first-screen flag that was set before the view loaded is applied here.
void FeedbackPortalScreen::loadView() {
    revealButton_ = makeHeaderMenuButton(this);
    revealButton_->hide();
    connect(revealButton_, &QAbstractButton::clicked, this, [this] { toggleReveal(); });
    if (firstScreen_)
        setFirstScreenOfPortal(true);
}

// May be called before loadView; the flag is stored and applied once the button exists. The first
// screen hides the back button and shows the menu button in its place. Other screens get neither
// change and keep the normal back button.
void FeedbackPortalScreen::setFirstScreenOfPortal(bool first) {
    firstScreen_ = first;
    if (!revealButton_)
        return; // loadView puts it in place
    navigationItem()->setHidesBackButton(first);
    navigationItem()->setLeftBarButtonItem(first ? revealButton_ : nullptr);
}

// Does nothing when this screen is not inside a reveal controller.
void FeedbackPortalScreen::toggleReveal() {
    if (RevealViewController* reveal = RevealViewController::revealViewController(this))
        reveal->revealToggleAnimated(true);
}

// The new screen is created without a parent, so it is deleted when there is no navigation
// controller to take it.
void FeedbackPortalScreen::openPortalScreen(const QString& name) {
    FeedbackPortalScreen* screen = makeFeedbackPortalScreen(name);
    if (!screen)
        return;
    if (NavigationController* nav = navigationController())
        nav->pushViewController(screen, true);
    else
        delete screen;
}

// Maps portal screen names to new, unparented screens. The suggestion and ticket names both give
// the compose screen and differ only in its kind. Unknown names are logged and give nullptr, which
// the callers check.
FeedbackPortalScreen* makeFeedbackPortalScreen(const QString& name) {
    if (name == QLatin1String(kFeedbackScreenWelcome))
        return new FeedbackWelcomeViewController;
    if (name == QLatin1String(kFeedbackScreenSuggestions))
        return new FeedbackSuggestionsViewController;
    if (name == QLatin1String(kFeedbackScreenNewSuggestion))
        return new FeedbackComposeViewController(FeedbackKind::Idea);
    if (name == QLatin1String(kFeedbackScreenNewTicket))
        return new FeedbackComposeViewController(FeedbackKind::Message);
    qWarning("tarvo: no feedback screen named %s", qPrintable(name));
    return nullptr;
}

// ---- FeedbackRootViewController --------------------------------------------------------------

FeedbackRootViewController::FeedbackRootViewController(const QString& viewToLoad, QWidget* parent)
    : FeedbackPortalScreen(parent), viewToLoad_(viewToLoad) {
    // The root shows only a status text and a settings button. Its real content is the first
    // portal screen, which it pushes above itself once the portal is configured.
    setTitle(QStringLiteral("Feedback"));
    statusLabel_ = makeLabel(QString(), "AvenirNext-Medium", 16, TRPalette::kMoon, this);
    statusLabel_->setAlignment(Qt::AlignCenter);
    settingsButton_ = makeActionButton(QStringLiteral("Open Settings"), this);
    settingsButton_->setObjectName(QStringLiteral("feedbackSettingsButton"));
    settingsButton_->hide();
    // the settings page at its Feedback section, where the portal's address is set
    connect(settingsButton_, &QAbstractButton::clicked, this, [] {
        if (!SettingsViewController::presentOverCurrentWindow(SettingsViewController::Section::Feedback))
            ApplicationLinks::openSettings();
    });
    // Set in the settings page while this screen waits: the portal opens then, without a restart. The
    // portal's own follower of the setting runs first; the root looks once the notice has passed.
    QPointer<FeedbackRootViewController> self(this);
    // The weak pointer is checked again inside the queued call, because the root can be destroyed
    // between the preference change and the queued call running. A hidden root skips the call,
    // since viewDidAppear runs pushNextView again when it is shown.
    siteObservation_ = PreferenceStore::standard().observeKey(TRFeedbackSitePreferenceKey, [self](const std::string&) {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self && self->isVisible())
                    self->pushNextView();
            },
            Qt::QueuedConnection);
    });
}

// Loads the view first so that revealButton_ exists. It then replaces the button's default toggle
// with one that goes through the menu, and falls back to this screen's own reveal controller when
// menu_ is null.
void FeedbackRootViewController::setRevealButtonTarget(NavigationMenuTableViewController* menu) {
    menu_ = menu;
    loadViewIfNeeded();
    setFirstScreenOfPortal(true);
    disconnect(revealButton_, &QAbstractButton::clicked, this, nullptr);
    connect(revealButton_, &QAbstractButton::clicked, this, [this] {
        if (menu_)
            menu_->toggleReveal();
        else
            toggleReveal();
    });
}

// Each appearance retries, so a portal configured while the root was away opens on return.
void FeedbackRootViewController::viewDidAppear(bool animated) {
    FeedbackPortalScreen::viewDidAppear(animated);
    pushNextView();
}

// The label fills the top half plus 20 px, inset by twice the margin. For a 400×600 view the label
// is 320 wide and 320 high at x 40, and the button is 16 px below it at y 335.
void FeedbackRootViewController::resizeEvent(QResizeEvent*) {
    const int buttonHeight = 44;
    statusLabel_->setGeometry(kMargin * 2, 0, width() - kMargin * 4, height() / 2 + 20);
    settingsButton_->setGeometry(kMargin * 2, statusLabel_->geometry().bottom() + 16, width() - kMargin * 4,
                                 buttonHeight);
}

// Every call logs the open event. It then either shows the not-set-up text with the settings
// button, or clears them and pushes the first screen.
void FeedbackRootViewController::pushNextView() {
    trackFeedbackPortal(QStringLiteral("o"));
    // There is no sign-in, so no signed-in user to wait for; without a configuration the portal waits.
    if (!FeedbackPortal::configuration()) {
        statusLabel_->setText(QString::fromLatin1(kFeedbackNotSetUpText));
        statusLabel_->setWordWrap(true);
        settingsButton_->show();
        return;
    }
    statusLabel_->clear();
    settingsButton_->hide();
    NavigationController* nav = navigationController();
    // Pushes only when the root is alone on the stack and on top. Repeated calls, from each
    // appearance or each preference change, therefore never stack a second first screen.
    if (!nav || nav->viewControllers().size() != 1 || nav->topViewController() != this)
        return;
    FeedbackPortalScreen* first = makeFeedbackPortalScreen(viewToLoad_);
    if (!first)
        return;
    // A short fade of the stack as the first screen arrives.
    auto* fade = new QGraphicsOpacityEffect(nav);
    // The effect sits on the whole navigation controller and is removed when the animation
    // finishes, so the stack is not left carrying an opacity effect.
    nav->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", nav);
    // The duration scales with the app's animation setting. A scale of 0 gives duration 0, and
    // then the animation is not started.
    animation->setDuration(static_cast<int>(300 * Animation::durationScale()));
    animation->setStartValue(0.4);
    animation->setEndValue(1.0);
    connect(animation, &QPropertyAnimation::finished, nav, [nav] { nav->setGraphicsEffect(nullptr); });
    // The first screen hides its back button, so the user cannot step back to the bare root.
    first->setFirstScreenOfPortal(true);
    // Pushed without the slide; the fade is the only transition.
    nav->pushViewController(first, false);
    if (animation->duration() > 0)
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    else {
        delete animation;
        // With no animation to run, the effect is removed at once instead of waiting for a
        // finished signal that never comes.
        nav->setGraphicsEffect(nullptr);
    }
}

// ---- FeedbackWelcomeViewController -----------------------------------------------------------

FeedbackWelcomeViewController::FeedbackWelcomeViewController(QWidget* parent) : FeedbackPortalScreen(parent) {
    setTitle(QStringLiteral("Feedback"));
    headline_ = makeLabel(QStringLiteral("How can we help?"), "AvenirNext-DemiBold", 24, 0xFFFFFF, this);
    body_ = makeLabel(QStringLiteral("Share an idea for Tarvo or write to us. Your mail program opens with the text "
                                     "filled in, so you see exactly what is sent, and nothing leaves without you. "
                                     "Everything you write is also kept here."),
                      "AvenirNext-Regular", 15, TRPalette::kMoon, this);
    // The configuration is read once, when the screen is built. The site link is hidden when there
    // is no configuration or its site is empty.
    const auto configuration = FeedbackPortal::configuration();
    // the feedback site, as a link that opens it in the browser
    site_ = new Button(configuration ? QString::fromStdString(configuration->site) : QString(), this);
    site_->setObjectName(QStringLiteral("FeedbackSite"));
    site_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-Regular"), 13));
    site_->setTitleColor(colorWithHex(TRPalette::kBlue));
    site_->setTitleColor(colorWithHex(TRPalette::kMoon), Button::ControlState::Highlighted);
    site_->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    site_->setCursor(Qt::PointingHandCursor);
    site_->setAccessibleName(QStringLiteral("Open the feedback site"));
    site_->setVisible(!site_->currentTitle().isEmpty());
    connect(site_, &QAbstractButton::clicked, this,
            [this] { ApplicationLinks::openURLSayingFailure(site_->currentTitle().toStdString(), "Feedback Site"); });
    newIdeaButton_ = makeActionButton(QStringLiteral("Suggest an Idea"), this);
    ideasButton_ = makeActionButton(QStringLiteral("My Ideas"), this, false);
    contactButton_ = makeActionButton(QStringLiteral("Contact Us"), this, false);
    connect(newIdeaButton_, &QAbstractButton::clicked, this,
            [this] { openPortalScreen(QString::fromLatin1(kFeedbackScreenNewSuggestion)); });
    connect(ideasButton_, &QAbstractButton::clicked, this,
            [this] { openPortalScreen(QString::fromLatin1(kFeedbackScreenSuggestions)); });
    connect(contactButton_, &QAbstractButton::clicked, this,
            [this] { openPortalScreen(QString::fromLatin1(kFeedbackScreenNewTicket)); });
}

// Stacked from y 28: the headline, a 12 px gap, the body, a 28 px gap, then three 48 px buttons 60
// px apart, then the site link. A 30 px headline and an 80 px body put the buttons at y 178, 238
// and 298 and the link at 362.
void FeedbackWelcomeViewController::resizeEvent(QResizeEvent*) {
    const int w = width() - 2 * kMargin;
    int y = 28;
    headline_->setGeometry(kMargin, y, w, headline_->heightForWidth(w));
    y += headline_->height() + 12;
    body_->setGeometry(kMargin, y, w, body_->heightForWidth(w));
    y += body_->height() + 28;
    for (Button* b : {newIdeaButton_, ideasButton_, contactButton_}) {
        b->setGeometry(kMargin, y, w, 48);
        y += 60;
    }
    // The link is as wide as its title plus 8, capped at the content width, so only the text
    // itself is clickable.
    site_->setGeometry(kMargin, y + 4,
                       std::min(w, static_cast<int>(std::ceil(site_->titleIntrinsicSize().width())) + 8), 28);
}

// ---- FeedbackSuggestionsViewController -------------------------------------------------------

FeedbackSuggestionsViewController::FeedbackSuggestionsViewController(QWidget* parent) : FeedbackPortalScreen(parent) {
    setTitle(QStringLiteral("My Ideas"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("FeedbackIdeas"));
    list_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 15));
    list_->setWordWrap(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setFocusPolicy(Qt::TabFocus); // Up/Down pick an idea, Return opens it
    empty_ = makeLabel(QStringLiteral("No ideas yet. Your ideas are kept here, also those not mailed yet."),
                       "AvenirNext-Regular", 15, TRPalette::kMoon, this);
    empty_->setAlignment(Qt::AlignCenter);
    newButton_ = makeActionButton(QStringLiteral("New Idea"), this);
    connect(newButton_, &QAbstractButton::clicked, this,
            [this] { openPortalScreen(QString::fromLatin1(kFeedbackScreenNewSuggestion)); });
    // Items carry an identifier under UserRole, and an empty identifier marks the draft row. The
    // draft row reopens the new-idea screen, which restores the draft itself. A stored entry opens
    // in a fresh compose screen in edit mode, and an identifier no longer in the store is ignored.
    auto open = [this](QListWidgetItem* item) {
        const QString identifier = item->data(Qt::UserRole).toString();
        if (identifier.isEmpty()) {
            // the draft: the new idea's screen goes on with it
            openPortalScreen(QString::fromLatin1(kFeedbackScreenNewSuggestion));
            return;
        }
        const auto entry = FeedbackStore::shared().entry(identifier);
        if (!entry)
            return;
        auto* editor = new FeedbackComposeViewController(FeedbackKind::Idea);
        editor->editEntry(*entry);
        if (NavigationController* nav = navigationController())
            nav->pushViewController(editor, true);
        else
            delete editor;
    };
    // Return (and a double click) activate; a single click opens too, unless the desktop's style
    // already makes it an activation
    connect(list_, &QListWidget::itemActivated, this, open);
    if (!list_->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, list_))
        connect(list_, &QListWidget::itemClicked, this, open);
    reload();
}

void FeedbackSuggestionsViewController::viewWillAppear(bool animated) {
    FeedbackPortalScreen::viewWillAppear(animated);
    // Reloaded on every appearance, so entries saved or mailed on a pushed compose screen show
    // when the user comes back.
    reload();
}

// Rebuilt from scratch on each call. A draft is listed only when its title or its text has
// non-blank content, and it is titled "Untitled idea" when its title is blank.
void FeedbackSuggestionsViewController::reload() {
    list_->clear();
    // an idea being written is kept as a draft: it is listed first, so the list is not "empty"
    if (const auto draft = FeedbackStore::shared().draft(FeedbackKind::Idea);
        draft && !(draft->title.trimmed().isEmpty() && draft->text.trimmed().isEmpty())) {
        const QString title = draft->title.trimmed().isEmpty() ? QStringLiteral("Untitled idea") : draft->title;
        auto* item = new QListWidgetItem(QStringLiteral("%1\nDraft · not mailed yet").arg(title), list_);
        // The empty identifier is what marks this row as the draft in the open handler.
        item->setData(Qt::UserRole, QString());
    }
    for (const FeedbackEntry& e : FeedbackStore::shared().entries(FeedbackKind::Idea)) {
        // handedToMail is set only after the mail program accepted the text, so "mailed" means
        // handed off, not delivered.
        const QString state = e.handedToMail ? QStringLiteral("mailed") : QStringLiteral("not mailed yet");
        auto* item = new QListWidgetItem(
            QStringLiteral("%1\n%2 · %3")
                .arg(e.title, QLocale().toString(e.created.toLocalTime().date(), QLocale::ShortFormat), state),
            list_);
        item->setData(Qt::UserRole, e.identifier);
    }
    // Shown only when nothing is listed, the draft row included.
    empty_->setVisible(list_->count() == 0);
}

void FeedbackSuggestionsViewController::resizeEvent(QResizeEvent*) {
    // The button sits at the bottom, above the safe area, and the list and the empty label fill
    // the space above it. They are clamped to 0 height on very short views. With height 600 and no
    // inset, the button is at y 532 and the list is 512 high.
    const int buttonTop = height() - 48 - kMargin - safeAreaInsets().bottom();
    list_->setGeometry(0, 0, width(), std::max(0, buttonTop - kMargin));
    empty_->setGeometry(kMargin * 2, 0, width() - kMargin * 4, std::max(0, buttonTop - kMargin));
    newButton_->setGeometry(kMargin, buttonTop, width() - 2 * kMargin, 48);
}

// ---- FeedbackComposeViewController -----------------------------------------------------------

FeedbackComposeViewController::FeedbackComposeViewController(FeedbackKind kind, QWidget* parent)
    : FeedbackPortalScreen(parent), kind_(kind) {
    const bool idea = kind == FeedbackKind::Idea;
    setTitle(idea ? QStringLiteral("New Idea") : QStringLiteral("Contact Us"));
    titleCaption_ = makeLabel(idea ? QStringLiteral("Title") : QStringLiteral("Subject"), "AvenirNext-Medium", 13,
                              TRPalette::kMoon, this);
    titleField_ = new TextField(this);
    titleField_->setObjectName(QStringLiteral("FeedbackTitle"));
    titleField_->setPlaceholderText(idea ? QStringLiteral("Your idea in a few words")
                                         : QStringLiteral("What is it about?"));
    titleField_->setMaxLength(200);
    emailCaption_ = makeLabel(QStringLiteral("Your e-mail (optional, for our reply)"), "AvenirNext-Medium", 13,
                              TRPalette::kMoon, this);
    emailField_ = new TextField(this);
    emailField_->setObjectName(QStringLiteral("FeedbackEmail"));
    emailField_->setPlaceholderText(QStringLiteral("name@example.org"));
    emailField_->setMaxLength(254);
    // Only messages ask for a reply address. Ideas never show the field, and the layout skips it
    // for them.
    emailCaption_->setVisible(!idea);
    emailField_->setVisible(!idea);
    textCaption_ = makeLabel(idea ? QStringLiteral("Description") : QStringLiteral("Message"), "AvenirNext-Medium", 13,
                             TRPalette::kMoon, this);
    textView_ = new TextView(this);
    textView_->setObjectName(QStringLiteral("FeedbackText"));
    textView_->setPlaceholderText(idea ? QStringLiteral("What would you like Tarvo to do?")
                                       : QStringLiteral("How can we help?"));
    for (QWidget* field :
         {static_cast<QWidget*>(titleField_), static_cast<QWidget*>(emailField_), static_cast<QWidget*>(textView_)})
        field->setFont(Fonts::font(QStringLiteral("AvenirNext-Regular"), 15));
    sendButton_ = makeActionButton(QStringLiteral("Send by Mail"), this);
    copyButton_ = makeActionButton(QStringLiteral("Copy Text"), this, false);
    copyButton_->setObjectName(QStringLiteral("FeedbackCopyText"));
    copyButton_->hide(); // offered when the text cannot go to a mail program
    status_ = makeLabel(QString(), "AvenirNext-Regular", 13, TRPalette::kMoon, this);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse); // the address can be copied

    filling_ = true;
    // Any stored draft of this kind is restored, together with its creation time, so later saves
    // keep the original date.
    if (auto draft = FeedbackStore::shared().draft(kind)) {
        titleField_->setText(draft->title);
        emailField_->setText(draft->email);
        textView_->setText(draft->text);
        created_ = draft->created;
    }
    filling_ = false;
    // Starts at the full restored length, which means everything shown is kept.
    keptCharacters_ = textView_->toPlainText().size();
    // Every edit in any of the three fields goes through textChanged, which saves it.
    connect(titleField_, &QLineEdit::textChanged, this, [this] { textChanged(); });
    connect(emailField_, &QLineEdit::textChanged, this, [this] { textChanged(); });
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });
    connect(sendButton_, &QAbstractButton::clicked, this, [this] { send(); });
    connect(copyButton_, &QAbstractButton::clicked, this, [this] { copyText(); });
    // Sets the initial enabled state, so a restored complete draft can be sent at once.
    refreshSendButton();
}

void FeedbackComposeViewController::viewDidAppear(bool animated) {
    FeedbackPortalScreen::viewDidAppear(animated);
    // (Qt may already have passed the focus here from the button that opened this screen, in the
    // order of the window's controls: that is not the field to type in.)
    QWidget* first =
        titleField_->text().trimmed().isEmpty() ? static_cast<QWidget*>(titleField_) : static_cast<QWidget*>(textView_);
    // A blank title puts the cursor in the title field. Otherwise the cursor goes to the text, so
    // a restored or edited entry continues in its body.
    first->setFocus(Qt::OtherFocusReason);
}

// Switches the screen to edit an existing entry, so later saves go to that entry instead of the
// draft. The fields are filled under filling_, so the fill triggers only a send-button refresh and
// no save.
void FeedbackComposeViewController::editEntry(const FeedbackEntry& entry) {
    editing_ = entry.identifier;
    created_ = entry.created;
    filling_ = true;
    titleField_->setText(entry.title);
    emailField_->setText(entry.email);
    textView_->setText(entry.text);
    filling_ = false;
    keptCharacters_ = textView_->toPlainText().size();
    // The title drops "New" because the entry already exists.
    setTitle(entry.kind == FeedbackKind::Idea ? QStringLiteral("Idea") : QStringLiteral("Message"));
    refreshSendButton();
}

// A snapshot of the fields as an entry. The identifier is empty for new text, and a missing
// creation time is stamped with the current UTC time without being stored.
FeedbackEntry FeedbackComposeViewController::current() const {
    FeedbackEntry e;
    e.identifier = editing_;
    e.kind = kind_;
    e.title = titleField_->text();
    e.email = emailField_->text();
    e.text = textView_->toPlainText();
    e.created = created_.isValid() ? created_ : QDateTime::currentDateTimeUtc();
    return e;
}

// The refresh runs even while filling, so the button follows restored text, but saving is skipped
// then. New text is saved as a draft that may be shortened to what fits; an edited entry is saved
// whole or not at all. keptCharacters_ then holds the number of characters kept, or -1 when saving
// failed.
void FeedbackComposeViewController::textChanged() {
    refreshSendButton();
    if (filling_)
        return;
    if (!created_.isValid())
        created_ = QDateTime::currentDateTimeUtc();
    const FeedbackEntry e = current();
    FeedbackStore& store = FeedbackStore::shared();
    if (editing_.isEmpty()) {
        const std::optional<qsizetype> kept = store.saveDraftKeepingWhatFits(e);
        keptCharacters_ = kept.value_or(-1);
    } else {
        keptCharacters_ = store.save(e) ? e.text.size() : -1;
    }
    // For a 12,000-character text of which the draft keeps 10,000, kept differs from the length.
    // The copy button appears and the status reports 10,000 of 12,000.
    const bool whole = keptCharacters_ == e.text.size();
    if (!whole) {
        copyButton_->show();
        layoutButtons();
    }
    if (whole) {
        status_->setText(QString());
    } else if (keptCharacters_ >= 0) {
        status_->setText(QStringLiteral("Your text is too long to keep whole: the draft keeps its first %L1 of %L2 "
                                        "characters. Copy it before you leave this screen.")
                             .arg(keptCharacters_)
                             .arg(e.text.size()));
    } else {
        status_->setText(QStringLiteral("Could not keep your text: %1. What was kept before stays; copy the text "
                                        "before you leave this screen.")
                             .arg(store.lastError()));
    }
}

// Builds the phrase used in status messages from the last save's result against the current text
// length. -1 reports the store's last error.
QString FeedbackComposeViewController::whatIsKept() const {
    const qsizetype length = textView_->toPlainText().size();
    if (keptCharacters_ == length)
        return QStringLiteral("Your text is kept here");
    if (keptCharacters_ >= 0)
        return QStringLiteral("Only the first %L1 of its %L2 characters are kept here")
            .arg(keptCharacters_)
            .arg(length);
    return QStringLiteral("It could not be kept here (%1)").arg(FeedbackStore::shared().lastError());
}

// Sending needs a non-blank title and text and no hand-off in progress. The background changes
// too, so a disabled button looks inert.
void FeedbackComposeViewController::refreshSendButton() {
    const bool ready =
        !handingOff_ && !titleField_->text().trimmed().isEmpty() && !textView_->toPlainText().trimmed().isEmpty();
    sendButton_->setEnabled(ready);
    sendButton_->setBackgroundColor(colorWithHex(ready ? TRPalette::kBlue : TRPalette::kPanel));
}

// Returns true only when the mailto URL was handed to the desktop. The outcome arrives later, in
// the callback.
bool FeedbackComposeViewController::send() {
    if (handingOff_)
        return false;
    const FeedbackEntry e = current();
    if (e.title.trimmed().isEmpty() || e.text.trimmed().isEmpty()) {
        status_->setText(QStringLiteral("Write a title and a text first."));
        return false;
    }
    const auto address = mailAddress();
    if (!address) {
        status_->setText(QStringLiteral("Feedback by mail is not set up: no mail address is configured "
                                        "(feedback_mail_address in the preferences). %1.")
                             .arg(whatIsKept()));
        return false;
    }
    const QString url = feedbackMailtoURL(*address, forumId(), e);
    // Over-long URLs are refused before anything opens. The second argument re-inserts a literal
    // %1, so that offerCopy can fill in the mail address.
    if (url.size() > kLongestMailtoURL) {
        offerCopy(QStringLiteral("Your text is too long to hand to a mail program. %1: copy it and mail it to %2.")
                      .arg(whatIsKept(), QStringLiteral("%1")));
        return false;
    }
    // Marked as mailed only once the mail program has it; until then it stays what it was.
    handingOff_ = true;
    refreshSendButton();
    copyButton_->hide();
    layoutButtons();
    status_->setText(QStringLiteral("Opening your mail program…"));
    const FeedbackKind kind = kind_;
    QPointer<FeedbackComposeViewController> self(this);
    // The entry and kind are captured by value and the screen only weakly. The store is therefore
    // updated even if the screen closed meanwhile, and only the status updates need self.
    ApplicationLinks::openURLReportingResult(url.toStdString(), [self, e, kind](LinkOpenResult result) {
        const bool opened = result == LinkOpenResult::Opened;
        std::optional<FeedbackEntry> kept;
        if (opened) {
            FeedbackEntry mailed = e;
            mailed.handedToMail = true;
            kept = FeedbackStore::shared().save(mailed);
            // The draft is cleared only when the mailed entry was saved, so a failed save leaves
            // the draft as a fallback.
            if (kept && e.identifier.isEmpty())
                FeedbackStore::shared().clearDraft(kind);
            trackFeedbackPortal(kind == FeedbackKind::Idea ? QStringLiteral("idea_mailed")
                                                           : QStringLiteral("message_mailed"));
        }
        if (!self)
            return;
        self->handingOff_ = false;
        self->refreshSendButton();
        // An unconfirmed hand-off leaves the entry unmarked and offers copying, since the text may
        // or may not have reached a mail program.
        if (result == LinkOpenResult::NotConfirmed) {
            // Still waiting for the desktop: perhaps a mail program shows it, perhaps nothing will.
            self->offerCopy(QStringLiteral("Not confirmed: the desktop has not said that a mail program opened your "
                                           "text. %1: if no mail opened, copy it and mail it to %2.")
                                .arg(self->whatIsKept(), QStringLiteral("%1")));
            return;
        }
        if (!opened) {
            self->offerCopy(QStringLiteral("No mail program opened. %1: copy it and mail it to %2.")
                                .arg(self->whatIsKept(), QStringLiteral("%1")));
            return;
        }
        if (!kept) {
            self->status_->setText(QStringLiteral("Your mail program has the text, but it could not be kept here: %1")
                                       .arg(FeedbackStore::shared().lastError()));
            return;
        }
        // Later edits and sends now update the saved entry instead of creating another one.
        self->editing_ = kept->identifier;
        self->status_->setText(kind == FeedbackKind::Idea
                                   ? QStringLiteral("Your mail program has the text. It is also kept under My Ideas.")
                                   : QStringLiteral("Your mail program has the text. Send it from there."));
    });
    return true;
}

QString FeedbackComposeViewController::forumId() const {
    const auto configuration = FeedbackPortal::configuration();
    // With no configuration the forum id is empty, and the mail is built without one.
    return configuration ? QString::fromStdString(configuration->forumId) : QString();
}

// The message must still hold one %1 for the mail address. It is filled with empty text when no
// address is configured.
void FeedbackComposeViewController::offerCopy(const QString& message) {
    status_->setText(message.arg(mailAddress().value_or(QString())));
    copyButton_->show();
    layoutButtons();
}

// Copies the mail text built from the current fields, not from what the store kept, so a truncated
// draft does not shorten the copy.
void FeedbackComposeViewController::copyText() {
    const QString address = mailAddress().value_or(QString());
    QGuiApplication::clipboard()->setText(feedbackMailText(address, forumId(), current()));
    status_->setText(QStringLiteral("The text is copied. Paste it into a new mail to %1.").arg(address));
}

// buttonRow_ comes from resizeEvent. When the copy button is shown, the row splits into two halves
// with a 10 px gap: a 360-wide row gives 175-wide buttons, with the copy button starting at x +
// 185.
void FeedbackComposeViewController::layoutButtons() {
    const QRect row = buttonRow_;
    if (copyButton_->isVisible()) {
        const int half = (row.width() - 10) / 2;
        sendButton_->setGeometry(row.x(), row.y(), half, row.height());
        copyButton_->setGeometry(row.right() + 1 - half, row.y(), half, row.height());
    } else {
        sendButton_->setGeometry(row);
    }
}

void FeedbackComposeViewController::resizeEvent(QResizeEvent*) {
    // Fields stack in 74 px steps: an 18 px caption, the field 22 px lower, and a 40 px field. The
    // email block is laid out only for messages. In a 700-high message screen with no inset, the
    // text view starts at y 186, the buttons at 572, and the text view is 374 high, never less
    // than 60.
    const int w = width() - 2 * kMargin;
    int y = 16;
    titleCaption_->setGeometry(kMargin, y, w, 18);
    titleField_->setGeometry(kMargin, y + 22, w, 40);
    y += 74;
    if (kind_ == FeedbackKind::Message) {
        emailCaption_->setGeometry(kMargin, y, w, 18);
        emailField_->setGeometry(kMargin, y + 22, w, 40);
        y += 74;
    }
    textCaption_->setGeometry(kMargin, y, w, 18);
    const int buttonTop = height() - safeAreaInsets().bottom() - kMargin - 48 - 60;
    textView_->setGeometry(kMargin, y + 22, w, std::max(60, buttonTop - y - 22 - 12));
    buttonRow_ = QRect(kMargin, buttonTop, w, 48);
    layoutButtons();
    // The status label goes 52 px below the button row, in the 60 px kept free between the buttons
    // and the bottom margin.
    status_->setGeometry(kMargin, buttonTop + 52, w, 56);
}

} // namespace tarvo
