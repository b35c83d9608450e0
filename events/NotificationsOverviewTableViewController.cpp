/*
 * Builds the reminders overview: a scroll area holding a location banner, then a solar and a lunar
 * section, each a header row followed by one row per reminder type. Rows are OverviewRow widgets.
 * Taps, Return and Space go to didSelectRow, and other keys go to rowKeyPressed. Two collapse
 * flags drive heightForRow, and applyRowHeights hides zero-height rows; a header tap flips its
 * flag, swaps the chevron and reapplies. A type-row tap opens that type's reminder popup, whose
 * close callback refreshes bells and summaries through updateUIForCurrentPreferences, which also
 * runs on load and on each appearance. The container puts a header bar with a menu button over the
 * table.
 */
#include "events/NotificationsOverviewTableViewController.h"

#include "events/ReminderPopupOpening.h"
#include "events/TRUserNotificationsManager.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/ScreenHeader.h"
#include "platform/ui/Storyboard.h"
#include "services/TRAnalytics.h"
#include "shell/ScreenHeaderButtons.h"
#include "platform/ui/TRColors.h"
#include "shell/TRPopupViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace tarvo {

// Only the container is registered as a scene; its constructor builds the table.
TARVO_REGISTER_SCENE(kStoryboardMain, kSceneNotificationsOverviewContainerVC,
                     NotificationsOverviewContainerViewController);

namespace {

constexpr int kBellSize = 26;
constexpr int kChevronSize = 18;
// A dynamic property on each bell and chevron keeps the asset name last passed to setImage, so
// imageNameOf can report it; the pixmap alone cannot.
const char* const kShownAssetProperty = "tarvoShownAsset";

// QLabel paints its text in the WindowText role, so changing that one palette entry recolours the
// text.
void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

QLabel* makeText(const QString& text, const QString& face, double points, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(face, points));
    setTextColour(label, colour);
    // Labels let mouse events through, so a press or release on the text still reaches the
    // OverviewRow underneath and selects it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    return label;
}

// One row of the table: taps select it; a hairline at its foot. Tab reaches it, Return or Space
// selects it, and the screen's `keys` take the rest (arrows between rows, Right/Left open and close).
class OverviewRow : public QWidget {
public:
    // The makers pass a null parent; the row is reparented when its layout is added to the content
    // column. header picks the background and the hairline's indent.
    OverviewRow(QWidget* parent, bool header, std::function<void()> selected, std::function<bool(int)> keys)
        : QWidget(parent), header_(header), selected_(std::move(selected)), keys_(std::move(keys)) {
        setCursor(Qt::PointingHandCursor);
        // Tab focus only: a click never focuses a row, but Tab and the setFocus calls in
        // rowKeyPressed and focusRow do.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), pressed_ ? colorWithHex(TRPalette::kPanel)
                                    : (header_ ? colorWithHex(0x16283C) : colorWithHex(TRPalette::kNavy)));
        // The hairline is the row's last pixel line, white at alpha 28 of 255. It spans full width
        // on headers and starts 16 px in on type rows.
        p.fillRect(QRect(header_ ? 0 : 16, height() - 1, width(), 1), QColor(255, 255, 255, 28));
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = true;
        update();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Selection fires only when the release lands inside the row, so dragging off cancels it.
        // pressed_ is cleared either way so the highlight goes.
        const bool inside = rect().contains(event->position().toPoint());
        pressed_ = false;
        update();
        event->accept();
        if (inside && selected_)
            selected_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // Auto-repeat is ignored, so holding Return does not keep folding a header or reopen a
        // popup.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat()) {
            event->accept();
            if (selected_)
                selected_();
            return;
        }
        // Ctrl and Alt combinations skip the screen's keys and fall to QWidget, as do keys the
        // callback declines by returning false, so they can reach parents and shortcuts.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && keys_ && keys_(key)) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // a row reached with the keys is scrolled into view
        for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
            // The nearest enclosing scroll area is used. With zero margins it scrolls just enough
            // for the whole row to show.
            if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                scroll->ensureWidgetVisible(this, 0, 0);
                break;
            }
        }
    }

private:
    bool header_;
    bool pressed_ = false;
    // Either callback may be empty; every call site checks first.
    std::function<void()> selected_;
    std::function<bool(int)> keys_;
};

} // namespace

NotificationsOverviewTableViewController::NotificationsOverviewTableViewController(QWidget* parent)
    : ViewController(parent) {
    // initialize sets both collapse flags, so both sections start folded until a header is tapped.
    initialize();
    setObjectName(QStringLiteral("NotificationsOverviewTableViewController"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, screenBackgroundColor());
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus); // its rows take the keys
    // A resizable widget makes the content follow the viewport width. With the horizontal bar off,
    // rows never scroll sideways.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        " QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }"
        " QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 2px; min-height: 30px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // content has no parent until setWidget below, which takes ownership of it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("OverviewContent"));
    content->setAutoFillBackground(true);
    content->setPalette(pal);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    noLocationBanner_ = makeText(QString::fromLatin1(TRNoLocationNotice), QStringLiteral("AvenirNext-Medium"), 14,
                                 colorWithHex(TRPalette::kSun), content);
    noLocationBanner_->setObjectName(QStringLiteral("noLocationBanner"));
    noLocationBanner_->setWordWrap(true);
    noLocationBanner_->setContentsMargins(16, 10, 16, 10);
    // The banner stays hidden until updateUIForCurrentPreferences finds an enabled reminder and no
    // known location.
    noLocationBanner_->hide();
    column->addWidget(noLocationBanner_);

    // Index 0 of each row array is the section header; reminder rows start at 1.
    solarRows_[0] = makeHeaderRow(kSolarSection, QStringLiteral("Solar Reminders"), &solarChevron_);
    column->addWidget(solarRows_[0]);
    // A solar type t is stored at t + 1, the inverse of the row - 1 in notificationTypeForRow.
    for (long type = TRNotificationTypeSolarDawnAstronomical; type <= TRNotificationTypeSolarDuskAstronomical; ++type) {
        solarRows_[std::size_t(type + 1)] = makeTypeRow(type);
        column->addWidget(solarRows_[std::size_t(type + 1)]);
    }
    lunarRows_[0] = makeHeaderRow(kLunarSection, QStringLiteral("Lunar Reminders"), &lunarChevron_);
    column->addWidget(lunarRows_[0]);
    // notificationTypeForRow maps back with row + 12, which agrees with this index only while the
    // lunar types begin at 13. Example: type 13 goes to row 1, and type 21 to row 9.
    for (long type = TRNotificationTypeLunarRise; type <= TRNotificationTypeLunarLastQuarter; ++type) {
        lunarRows_[std::size_t(type - TRNotificationTypeLunarRise + 1)] = makeTypeRow(type);
        column->addWidget(lunarRows_[std::size_t(type - TRNotificationTypeLunarRise + 1)]);
    }
    // The stretch keeps the rows at the top when both sections are folded and the content is
    // shorter than the viewport.
    column->addStretch(1);
    scrollArea_->setWidget(content);
    outer->addWidget(scrollArea_);
    // Applied once here so the folded rows start hidden, before any header is tapped.
    applyRowHeights();
}

NotificationsOverviewTableViewController::~NotificationsOverviewTableViewController() = default;

void NotificationsOverviewTableViewController::initialize() {
    collapseSolarSection_ = true;
    collapseLunarSection_ = true;
}

QWidget* NotificationsOverviewTableViewController::makeHeaderRow(int section, const QString& title, QLabel** chevron) {
    // The callbacks capture the section with row 0, which didSelectRow and rowKeyPressed treat as
    // the header.
    auto* row = new OverviewRow(
        nullptr, true, [this, section] { didSelectRow(section, 0); },
        [this, section](int key) { return rowKeyPressed(section, 0, key); });
    row->setObjectName(section == kSolarSection ? QStringLiteral("solarHeaderRow") : QStringLiteral("lunarHeaderRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    // The title's stretch of 1 pushes the chevron to the right edge.
    layout->addWidget(makeText(title, QStringLiteral("AvenirNext-DemiBold"), 18, Qt::white, row), 1);
    *chevron = new QLabel(row);
    (*chevron)->setObjectName(section == kSolarSection ? QStringLiteral("solarChevron")
                                                       : QStringLiteral("lunarChevron"));
    (*chevron)->setFixedSize(kChevronSize, kChevronSize);
    (*chevron)->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The chevron gets no image until viewDidLoad picks one from the collapse flag.
    layout->addWidget(*chevron);
    return row;
}

QWidget* NotificationsOverviewTableViewController::makeTypeRow(long type) {
    const bool solar = isSolarNotificationType(type);
    const int section = solar ? kSolarSection : kLunarSection;
    // Example: solar type 4 sits at row 5. A lunar type sits at its offset from LunarRise plus 1.
    const int rowIndex = solar ? int(type) + 1 : int(type - TRNotificationTypeLunarRise) + 1;
    auto* row = new OverviewRow(
        nullptr, false, [this, section, rowIndex] { didSelectRow(section, rowIndex); },
        [this, section, rowIndex](int key) { return rowKeyPressed(section, rowIndex, key); });
    row->setObjectName(QString::fromStdString(TRUserNotificationsManager::persistenceKeyForNotificationType(type)) +
                       QStringLiteral("Row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 6, 16, 6);
    layout->setSpacing(14);
    auto* bell = new QLabel(row);
    bell->setFixedSize(kBellSize, kBellSize);
    bell->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layout->addWidget(bell);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeText(QString::fromStdString(TRUserNotificationsManager::displayNameForNotificationType(type)),
                              QStringLiteral("AvenirNext-DemiBold"), 16, Qt::white, row));
    auto* summary = makeText(QString(), QStringLiteral("AvenirNext-Regular"), 13, colorWithHex(TRPalette::kMoon), row);
    texts->addWidget(summary);
    layout->addLayout(texts, 1);
    // Bells and summaries are indexed by the raw type, so the 22 slots cover both sections. The
    // solar and lunar row arrays instead use section-relative indices.
    iconViews_[std::size_t(type)] = bell;
    summaryLabels_[std::size_t(type)] = summary;
    return row;
}

void NotificationsOverviewTableViewController::setImage(QLabel* view, const char* name) {
    view->setProperty(kShownAssetProperty, QString::fromLatin1(name));
    // The pixmap is fetched at the label's current fixed size, so a bell gets 26 px art and a
    // chevron 18 px.
    view->setPixmap(AssetCatalog::pixmap(QString::fromLatin1(name), view->size()));
}

QString NotificationsOverviewTableViewController::imageNameOf(const QLabel* view) const {
    return view ? view->property(kShownAssetProperty).toString() : QString();
}

void NotificationsOverviewTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // A right-pointing chevron marks a folded section, a downward one an open section.
    setImage(solarChevron_, collapseSolarSection_ ? kImageDisclosureChevronRight : kImageDisclosureChevronDown);
    setImage(lunarChevron_, collapseLunarSection_ ? kImageDisclosureChevronRight : kImageDisclosureChevronDown);
    updateUIForCurrentPreferences();
}

void NotificationsOverviewTableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The ephemeris pages change reminders too; the module shows them when it comes back.
    updateUIForCurrentPreferences();
}

void NotificationsOverviewTableViewController::updateUIForCurrentPreferences() {
    TRUserNotificationsManager& engine = TRUserNotificationsManager::sharedInstance();
    bool anyEnabled = false;
    // Every type from first to last is refreshed, whichever section is folded, so hidden rows are
    // current when opened.
    for (long type = TRNotificationTypeFirst; type <= TRNotificationTypeLast; ++type) {
        const auto preference = engine.userPreferenceForNotificationType(type);
        // A type with no stored preference counts as off and shows the grey bell.
        const bool enabled = preference && preference->enabled;
        anyEnabled = anyEnabled || enabled;
        setImage(iconViewForNotificationType(type), enabled ? kImageAlertOnWhite : kImageAlertOffGray);
        summaryLabelForNotificationType(type)->setText(
            QString::fromStdString(engine.summaryStringForNotificationType(type)));
    }
    // The banner shows only if at least one reminder is on and the manager knows no location. With
    // every reminder off it stays hidden even without a location.
    noLocationBanner_->setVisible(anyEnabled && !engine.hasKnownLocation());
}

QLabel* NotificationsOverviewTableViewController::iconViewForNotificationType(long type) const {
    return isValidNotificationType(type) ? iconViews_[std::size_t(type)] : nullptr;
}

QLabel* NotificationsOverviewTableViewController::summaryLabelForNotificationType(long type) const {
    return isValidNotificationType(type) ? summaryLabels_[std::size_t(type)] : nullptr;
}

// A header plus 13 solar types gives 14, and a header plus 9 lunar types gives 10. rowWidget
// indexes solarRows_ and lunarRows_ within these counts, so the counts must match the array sizes.
int NotificationsOverviewTableViewController::numberOfRowsInSection(int section) const {
    if (section == kSolarSection)
        return 14;
    if (section == kLunarSection)
        return 10;
    return 0;
}

// Example: lunar row 3 is 0 high while lunar is folded and 64 once it is open. Headers keep 56
// either way, and rows out of range are always 0.
int NotificationsOverviewTableViewController::heightForRow(int section, int row) const {
    if (row < 0 || row >= numberOfRowsInSection(section))
        return 0;
    const bool collapsed = section == kSolarSection ? collapseSolarSection_ : collapseLunarSection_;
    if (row > 0 && collapsed)
        return 0;
    return row == 0 ? kHeaderRowHeight : kTypeRowHeight;
}

QWidget* NotificationsOverviewTableViewController::rowWidget(int section, int row) const {
    if (row < 0 || row >= numberOfRowsInSection(section))
        return nullptr;
    // Unknown sections get 0 rows from numberOfRowsInSection and return nullptr above, so every
    // section other than solar reaching here is lunar.
    return section == kSolarSection ? solarRows_[std::size_t(row)] : lunarRows_[std::size_t(row)];
}

void NotificationsOverviewTableViewController::applyRowHeights() {
    for (int section : {kSolarSection, kLunarSection}) {
        for (int row = 0; row < numberOfRowsInSection(section); ++row) {
            QWidget* widget = rowWidget(section, row);
            const int height = heightForRow(section, row);
            // Zero height plus hide makes folded rows take no space, and hidden widgets cannot
            // take focus, so Tab skips them.
            widget->setFixedHeight(height);
            widget->setVisible(height > 0);
        }
    }
}

// Examples: solar row 1 gives type 0, lunar row 1 gives 13, and lunar row 9 gives 21. Headers and
// rows past the end give -1.
long NotificationsOverviewTableViewController::notificationTypeForRow(int section, int row) {
    if (section == kSolarSection && row >= 1 && row <= 13)
        return row - 1;
    if (section == kLunarSection && row >= 1 && row <= 9)
        return row + 12;
    return -1;
}

void NotificationsOverviewTableViewController::didSelectRow(int section, int row) {
    if (section > kLunarSection || section < 0)
        return;
    if (row == 0) {
        // The flag is bound by reference, so flipping it updates the member that heightForRow
        // reads.
        bool& collapsed = section == kSolarSection ? collapseSolarSection_ : collapseLunarSection_;
        collapsed = !collapsed;
        setImage(section == kSolarSection ? solarChevron_ : lunarChevron_,
                 collapsed ? kImageDisclosureChevronRight : kImageDisclosureChevronDown);
        applyRowHeights();
        return;
    }
    const long type = notificationTypeForRow(section, row);
    if (type < 0)
        return;
    // Through the QPointer, a popup closing after the table is destroyed skips the refresh.
    QPointer<NotificationsOverviewTableViewController> self(this);
    TRPopupViewController* popup = makeReminderPopup(storyboard(), type, [self] {
        if (self)
            self->updateUIForCurrentPreferences();
    });
    // When no popup exists for the type, nothing is logged or presented.
    if (!popup)
        return;
    TRAnalytics::logEvent(
        "Notifications_view_selected_row",
        TRAnalytics::Attributes{
            {"Notification_type", TRUserNotificationsManager::persistenceKeyForNotificationType(type)}});
    // The popup is presented from the parent controller when there is one, such as the container,
    // and otherwise from the table itself.
    ViewController* presenter = parentViewController() ? parentViewController() : this;
    popup->presentFromViewController(presenter, true);
}

// Returning true makes OverviewRow accept the key; false passes it on to QWidget.
bool NotificationsOverviewTableViewController::rowKeyPressed(int section, int row, int key) {
    const bool collapsed = section == kSolarSection ? collapseSolarSection_ : collapseLunarSection_;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Plus:
        // opens a closed section; on an open one goes to its first reminder
        if (row == 0 && collapsed)
            didSelectRow(section, 0);
        else if (row == 0)
            focusRow(section, 1);
        // True is returned even when nothing moves, such as Right on a reminder row, so the key
        // goes no further.
        return true;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        // closes the section from its header, goes to the header from a reminder
        if (row == 0 && !collapsed)
            didSelectRow(section, 0);
        else if (row > 0)
            focusRow(section, 0);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // The list is rebuilt on each key press in screen order: solar header, open solar rows,
        // lunar header, open lunar rows. With both folded it holds two headers, so Down on the
        // solar header moves to the lunar header.
        std::vector<QWidget*> shown;
        for (int s : {kSolarSection, kLunarSection})
            for (int r = 0; r < numberOfRowsInSection(s); ++r)
                if (heightForRow(s, r) > 0)
                    shown.push_back(rowWidget(s, r));
        const auto at = std::find(shown.begin(), shown.end(), rowWidget(section, row));
        // The row is missing from the list only when it is hidden; the key is then left unhandled.
        if (at == shown.end())
            return false;
        auto next = at;
        // At either end, Down or Up leaves next on the same row, which simply takes focus again.
        if (key == Qt::Key_Down && at + 1 != shown.end())
            next = at + 1;
        if (key == Qt::Key_Up && at != shown.begin())
            next = at - 1;
        if (key == Qt::Key_Home)
            next = shown.begin();
        if (key == Qt::Key_End)
            next = shown.end() - 1;
        (*next)->setFocus(Qt::TabFocusReason);
        return true;
    }
    default:
        return false;
    }
}

void NotificationsOverviewTableViewController::focusRow(int section, int row) {
    QWidget* widget = rowWidget(section, row);
    // Only rows with height are focused, so Right on an open header enters row 1, but a folded
    // section's rows never take focus.
    if (widget && heightForRow(section, row) > 0)
        widget->setFocus(Qt::TabFocusReason);
}

// --- the container ------------------------------------------------------------------------------

NotificationsOverviewContainerViewController::NotificationsOverviewContainerViewController(QWidget* parent)
    : ViewController(parent) {
    setObjectName(QStringLiteral("NotificationsOverviewContainerVC"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, screenBackgroundColor());
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new ScreenHeaderBar(this);
    bar->setObjectName(QStringLiteral("OverviewBar"));
    bar->setTitle(QStringLiteral("Reminders"));
    Button* menu = makeHeaderMenuButton(bar);
    // The menu finds the enclosing reveal controller; with none, the click does nothing.
    connect(menu, &QAbstractButton::clicked, this, [this] {
        if (RevealViewController* container = RevealViewController::revealViewController(this))
            container->revealToggleAnimated(true);
    });
    bar->setLeadingControl(menu);
    column->addWidget(bar);

    // The table gets this container as its widget parent here, but becomes a child view controller
    // only in viewDidLoad.
    table_ = new NotificationsOverviewTableViewController(this);
    column->addWidget(table_, 1);
}

void NotificationsOverviewContainerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addChildViewController(table_);
}

} // namespace tarvo
