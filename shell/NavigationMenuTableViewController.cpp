/*
 * Builds and runs the side menu: a title header, a scrolling column of the ten rows listed in
 * kRows, and a footer with the version and the terms and privacy buttons. A tap on a row reaches
 * tableViewDidSelectRowAtIndexPath, which logs the row's event and highlights the row. It then
 * either brings a module to the front of the reveal container through module() and
 * pushFrontViewController, or opens an outside page and restores the remembered row. Modules live
 * in QPointer fields, so each is built once and built again only after it has been destroyed. The
 * map walkthrough turns scrolling off until the map row is tapped or the tutorial is skipped.
 */
#include "shell/NavigationMenuTableViewController.h"

#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/RatingPrompt.h"
#include "platform/ui/FeedbackPortal.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "services/TRAnalytics.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/FeedbackViewControllers.h"
#include "shell/MenuTour.h"
#include "shell/NavMenuTableViewCell.h"
#include "shell/SettingsViewController.h"
#include "platform/ui/TRColors.h"
#include "shell/WalkthroughHandling.h"
#include "shell/WalkthroughLabelView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <tuple>

#ifndef TARVO_VERSION
// Fallback for the version label when the application reports no version and the build defines
// none, giving "Tarvo v0".
#define TARVO_VERSION "0"
#endif

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneNavigationMenuTableViewController, NavigationMenuTableViewController);

namespace {

constexpr int kHeaderHeight = 64;
constexpr int kFooterHeight = 76;

// One menu row: the title shown, the asset name of its glyph, and the analytics event logged when
// it is tapped.
struct RowSpec {
    const char* title;
    const char* image;
    const char* event;
};

// Entries follow the order of the Row enum, because rows are looked up by their enum value. The
// array holds RowCount entries, so listing more entries than there are rows does not compile.
constexpr std::array<RowSpec, NavigationMenuTableViewController::RowCount> kRows{{
    {"Sky View", kImageARIconWhite, "Hamburger_menu_AR_view_selected"},
    {"Map", kImageMapWhite, "Hamburger_menu_map_selected"},
    {"Panorama", kImageStreetViewWhite, "Hamburger_menu_street_view_selected"},
    {"Calendar", kImageCalendarWhite, "Hamburger_menu_calendar_selected"},
    {"Reminders", kImageNotificationsWhite, "Hamburger_menu_notifications_selected"},
    {"Shadow Length", kImageShadowWhite, "Hamburger_menu_shadow_length_selected"},
    {"Feedback", kImageFeedbackWhite, "Hamburger_menu_feedback_selected"},
    {"Settings", kImageSettingsWhite, "Hamburger_menu_settings_selected"},
    {"Rate Tarvo", kImageRateWhite, "Hamburger_menu_rate_selected"},
    {"Repeat Tutorial", kImageTutorialWhite, "Hamburger_menu_repeat_tutorial_selected"},
}};

// The menu's table: a scroll area whose scrolling can be turned off (the wheel and the scroll bar).
class MenuScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    bool scrollEnabled = true;

protected:
    // With scrolling off, the wheel event is accepted without scrolling, so it is not passed on to
    // a parent widget either.
    void wheelEvent(QWheelEvent* event) override {
        if (scrollEnabled)
            QScrollArea::wheelEvent(event);
        else
            event->accept();
    }
};

// A key with no stored value yields an empty string.
QString preferenceText(const char* key) {
    return QString::fromStdString(PreferenceStore::standard().stringForKey(key).value_or(std::string()));
}

} // namespace

void NavigationMenuTableViewController::registerDefaults() {
    // No addresses are built in: until a packager or the user sets them, the buttons stay hidden.
    PreferenceStore::standard().registerDefaults({
        {TRTermsOfUseURLPreferenceKey, PropertyValue(std::string())},
        {TRPrivacyPolicyURLPreferenceKey, PropertyValue(std::string())},
    });
}

QString NavigationMenuTableViewController::rateURL() {
    return QString::fromStdString(RatingPrompt::reviewURL(kApplicationAppStreamId));
}
QString NavigationMenuTableViewController::termsOfUseURL() { return preferenceText(TRTermsOfUseURLPreferenceKey); }
QString NavigationMenuTableViewController::privacyPolicyURL() {
    return preferenceText(TRPrivacyPolicyURLPreferenceKey);
}

NavigationMenuTableViewController::NavigationMenuTableViewController(QWidget* parent) : ViewController(parent) {
    setObjectName(QStringLiteral("NavigationMenuTableViewController"));
    // The defaults are registered before layoutParts first reads the two address keys.
    registerDefaults();
    setAutoFillBackground(true);

    titleLabel_ = new QLabel(QStringLiteral("Tarvo"), this);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 22));
    titleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* scroll = new MenuScrollArea(this);
    scrollArea_ = scroll;
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // In a window too low for every row a slim scroll bar says there is more below (the wheel, a drag
    // of the bar and the keys scroll); where they all fit there is none.
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->verticalScrollBar()->setObjectName(QStringLiteral("NavigationMenuScrollBar"));
    scrollArea_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: #0F1C2C; width: 6px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: #7E8C9C; border-radius: 3px; min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // a row reached with the keys is scrolled into view
    connect(qApp, &QApplication::focusChanged, scrollArea_, [this](QWidget*, QWidget* now) {
        // scrollArea_ is the connection's context, so the connection ends with the scroll area.
        // Only focus landing on a widget inside the table scrolls, and the zero margins move the
        // view just far enough to show that row.
        if (now && tableView_->isAncestorOf(now))
            scrollArea_->ensureWidgetVisible(now, 0, 0);
    });
    // A resizable widget makes the table follow the viewport's width and height. The stretch added
    // after the rows keeps them packed at the top.
    scrollArea_->setWidgetResizable(true);
    tableView_ = new QWidget;
    tableView_->setObjectName(QStringLiteral("NavigationMenuTable"));
    auto* rows = new QVBoxLayout(tableView_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int row = 0; row < RowCount; ++row) {
        auto* cell = new NavMenuTableViewCell(tableView_);
        cell->setObjectName(QStringLiteral("NavMenuRow%1").arg(row));
        cell->titleLabel()->setText(QString::fromLatin1(kRows[static_cast<std::size_t>(row)].title));
        cell->setIcon(AssetCatalog::icon(QString::fromLatin1(kRows[static_cast<std::size_t>(row)].image)));
        // row is captured by value, so each cell's lambda keeps its own index.
        connect(cell, &NavMenuTableViewCell::tapped, this, [this, row] { tableViewDidSelectRowAtIndexPath(row); });
        rows->addWidget(cell);
        cells_[static_cast<std::size_t>(row)] = cell;
    }
    rows->addStretch(1); // the empty footer: no separators below the last row
    scrollArea_->setWidget(tableView_);

    versionLabel_ = new QLabel(this);
    versionLabel_->setTextFormat(Qt::PlainText);
    versionLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-Regular"), 12));
    termsButton_ = new Button(QStringLiteral("Terms of Use"), this);
    privacyButton_ = new Button(QStringLiteral("Privacy Policy"), this);
    // Both footer buttons get the same font, the blue title and the moon-coloured title while
    // pressed.
    for (Button* b : {termsButton_, privacyButton_}) {
        b->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-Regular"), 13));
        b->setTitleColor(colorWithHex(TRPalette::kBlue));
        b->setTitleColor(colorWithHex(TRPalette::kMoon), Button::ControlState::Highlighted);
    }
    connect(termsButton_, &QAbstractButton::clicked, this, [this] { termsButtonTapped(); });
    connect(privacyButton_, &QAbstractButton::clicked, this, [this] { privacyButtonTapped(); });
}

NavigationMenuTableViewController::~NavigationMenuTableViewController() = default;

void NavigationMenuTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    QPalette pal = palette();
    // Same dark blue as the scroll bar track (#0F1C2C).
    pal.setColor(QPalette::Window, QColor::fromRgbF(15 / 255.0, 28 / 255.0, 44 / 255.0, 1));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // The table and the viewport are filled with the same palette, so the area below the last row
    // matches the panel.
    tableView_->setAutoFillBackground(true);
    tableView_->setPalette(pal);
    scrollArea_->viewport()->setAutoFillBackground(true);
    scrollArea_->viewport()->setPalette(pal);
    QPalette muted = pal;
    muted.setColor(QPalette::WindowText, colorWithHex(TRPalette::kMoon));
    versionLabel_->setPalette(muted);
    // The menu starts on the camera row, both as the remembered row and as the highlighted one.
    selectedCellIndex_ = RowARView;
    selectRow(RowARView);
    QString version = QCoreApplication::applicationVersion();
    // For example, with no application version and no build define, the label reads "Tarvo v0".
    if (version.isEmpty())
        version = QStringLiteral(TARVO_VERSION);
    versionLabel_->setText(QStringLiteral("Tarvo v%1").arg(version));
    SettingsViewController::installAsApplicationSettingsPage();
    layoutParts();
    MenuTour::startIfAsked(this);
}

void NavigationMenuTableViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // handleWalkthrough runs on every appearance and starts the map walkthrough until its
    // completion flag is set.
    layoutParts(); // the terms and privacy addresses may have been set meanwhile
    TRAnalytics::logEvent("Hamburger_menu_opened");
    handleWalkthrough();
}

void NavigationMenuTableViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    TRAnalytics::logEvent("Hamburger_menu_closed");
}

void NavigationMenuTableViewController::resizeEvent(QResizeEvent*) { layoutParts(); }

// Example: a 320×600 view with a safe top of 20 and a bottom of 0 puts the title at (20, 20, 280,
// 64), and footerTop is 600 − 76 = 524. The table then sits at y 84 with height 524 − 84 = 440,
// the version at y 532, and the buttons at y 558. std::max keeps the table height at 0 when the
// window is too low.
void NavigationMenuTableViewController::layoutParts() {
    const int w = width();
    const QMargins safe = safeAreaInsets();
    titleLabel_->setGeometry(20, safe.top(), w - 40, kHeaderHeight);
    const int footerTop = height() - safe.bottom() - kFooterHeight;
    scrollArea_->setGeometry(0, safe.top() + kHeaderHeight, w, std::max(0, footerTop - safe.top() - kHeaderHeight));
    versionLabel_->setGeometry(20, footerTop + 8, w - 40, 20);
    // Only addresses that are really set up (not empty, not a placeholder such as tarvo.example.org).
    int x = 14;
    // A hidden button does not advance x. If only privacy is configured, it moves to x 14; with
    // both configured, privacy starts at 14 + 110 + 6 = 130.
    for (auto [button, url, width] :
         {std::tuple{termsButton_, termsOfUseURL(), 110}, std::tuple{privacyButton_, privacyPolicyURL(), 120}}) {
        const bool configured = isConfiguredWebAddress(url.toStdString());
        button->setVisible(configured);
        if (!configured)
            continue;
        button->setGeometry(x, footerTop + 34, width, 32);
        x += width + 6;
    }
}

// The first row whose cell shows as selected, or −1 when none does.
int NavigationMenuTableViewController::highlightedRow() const {
    for (int row = 0; row < RowCount; ++row)
        if (cells_[static_cast<std::size_t>(row)]->isSelected())
            return row;
    return -1;
}

// Returns nullptr for any row outside 0 up to RowCount − 1.
NavMenuTableViewCell* NavigationMenuTableViewController::cellForRow(int row) const {
    return row >= 0 && row < RowCount ? cells_[static_cast<std::size_t>(row)] : nullptr;
}

// The cell the map walkthrough cuts its hole around.
QWidget* NavigationMenuTableViewController::mapCellView() const { return cells_[RowMap]; }

// Leaves exactly the given row selected, without animation. A row outside the range, such as −1,
// clears them all.
void NavigationMenuTableViewController::selectRow(int row) {
    for (int r = 0; r < RowCount; ++r)
        cells_[static_cast<std::size_t>(r)]->setSelected(r == row, false);
}

// The flag, the wheel handling and the scroll bar change together, so the bar can't be dragged
// while the wheel is blocked.
void NavigationMenuTableViewController::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    // This cast holds because the constructor creates scrollArea_ as a MenuScrollArea.
    static_cast<MenuScrollArea*>(scrollArea_)->scrollEnabled = enabled;
    scrollArea_->verticalScrollBar()->setEnabled(enabled);
}

// An index outside the rows is ignored before any logging or highlighting.
void NavigationMenuTableViewController::tableViewDidSelectRowAtIndexPath(int row) {
    if (row < 0 || row >= RowCount)
        return;
    TRAnalytics::logEvent(kRows[static_cast<std::size_t>(row)].event);
    selectRow(row);
    switch (row) {
    case RowARView:
        showARView();
        break;
    case RowMap:
        showMapView();
        // The walkthrough blocks scrolling and asks for a tap on Map. This tap ends it: scrolling
        // comes back and the flag stops handleWalkthrough from starting it again.
        setScrollEnabled(true);
        CustomWalkthroughView::setComplete(CustomWalkthroughView::TRMapWalkthroughCompleteKey(), true);
        break;
    case RowStreetView:
        showStreetView();
        break;
    case RowCalendar:
        showCalendarView();
        break;
    case RowNotifications:
        showNotifications();
        break;
    case RowShadowLength:
        showShadowLengthView();
        break;
    case RowFeedback:
        showFeedback();
        break;
    case RowSettings:
        // Settings and Rate leave the front screen as it is, so the highlight returns to the
        // remembered row. The return skips updating selectedCellIndex_.
        selectRow(selectedCellIndex_);
        goToSettings();
        return;
    case RowRate:
        selectRow(selectedCellIndex_);
        rateApplication();
        return;
    case RowTutorial:
        // The tutorial restarts on the camera screen, so the camera row is the one remembered.
        restartTutorial();
        // The camera row is remembered here, after restartTutorial has already highlighted it.
        selectedCellIndex_ = RowARView;
        return;
    }
    selectedCellIndex_ = row;
}

// The QPointer becomes null when its module is destroyed, so the next call builds a fresh one from
// the storyboard. If the storyboard returns nullptr, the field stays null and callers show
// nothing.
ViewController* NavigationMenuTableViewController::module(QPointer<ViewController>& field,
                                                          const char* sceneIdentifier) {
    if (!field)
        field = Storyboard::named(kStoryboardMain)->instantiateViewControllerWithIdentifier(sceneIdentifier);
    return field;
}

void NavigationMenuTableViewController::showARView() {
    if (!arVC_) {
        // One camera screen for the process: the one registered with the application delegate, else
        // the one the container shows from launch (made from its scene), else a new one.
        if (ApplicationDelegate* delegate = ApplicationDelegate::shared())
            arVC_ = delegate->arViewController();
    }
    // Reached only when the delegate has no camera screen. An existing front screen is adopted
    // only if it was built from the camera scene.
    if (!arVC_) {
        if (RevealViewController* reveal = RevealViewController::revealViewController(this)) {
            ViewController* front = reveal->frontViewController();
            if (Storyboard::sceneIdentifierOf(front) == QLatin1String(kSceneARViewController))
                arVC_ = front;
        }
    }
    // module() builds a new camera screen only when neither lookup above found one.
    if (ViewController* screen = module(arVC_, kSceneARViewController))
        pushFrontViewController(screen);
}

void NavigationMenuTableViewController::showMapView() {
    if (ViewController* screen = module(mapVC_, kSceneMapViewController))
        pushFrontViewController(screen);
}

void NavigationMenuTableViewController::showStreetView() {
    if (ViewController* screen = module(streetViewVC_, kSceneStreetViewViewController))
        pushFrontViewController(screen);
}

void NavigationMenuTableViewController::showCalendarView() {
    if (ViewController* screen = module(calendarVC_, kSceneCalendarContainerViewController))
        pushFrontViewController(screen);
}

void NavigationMenuTableViewController::showNotifications() {
    if (ViewController* screen = module(notificationsVC_, kSceneNotificationsOverviewContainerVC))
        pushFrontViewController(screen);
}

void NavigationMenuTableViewController::showShadowLengthView() {
    if (ViewController* screen = module(shadowLengthVC_, kSceneShadowLengthViewController))
        pushFrontViewController(screen);
}

void NavigationMenuTableViewController::showFeedback() {
    // The stored pair is reused only while both objects still exist. Otherwise a new root and
    // navigation controller replace them.
    if (feedbackVC_ && feedbackNavController_) {
        pushFrontViewController(feedbackNavController_);
        return;
    }
    auto* root = new FeedbackRootViewController(QString::fromLatin1(kFeedbackScreenWelcome));
    NavigationController* nav = navigationControllerForFeedbackController(root);
    FeedbackPortal::setPresentsModally(false);
    // The feedback root's reveal button is pointed at this menu.
    root->setRevealButtonTarget(this);
    feedbackVC_ = root;
    feedbackNavController_ = nav;
    pushFrontViewController(nav);
}

NavigationController*
NavigationMenuTableViewController::navigationControllerForFeedbackController(ViewController* screen) {
    FeedbackPortal::setPresentsModally(false);
    auto* nav = new NavigationController(screen);
    applyFeedbackStyle(nav);
    return nav;
}

void NavigationMenuTableViewController::restartTutorial() {
    CustomWalkthroughView::setAllWalkthroughFlags(false); // each write is saved at once
    selectRow(RowARView);
    // Scrolls back to the top so the camera row is in view.
    scrollArea_->verticalScrollBar()->setValue(0);
    showARView();
    // Starts the camera screen's walkthrough only if that screen implements WalkthroughHandling. A
    // null arVC_ also casts to null and is skipped.
    if (auto* camera = dynamic_cast<WalkthroughHandling*>(arVC_.data()))
        camera->handleWalkthrough();
}

void NavigationMenuTableViewController::goToSettings() {
    // Whether the settings page opened is ignored.
    ApplicationLinks::openURL(kApplicationOpenSettingsURLString, [](bool) {});
}

void NavigationMenuTableViewController::rateApplication() {
    // Without a software centre that opens it, an alert says so.
    ApplicationLinks::openURLSayingFailure(rateURL().toStdString(), "the Software Centre");
}

void NavigationMenuTableViewController::pushFrontViewController(ViewController* screen) {
    RevealViewController* reveal = RevealViewController::revealViewController(this);
    if (!reveal || !screen)
        return;
    // Tapping the row of the screen already in front only toggles the menu closed, instead of
    // pushing the screen again.
    if (reveal->frontViewController() == screen)
        reveal->revealToggleAnimated(true);
    else
        reveal->pushFrontViewController(screen, true);
}

void NavigationMenuTableViewController::toggleReveal() {
    if (RevealViewController* reveal = RevealViewController::revealViewController(this))
        reveal->revealToggleAnimated(true);
}

void NavigationMenuTableViewController::termsButtonTapped() {
    ApplicationLinks::openURLSayingFailure(termsOfUseURL().toStdString(), "the Terms of Use");
}

void NavigationMenuTableViewController::privacyButtonTapped() {
    ApplicationLinks::openURLSayingFailure(privacyPolicyURL().toStdString(), "the Privacy Policy");
}

void NavigationMenuTableViewController::handleWalkthrough() {
    // The map walkthrough runs until the completion flag for the map is set, either by a tap on
    // Map or by skipping.
    if (!CustomWalkthroughView::isComplete(CustomWalkthroughView::TRMapWalkthroughCompleteKey()))
        mapWalkthrough();
}

void NavigationMenuTableViewController::skipTutorial() {
    // Marking every walkthrough complete keeps handleWalkthrough from starting them again, and
    // scrolling is turned back on.
    CustomWalkthroughView::setAllWalkthroughFlags(true);
    setScrollEnabled(true);
    Walkthrough::finish();
}

void NavigationMenuTableViewController::mapWalkthrough() {
    // An overlay already running is reused, so no second dimmed layer is stacked over it.
    if (!Walkthrough::isRunning()) {
        auto* view = new CustomWalkthroughView;
        view->setDimColor(QColor::fromRgbF(0, 0, 0, 0.8));
        view->setSkipTutorialDelegate(this);
        Walkthrough::start(view);
    }
    // Scrolling stays off while the hole is cut, so the map cell stays where the hole is.
    setScrollEnabled(false);
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    if (!overlay)
        return;
    // The delegate is set on a reused overlay too, so a skip from it also reaches this menu.
    overlay->setSkipTutorialDelegate(this);
    // Holes left by an earlier step are cleared before the one over the map cell is cut.
    overlay->removeAllHoles();
    overlay->cutHoles({WalkthroughHole{mapCellView(), -5, -5, 5}});
    WalkthroughLabelView* bubble = overlay->helpLabel();
    bubble->setText(
        QStringLiteral("This menu gives you access to the various modules within Tarvo, as well as support, "
                       "settings, and more. Tap the \"Map\" button to continue."));
    bubble->setGeometry(0, 0, 300, 225);
    const int centreX = overlay->width() / 2;
    // 225 / 2 is 112 in integer arithmetic. For example, an overlay 800 high with no bottom inset
    // gives centreY = 800 − 112 − 0 − 10 = 678. The bubble's top is then 566 and its bottom 791, 9
    // points above the bottom edge, and its left edge is half the overlay width minus 150.
    const int centreY = overlay->height() - 225 / 2 - safeAreaInsets().bottom() - 10;
    bubble->move(centreX - 150, centreY - 225 / 2);
}

} // namespace tarvo
