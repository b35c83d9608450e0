/*
 * Builds the shared frame of an ephemeris page: a navy view with a header bar (back arrow, the
 * opener's icon, and the day between two steppers) over a scroll area whose column the subclass
 * fills. The shown day lives in selectedDate_ and is read in calendar_, which moves to the
 * selected place's zone once its address is known. Every change of day or place runs
 * calculateEphemeris (the subclass's computeRecord) and then updateUI (the subclass's updateRows
 * and the bells); updateUI returns early while timeFormat_ is empty. Bells sit in bells_ with the
 * picture each last got, so only changed ones are redrawn.
 */
#include "events/EphemerisPageViewController.h"

#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/MinuteTicker.h"
#include "astronomy/EventDay.h"
#include "events/ReminderPopupOpening.h"
#include "events/TRUserNotificationsManager.h"
#include "events/EphemerisRows.h"
#include "events/EventScreenSupport.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenHeader.h"
#include "services/TRAnalytics.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"
#include "shell/LocationScreenServices.h"
#include "shell/ScreenHeaderButtons.h"
#include "platform/ui/TRColors.h"
#include "shell/TRPopupViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tarvo {

namespace {
constexpr int kIconSide = ScreenHeader::kIconSide;
// The steppers either side of the day and the day's least width: together they stay clear of the
// back control down to the smallest window.
constexpr int kStepWidth = 40;
// With the two 40-wide steppers the whole title widget needs at least 180 points.
constexpr int kDateMinimumWidth = 100;

// `image` fitted into an icon square, sharp at its own density.
QPixmap fittedIcon(const QPixmap& image) {
    // A null pixmap goes back unchanged, so the label simply shows nothing.
    if (image.isNull())
        return image;
    const qreal dpr = image.devicePixelRatio();
    const QSizeF logical = image.deviceIndependentSize();
    // Pictures are only ever shrunk, never enlarged: one already inside the square is shown as it
    // is.
    if (logical.width() <= kIconSide && logical.height() <= kIconSide)
        return image;
    // The scaling is done in device pixels and then tagged with the same ratio. For example, at a
    // ratio of 2 a picture larger than the square is fitted into a 2·kIconSide device-pixel
    // square, keeping its aspect, and still draws kIconSide logical points wide.
    QPixmap scaled = image.scaled(QSize(kIconSide, kIconSide) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}
} // namespace

// The date formatter starts in the short date style. The subclass adds its panels to content_
// afterwards, and viewDidLoad appends the stretch after them.
EphemerisPageViewController::EphemerisPageViewController(const QString& objectName, const char* analyticsEvent,
                                                         const char* ownBackIcon, QWidget* parent)
    : ViewController(parent), analyticsEvent_(analyticsEvent), dateFormat_(DateFormatter::shortDateStyle()) {
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colorWithHex(TRPalette::kNavy));
    setPalette(palette);
    // Strong focus lets keyPressEvent receive the arrow keys and Esc.
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildBar(column);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("scrollArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width; with horizontal scrolling off, rows squeeze
    // or wrap instead of scrolling sideways.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes no focus, so the arrow keys keep stepping the day instead of scrolling
    // the page.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->viewport()->setAutoFillBackground(false);
    // A slim bar over the navy, shown only when the window is too short for the whole page.
    scrollArea_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 2px; min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto* content = new QWidget(scrollArea_);
    content->setObjectName(QStringLiteral("contentView"));
    content->setAutoFillBackground(false);
    content_ = new QVBoxLayout(content);
    content_->setContentsMargins(16, 4, 16, 16);
    content_->setSpacing(10);
    scrollArea_->setWidget(content);
    column->addWidget(scrollArea_, 1);

    // This icon is shown until setBackButtonImage supplies a non-null picture, and again if a null
    // one is set later.
    ownBackIcon_ = AssetCatalog::pixmap(QString::fromLatin1(ownBackIcon), QSize(kIconSide, kIconSide));
    showBackIcon();
}

EphemerisPageViewController::~EphemerisPageViewController() = default;

void EphemerisPageViewController::buildBar(QVBoxLayout* column) {
    auto* bar = new ScreenHeaderBar(this);
    bar->setObjectName(QStringLiteral("navigationBar"));

    backButton_ = makeHeaderBackButton(bar);
    connect(backButton_, &QAbstractButton::clicked, this, [this] { backButtonTapped(); });
    bar->setLeadingControl(backButton_);
    // The opener's icon beside the arrow says where Back goes; a tap on it goes back as well. It is
    // part of the back control, so Tab passes it by.
    auto* destination = new Button(bar);
    destination->setObjectName(QStringLiteral("backDestinationButton"));
    destination->setAccessibleName(QStringLiteral("Back"));
    destination->setFocusPolicy(Qt::NoFocus);
    // The destination button is placed by geometry rather than by a layout: it sits just right of
    // the leading control and spans the full bar height.
    destination->setGeometry(ScreenHeader::kSideButtonWidth, 0, kIconSide + 8, ScreenHeader::kHeight);
    backButtonImageView_ = new QLabel(destination);
    backButtonImageView_->setObjectName(QStringLiteral("backButtonImageView"));
    backButtonImageView_->setGeometry(0, (ScreenHeader::kHeight - kIconSide) / 2, kIconSide, kIconSide);
    backButtonImageView_->setAlignment(Qt::AlignCenter);
    // The label lets clicks through, so a tap on the icon reaches the destination button under it.
    backButtonImageView_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    connect(destination, &QAbstractButton::clicked, this, [this] { backButtonTapped(); });

    // The day with its steppers is the title, centred on the strip as every header's title is.
    auto* day = new QWidget(bar);
    day->setObjectName(QStringLiteral("dayTitle"));
    auto* row = new QHBoxLayout(day);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each stepper captures its own day count (-1 or 1) and passes it to stepDay.
    auto makeStep = [&](const char* image, const QString& name, const QString& accessible, int days) {
        auto* button = new Button(day);
        button->setObjectName(name);
        button->setAccessibleName(accessible);
        button->setImage(AssetCatalog::icon(QString::fromLatin1(image)), Button::ControlState::Normal, QSizeF(20, 20));
        button->setFixedSize(kStepWidth, ScreenHeader::kHeight);
        connect(button, &QAbstractButton::clicked, this, [this, days] { stepDay(days); });
        return button;
    };
    previousDayButton_ =
        makeStep(kImageChevronLeftWhite, QStringLiteral("previousDayButton"), QStringLiteral("Previous day"), -1);
    nextDayButton_ = makeStep(kImageChevronRightWhite, QStringLiteral("nextDayButton"), QStringLiteral("Next day"), 1);
    dateLabel_ = ephemerisrows::makeLabel(day, QStringLiteral("dateLabel"), QStringLiteral("AvenirNext-DemiBold"), 18);
    dateLabel_->setFont(ScreenHeader::titleFont());
    dateLabel_->setAlignment(Qt::AlignCenter);
    // The minimum width keeps the date readable when the bar is narrow.
    dateLabel_->setMinimumWidth(kDateMinimumWidth);
    ScreenHeader::setRole(dateLabel_, ScreenHeader::Role::Title);
    row->addWidget(previousDayButton_);
    row->addWidget(dateLabel_, 1);
    row->addWidget(nextDayButton_);
    bar->setTitleWidget(day);
    column->addWidget(bar);
}

void EphemerisPageViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The keyboard navigation's previous- and next-day actions press the same steppers a click
    // would.
    KeyboardNavigation::setButtonActions(
        this, {{KeyAction::PreviousDay, previousDayButton_}, {KeyAction::NextDay, nextDayButton_}});
    content_->addStretch(1); // the panels stay together at the top of a tall window
    // When the time-format preference changes, the time formatter is rebuilt and kept in the
    // place's zone.
    timeFormatObservation_ =
        eventscreens::observeWhileAlive(TRTimeFormatPreferenceChangedNotification, this,
                                        [this](const Notification&) { timeFormatPreferenceDidChange(); });
    // The calendar and the date formatter start in the process default zone, which the location
    // service moves to the selected place's once its address is known.
    eventscreens::startInDefaultZone(calendar_, dateFormat_, timeFormat_);
    // A new place without a known address zone is drawn at once. When the zone is known, the page
    // waits for the zone callback, which calls placeShown, so each change is drawn once rather
    // than twice.
    place_.follow(LocationScreenServices::locationManager(), {[this](const std::shared_ptr<TRLocation>& place) {
                                                                  if (!place || !place->addressTimeZone())
                                                                      placeShown(); // its zone comes later
                                                              },
                                                              [this](const TimeZone&) { placeShown(); }});
    // The first drawing uses whatever place is selected now.
    placeShown();
    // The ticker starts after the first drawing. minutePassed acts only when the page is on today.
    minuteTicker_ = new MinuteTicker(this);
    connect(minuteTicker_, &MinuteTicker::minutePassed, this, [this] { minutePassed(); });
}

void EphemerisPageViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    setFocus(Qt::OtherFocusReason); // the arrow keys step the day, Esc goes back
}

void EphemerisPageViewController::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        stepDay(-1);
        break;
    case Qt::Key_Right:
        stepDay(1);
        break;
    case Qt::Key_Escape:
        backButtonTapped();
        break;
    default:
        // Keys the page does not handle go to the base class and return before accept, so they
        // keep propagating.
        ViewController::keyPressEvent(event);
        return;
    }
    event->accept();
}

void EphemerisPageViewController::setSelectedDate(Instant date) { selectedDate_ = date; }

void EphemerisPageViewController::setBackButtonImage(const QPixmap& image) {
    backButtonImage_ = image;
    showBackIcon();
}

void EphemerisPageViewController::showBackIcon() {
    backButtonImageView_->setPixmap(fittedIcon(backButtonImage_.isNull() ? ownBackIcon_ : backButtonImage_));
}

// Order matters: the zone is set first, the record is computed in it, then drawn, and only then is
// "today" judged in the new calendar.
void EphemerisPageViewController::placeShown() {
    // The place's zone first (once its address is known), so the day is read in its calendar.
    eventscreens::moveToAddressTimeZone(selectedLocation(), calendar_, dateFormat_, timeFormat_.get());
    calculateEphemeris();
    updateUI();
    noteWhetherTodayIsShown();
}

void EphemerisPageViewController::noteWhetherTodayIsShown() {
    // Both instants are compared by their date components in the page's calendar, so "today" is
    // the place's today once its zone is set.
    showsToday_ = sameDate(calendar_.components(selectedDate_), calendar_.components(ScreenClock::now()));
}

void EphemerisPageViewController::minutePassed() {
    // The common case is cheap: a page on another day ignores the clock.
    if (!showsToday_)
        return;
    const Instant now = ScreenClock::now();
    if (sameDate(calendar_.components(selectedDate_), calendar_.components(now)))
        return;
    // When the date rolls over, the page moves to noon of the new day. For example, a Tuesday
    // shown when the tick falls at 00:00 on Wednesday becomes noon on Wednesday. showsToday_ stays
    // true, because noon of today is still today.
    selectedDate_ = noonOfDay(now, calendar_);
    calculateEphemeris();
    updateUI();
}

void EphemerisPageViewController::timeFormatPreferenceDidChange() {
    // Before viewDidLoad there is no formatter to replace.
    if (!timeFormat_)
        return;
    // The old formatter's zone is carried over to the new preferred formatter, so times stay in
    // the place's zone.
    const TimeZone zone = timeFormat_->timeZone();
    timeFormat_ = TRDateFormatterProvider::preferredTimeFormatter(LocationScreenServices::settingsManager());
    timeFormat_->setTimeZone(zone);
    updateUI();
}

Instant EphemerisPageViewController::eventDay() const { return eventDayInstant(selectedDate_, calendar_); }

DayOffsets EphemerisPageViewController::eventDayOffsets() const {
    // The two offsets differ only when the zone's offset changes within that day.
    return DayOffsets::forZone(calendar_.timeZone(), eventDay());
}

std::optional<Location> EphemerisPageViewController::placeLocation() const {
    // Without a selected place there is no fix to give.
    if (!selectedLocation())
        return std::nullopt;
    return selectedLocation()->clLocation();
}

void EphemerisPageViewController::stepDay(int days) {
    // Loading first makes sure the widgets and formatters exist, so a step taken before the page
    // is shown still computes and draws.
    loadViewIfNeeded();
    selectedDate_ = calendar_.addingDays(selectedDate_, days);
    calculateEphemeris();
    updateUI();
    // Stepping back onto today turns clock following on again; stepping away turns it off.
    noteWhetherTodayIsShown();
}

void EphemerisPageViewController::updateUI() {
    if (!timeFormat_)
        return;
    dateLabel_->setText(QString::fromStdString(dateFormat_.stringFromDate(selectedDate_)));
    // The back icon is refreshed on every redraw, together with the rows and the bells.
    showBackIcon();
    updateRows();
    updateIconsForCurrentPreferences();
}

void EphemerisPageViewController::backButtonTapped() {
    if (NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

// The row is appended to the end of content_, so rows appear in call order. Any row added after
// viewDidLoad's stretch sits below it.
QLabel* EphemerisPageViewController::addPictureRow(const QString& objectName, const QString& pictureName, int side,
                                                   QLayout* beside) {
    auto* row = new QWidget(content_->parentWidget());
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(16);
    auto* picture = new QLabel(row);
    picture->setObjectName(pictureName);
    picture->setFixedSize(side, side);
    layout->addWidget(picture);
    layout->addLayout(beside, 1);
    content_->addWidget(row);
    return picture;
}

Button* EphemerisPageViewController::makeBell(int type, const QString& eventName) {
    auto* bell = new Button(this);
    bell->setObjectName(QStringLiteral("bell%1").arg(type));
    bell->setAccessibleName(QStringLiteral("Reminder: %1").arg(eventName));
    connect(bell, &QAbstractButton::clicked, this, [this, bell] { alertButtonTapped(bell); });
    // The bell starts with an empty picture name, so the next updateIconsForCurrentPreferences
    // always draws it.
    bells_.push_back({type, bell, QString()});
    return bell;
}

Button* EphemerisPageViewController::buttonForNotificationType(int type) const {
    // Returns the first bell registered for the type.
    for (const Bell& bell : bells_)
        if (bell.type == type)
            return bell.button;
    return nullptr;
}

QString EphemerisPageViewController::bellImageName(int type) const {
    for (const Bell& bell : bells_)
        if (bell.type == type)
            return bell.imageName;
    return {};
}

bool EphemerisPageViewController::reminderIsEnabled(int type) {
    const auto preference = TRUserNotificationsManager::sharedInstance().userPreferenceForNotificationType(type);
    // A type with no stored preference counts as off.
    return preference && preference->enabled;
}

void EphemerisPageViewController::alertButtonTapped(QObject* sender) {
    TRAnalytics::logEvent(analyticsEvent_);
    int type = -1;
    for (const Bell& bell : bells_)
        if (bell.button == sender)
            type = bell.type;
    if (type < 0)
        return;
    // The popup may outlive the page; the guarded pointer skips the bell refresh once the page is
    // gone.
    QPointer<EphemerisPageViewController> self(this);
    TRPopupViewController* popup = makeReminderPopup(storyboard(), type, [self] {
        if (self)
            self->updateIconsForCurrentPreferences();
    });
    // When no popup is made for the type, nothing is presented.
    if (!popup)
        return;
    // Pushed by the calendar the page's parent is the navigation stack; the popup covers it whole.
    popup->presentFromViewController(parentViewController() ? parentViewController() : this, true);
}

void EphemerisPageViewController::updateIconsForCurrentPreferences() {
    for (Bell& bell : bells_) {
        const char* image = reminderIsEnabled(bell.type) ? kImageAlertOnBlue : kImageAlertOffBlue;
        // A bell already showing the right picture is skipped.
        if (bell.imageName == QLatin1String(image))
            continue;
        bell.imageName = QString::fromLatin1(image);
        // Drawn once at the bell's size: a stepped day repaints its bells without redrawing a picture.
        const QIcon icon(AssetCatalog::pixmap(bell.imageName, QSize(22, 22)));
        bell.button->setImage(icon, Button::ControlState::Normal, QSizeF(22, 22));
    }
}

} // namespace tarvo
