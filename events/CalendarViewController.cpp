/*
 * Runs the year calendar screen: a toolbar with the year and its buttons, a column header, and a
 * sectioned table with twelve month sections and a row per day. A place or address-zone change
 * reaches placeShown, which moves calendar_ into the place's zone, recomputes the whole display
 * year into riseSetCache_ and reloads the table. Each cell then reads its day's kept record by
 * ordinal day and only formats it. An empty firstOfDisplayYear_ means the shown year follows the
 * clock; the year buttons set it, and the today button clears it. Nothing is computed before
 * viewDidLoad sets viewReady_.
 */
#include "events/CalendarViewController.h"
#include "platform/assets/AssetCatalog.h"

#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/MinuteTicker.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "events/CalendarCell.h"
#include "events/EventScreenSupport.h"
#include "platform/assets/AssetNames.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Button.h"
#include "platform/ui/FillParent.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "services/TRAnalytics.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"
#include "shell/EphemerisPageOpening.h"
#include "shell/LocationHeaderViewController.h"
#include "shell/LocationScreenServices.h"
#include "platform/ui/TRColors.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneCalendarContainerViewController, CalendarContainerViewController);

namespace {
// Height of the year bar; layoutParts stacks the location header, this bar, the column header and
// then the table, from the top down.
constexpr int kToolbarHeight = 52;
constexpr int kColumnHeaderHeight = 28;
// White at 30 of 255 alpha, used for the one-point line under the column header.
const QColor kHairline(255, 255, 255, 30);

QLabel* makeTextLabel(QWidget* parent, const char* name, const QString& face, double size, const QColor& colour,
                      Qt::Alignment alignment) {
    // Every text label here is centred vertically, so callers pass only the horizontal alignment.
    return eventscreens::makeLabel(parent, name, face, size, colour, alignment | Qt::AlignVCenter);
}

// A time as the rows show it: the preferred time text without spaces, or "---".
QString rowTimeText(const std::optional<Instant>& time, const DateFormatter& format) {
    // No time at all, for example a day the computation left without a rise, shows the dash
    // placeholder.
    if (!time)
        return QStringLiteral("---");
    QString text = QString::fromStdString(format.stringFromDate(*time));
    // Spaces are removed, so a 12-hour text such as "6:42 AM" becomes "6:42AM".
    text.removeIf([](QChar c) { return c.isSpace(); });
    // A format that gives only whitespace still falls back to the dashes rather than an empty
    // column.
    return text.isEmpty() ? QStringLiteral("---") : text;
}

// The band that names a month: a thin white line on top, the month's name under it.
class MonthHeaderView : public QWidget {
public:
    explicit MonthHeaderView(const QString& name) : name_(name) {
        setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 14));
    }

protected:
    // The panel colour goes under a one-point white top line; the name is inset 16 points on each
    // side and starts below that line.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), colorWithHex(TRPalette::kPanel));
        p.fillRect(QRect(0, 0, width(), 1), Qt::white);
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(rect().adjusted(16, 1, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, name_);
    }

private:
    QString name_;
};

// Indexed by table section, 0 for January to 11 for December.
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
} // namespace

// The constructor only builds widgets and wires buttons; the calendar, place and cache are set up
// in viewDidLoad.
CalendarViewController::CalendarViewController(QWidget* parent)
    : ViewController(parent), dateFormat_(DateFormatter::shortDateStyle()) {
    setObjectName(QStringLiteral("CalendarViewController"));

    toolbar_ = new QWidget(this);
    previousYearButton_ =
        eventscreens::makeGlyphButton(kImageChevronLeftWhite, QStringLiteral("Previous year"), toolbar_);
    nextYearButton_ = eventscreens::makeGlyphButton(kImageChevronRightWhite, QStringLiteral("Next year"), toolbar_);
    todayButton_ = eventscreens::makeGlyphButton(kImageNowWhite, QStringLiteral("Today"), toolbar_);
    todayButton_->setTitle(QStringLiteral("Today"));
    todayButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 15));
    todayButton_->setTitleColor(Qt::white);
    todayButton_->setTitleColor(colorWithHex(TRPalette::kBlue), Button::ControlState::Highlighted);
    yearLabel_ =
        makeTextLabel(toolbar_, "yearLabel", QStringLiteral("AvenirNext-DemiBold"), 22, Qt::white, Qt::AlignHCenter);
    sunMoonSwitch_ = eventscreens::makeSunMoonSwitch(toolbar_);
    connect(previousYearButton_, &QAbstractButton::clicked, this, [this] { decrementYear(); });
    connect(nextYearButton_, &QAbstractButton::clicked, this, [this] { incrementYear(); });
    connect(todayButton_, &QAbstractButton::clicked, this, [this] { goToCurrentDate(); });
    connect(sunMoonSwitch_, &QAbstractButton::clicked, this, [this] { toggleSunMoon(); });

    // This one header serves both bodies; the PHASE label is hidden in layoutParts unless the moon
    // is shown.
    sunHeaderView_ = new QWidget(this);
    sunHeaderView_->setObjectName(QStringLiteral("sunHeaderView"));
    const QColor secondary = colorWithHex(TRPalette::kMoon);
    const QString face = QStringLiteral("AvenirNext-DemiBold");
    dateColumnLabel_ = makeTextLabel(sunHeaderView_, "dateColumn", face, 12, secondary, Qt::AlignLeft);
    dateColumnLabel_->setText(QStringLiteral("DATE"));
    phaseColumnLabel_ = makeTextLabel(sunHeaderView_, "phaseColumn", face, 12, secondary, Qt::AlignHCenter);
    phaseColumnLabel_->setText(QStringLiteral("PHASE"));
    riseColumnLabel_ = makeTextLabel(sunHeaderView_, "riseColumn", face, 12, secondary, Qt::AlignRight);
    riseColumnLabel_->setText(QStringLiteral("RISE"));
    setColumnLabel_ = makeTextLabel(sunHeaderView_, "setColumn", face, 12, secondary, Qt::AlignRight);
    setColumnLabel_->setText(QStringLiteral("SET"));

    calendarTableView_ = new SectionedTableView(this);
    calendarTableView_->setObjectName(QStringLiteral("calendarTableView"));
    // The controller answers both as data source and delegate, so the table must not outlive it
    // (see the destructor).
    calendarTableView_->setDataSource(this);
    calendarTableView_->setDelegate(this);
}

CalendarViewController::~CalendarViewController() {
    // The place subscription is dropped first, before the table is torn down.
    place_.reset();
    // The table asks its data source while it goes; let it go first.
    delete calendarTableView_;
    calendarTableView_ = nullptr;
}

// A clock set through setClock wins; an empty std::function falls back to the screen clock.
Instant CalendarViewController::now() const { return clock_ ? clock_() : ScreenClock::now(); }

void CalendarViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    KeyboardNavigation::setButtonActions(this, {{KeyAction::Now, todayButton_}, {KeyAction::SunMoon, sunMoonSwitch_}});
    // If the segue gives anything other than a LocationHeaderViewController, header_ stays null
    // and layoutParts starts the toolbar at the top.
    header_ = qobject_cast<LocationHeaderViewController*>(performSegueWithIdentifier(kSegueEmbedHeader));
    // A body set with setSkyObject before load is kept; otherwise the sun is the default.
    if (!skyObject_) {
        skyObject_ = std::make_shared<SunObject>();
        skyObjectType_ = SkyObjectTypeSun;
    }
    eventscreens::showBodyOnSwitch(sunMoonSwitch_, skyObjectType_);
    // The zone moves first, so the year is read in the place's own calendar.
    place_.follow(LocationScreenServices::locationManager(), {[this](const std::shared_ptr<TRLocation>& place) {
                                                                  // A missing place or one with no address zone is
                                                                  // shown at once; a place with a zone waits for the
                                                                  // zone callback below.
                                                                  if (!place || !place->addressTimeZone())
                                                                      placeShown(); // its zone comes later
                                                              },
                                                              [this](const TimeZone&) { placeShown(); }});
    // The token keeps the observation alive only as long as this controller holds it.
    timeFormatObservation_ =
        eventscreens::observeWhileAlive(TRTimeFormatPreferenceChangedNotification, this,
                                        [this](const Notification&) { timeFormatPreferenceDidChange(); });

    riseSetCache_.clear();
    calendarTableView_->setCellStoryboard(storyboard());
    calendarTableView_->setRowHeight(kRowHeight);
    calendarTableView_->setBackgroundColor(colorWithHex(TRPalette::kNavy));
    calendarTableView_->setSectionIndexColor(Qt::white);
    calendarTableView_->setSectionIndexTrackingBackgroundColor(QColor(0x33, 0x33, 0x33));
    calendarTableView_->setSectionIndexBackgroundColor(QColor(0x33, 0x33, 0x33, 90));

    // The calendar and formatters start in the default zone and then move to the address zone;
    // this order matters because the display year is read in whichever zone calendar_ ends up in.
    eventscreens::startInDefaultZone(calendar_, dateFormat_, timeFormat_);
    // Must be set before the next calls, since moveToAddressTimeZone, calculateRiseSetTimes,
    // reloadTable and goToCurrentDayOfSelectedYear all return early while it is false.
    viewReady_ = true;
    moveToAddressTimeZone();
    calculateRiseSetTimes();
    showYear();
    // Baseline for minutePassed: only a change from this date redraws the table.
    shownToday_ = calendar_.components(now());
    reloadTable();
    viewDidLayoutSubviews();

    // The ticker starts last, so no tick can arrive before shownToday_ is set.
    minuteTicker_ = new MinuteTicker(this);
    connect(minuteTicker_, &MinuteTicker::minutePassed, this, [this] { minutePassed(); });
}

void CalendarViewController::minutePassed() {
    // Only a new day changes what is shown: the row marked as today (and the year that follows it).
    const DateComponents today = calendar_.components(now());
    if (sameDate(today, shownToday_))
        return;
    // The year moves only while it follows the clock; a year chosen with the arrows stays put. For
    // example, passing midnight at the end of a year with no chosen year recomputes the next year;
    // with a chosen year, only the table reloads.
    const bool newYear = !firstOfDisplayYear_ && today.year != shownToday_.year;
    shownToday_ = today;
    if (newYear) {
        calculateRiseSetTimes();
        showYear();
    }
    // A reload is enough to move the accent colour from yesterday's row to today's.
    reloadTable();
}

void CalendarViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Relaying out also scrolls back to the shown year's day (see viewDidLayoutSubviews).
    viewDidLayoutSubviews();
}

void CalendarViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // viewWillAppear's layout pass has just set the current row to today; this runs after it, so
    // the opened day wins.
    if (openedDay_) {
        // back from a day's page: the keys go on from the day that was opened
        calendarTableView_->setCurrentIndexPath(*openedDay_);
        openedDay_.reset();
    }
    calendarTableView_->setFocus(Qt::OtherFocusReason); // the keys scroll the year
}

// --- layout -------------------------------------------------------------------------------------

void CalendarViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    viewDidLayoutSubviews();
}

// For a 375-point width, the switch sits at x 291, next-year ends at 163, and room is 291 − 8 −
// 171 = 112, so the 96-point "Today" with its word fits; at 320 the room is 57 and only the
// 44-point glyph is shown.
void CalendarViewController::layoutParts() {
    const int w = width();
    int y = 0;
    if (header_) {
        header_->setGeometry(0, 0, w, LocationHeaderViewController::kPreferredHeight);
        y = LocationHeaderViewController::kPreferredHeight;
    }
    toolbar_->setGeometry(0, y, w, kToolbarHeight);
    const int side = 44;
    const int mid = kToolbarHeight / 2;
    previousYearButton_->setGeometry(4, mid - side / 2, side, side);
    yearLabel_->setGeometry(4 + side, 0, 72, kToolbarHeight);
    nextYearButton_->setGeometry(4 + side + 72, mid - side / 2, side, side);
    sunMoonSwitch_->setGeometry(w - 12 - 72, mid - 20, 72, 40);
    // "Today" keeps its word where there is room, else only its clock glyph.
    const int room = sunMoonSwitch_->x() - 8 - (nextYearButton_->geometry().right() + 8);
    const bool withWord = room >= 96;
    todayButton_->setTitle(withWord ? QStringLiteral("Today") : QString());
    const int todayWidth = withWord ? 96 : side;
    todayButton_->setGeometry(sunMoonSwitch_->x() - 8 - todayWidth, mid - side / 2, todayWidth, side);
    y += kToolbarHeight;

    sunHeaderView_->setGeometry(0, y, w, kColumnHeaderHeight);
    const bool moon = skyObjectType_ == SkyObjectTypeMoon;
    // The columns are computed for the width less the section index strip, so the header's columns
    // stop where the index begins.
    const CalendarColumns c =
        CalendarColumns::forWidth(w - SectionedTableView::kSectionIndexWidth, kColumnHeaderHeight, moon);
    dateColumnLabel_->setGeometry(c.date);
    riseColumnLabel_->setGeometry(c.rise);
    setColumnLabel_->setGeometry(c.set);
    // PHASE is 12 points wider than the phase column on each side and centred over it, so the word
    // may be wider than the column.
    phaseColumnLabel_->setGeometry(c.phase.left() - 12, 0, c.phase.width() + 24, kColumnHeaderHeight);
    phaseColumnLabel_->setVisible(moon);
    y += kColumnHeaderHeight;

    // Clamped so a window shorter than the header and toolbar gives the table zero height, never a
    // negative one.
    calendarTableView_->setGeometry(0, y, w, std::max(0, height() - y));
}

void CalendarViewController::viewDidLayoutSubviews() {
    layoutParts();
    // After every layout pass (sized, shown again after a day page) the table stands on the shown
    // year's day: today's in the current year.
    goToCurrentDayOfSelectedYear();
}

// The column header band is drawn here, navy lightened by 15%, and its hairline lies on the band's
// last pixel row, since QRect::bottom() is y + height − 1.
void CalendarViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colorWithHex(TRPalette::kNavy));
    p.fillRect(sunHeaderView_->geometry(), colorWithHex(TRPalette::kNavy).lighter(115));
    p.fillRect(QRect(0, sunHeaderView_->geometry().bottom(), width(), 1), kHairline);
}

// --- the year -------------------------------------------------------------------------------------

int CalendarViewController::displayYear() const { return yearOf(firstOfDisplayYear_ ? *firstOfDisplayYear_ : now()); }

void CalendarViewController::showYear() { yearLabel_->setText(QString::number(displayYear())); }

// The day is 1-based: 1 is index 0. An empty cache (not yet computed, or no place) makes every
// lookup null, and the rows then show dashes.
const CalendarDay* CalendarViewController::riseSetRecord(int dayOfYear) const {
    if (dayOfYear < 1 || dayOfYear > static_cast<int>(riseSetCache_.size()))
        return nullptr;
    return &riseSetCache_[static_cast<std::size_t>(dayOfYear - 1)];
}

void CalendarViewController::calculateRiseSetTimes() {
    riseSetCache_.clear();
    // With no view, place or body the cache stays empty rather than holding a stale year.
    if (!viewReady_ || !selectedLocation() || !skyObject_)
        return;
    riseSetCache_ = CalendarYear::compute(*skyObject_, displayYear(), selectedLocation()->clLocation(), calendar_,
                                          skyObjectType_ == SkyObjectTypeMoon);
    // Counts only computations that ran; the early return above does not add one.
    ++calculationCount_;
}

void CalendarViewController::reloadTable() {
    if (viewReady_)
        calendarTableView_->reloadData();
}

void CalendarViewController::moveToAddressTimeZone() {
    if (!viewReady_)
        return;
    // The time formatter is passed as a raw pointer and may be null.
    eventscreens::moveToAddressTimeZone(selectedLocation(), calendar_, dateFormat_, timeFormat_.get());
}

void CalendarViewController::placeShown() {
    // The zone moves first, so the year is read in the place's own calendar.
    moveToAddressTimeZone();
    calculateRiseSetTimes();
    // The year label is only rewritten once the view has loaded.
    if (viewReady_)
        showYear();
    reloadTable();
}

void CalendarViewController::timeFormatPreferenceDidChange() {
    // The new preferred formatter keeps the current formatter's zone, so a 12/24-hour change does
    // not undo the move into the address zone.
    timeFormat_ = eventscreens::preferredTimeFormatterKeepingZone(timeFormat_);
    reloadTable();
}

// --- table ----------------------------------------------------------------------------------------

int CalendarViewController::numberOfSectionsInTableView(SectionedTableView*) { return 12; }

// Row count = day number of the next month's 1st minus this month's 1st, with December using 1
// January of the next year; February of a leap year gives 29.
int CalendarViewController::tableViewNumberOfRowsInSection(SectionedTableView*, int section) {
    // Days of the month counted on the civil calendar, whatever the zone does at midnight.
    const int year = displayYear();
    const int month = section + 1;
    return static_cast<int>(GmtCalendar::daysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) -
                            GmtCalendar::daysFromCivil(year, month, 1));
}

// Gives 23 titles, with an empty title between each pair of letters: J, "", F, "", M, and so on.
QStringList CalendarViewController::sectionIndexTitlesForTableView(SectionedTableView*) {
    static const char* const letters[12] = {"J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"};
    QStringList titles;
    for (int i = 0; i < 12; ++i) {
        if (i > 0)
            titles << QString();
        titles << QString::fromLatin1(letters[i]);
    }
    return titles;
}

// Halving undoes the spacing: index 4 ("M") gives section 2 (March), and the empty title at index
// 3 gives section 1 (February).
int CalendarViewController::tableViewSectionForSectionIndexTitle(SectionedTableView*, const QString&, int index) {
    return index / 2;
}

QWidget* CalendarViewController::tableViewCellForRowAtIndexPath(SectionedTableView* tableView, IndexPath indexPath) {
    const bool moon = skyObjectType_ == SkyObjectTypeMoon;
    // Day 1 of each month is row 0, so the "One" cells take the odd days and the "Two" cells the
    // even days.
    const bool even = indexPath.row % 2 == 0;
    const char* identifier = moon ? (even ? kCellMoonCalendarOne : kCellMoonCalendarTwo)
                                  : (even ? kCellSunCalendarOne : kCellSunCalendarTwo);
    auto* cell =
        qobject_cast<CalendarCell*>(tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(identifier)));
    // A cell that cannot be dequeued as a CalendarCell yields null rather than a half-filled row.
    if (!cell)
        return nullptr;
    DateComponents c;
    c.year = displayYear();
    c.month = indexPath.section + 1;
    c.day = indexPath.row + 1;
    const Instant d = calendar_.dateFromComponents(c);
    cell->dateLabel()->setText(QString::fromStdString(dateFormat_.stringFromDate(d)));
    const DateComponents today = calendar_.components(now());
    cell->setIsToday(sameDate(today, c));
    // The cache is indexed by day of the year in the calendar's zone, for example 1 February → 32.
    const CalendarDay* record = riseSetRecord(calendar_.ordinalDay(d));
    // An all-day-up or all-day-down day shows its two texts whether or not a time formatter
    // exists.
    if (record && record->allDay != CalendarDay::AllDay::No) {
        // a day without a rise or a set says whether the body stays up or down
        const bool up = record->allDay == CalendarDay::AllDay::Up;
        cell->setTimeTexts(QString::fromLatin1(up ? kUpAllDayText : kNoRiseText),
                           QString::fromLatin1(up ? kNoSetText : kDownAllDayText));
    } else if (record && timeFormat_) {
        cell->setTimeTexts(rowTimeText(record->times.riseTime(), *timeFormat_),
                           rowTimeText(record->times.setTime(), *timeFormat_));
    } else {
        cell->setTimeTexts(QStringLiteral("---"), QStringLiteral("---"));
    }
    // Moon picture source, in order: the record's stored image name, else one derived from the
    // record's times and the date, else one from the date alone when no record exists.
    if (auto* moonCell = qobject_cast<MoonCalendarCell*>(cell)) {
        std::string phase;
        if (record && !record->phaseImage.empty())
            phase = record->phaseImage;
        else if (record)
            phase = CalendarYear::phaseImageForDay(record->times, d);
        else
            phase = MoonObject::phaseImageForDate(d);
        // The name is also stored on the view as "imageName", next to the 34-by-34 picture.
        moonCell->phaseImageView()->setPixmap(AssetCatalog::pixmap(QString::fromStdString(phase), QSize(34, 34)));
        moonCell->phaseImageView()->setProperty("imageName", QString::fromStdString(phase));
    }
    return cell;
}

QWidget* CalendarViewController::tableViewViewForHeaderInSection(SectionedTableView*, int section) {
    // The clamp keeps an out-of-range section from indexing past the twelve names.
    return new MonthHeaderView(QString::fromLatin1(kMonthNames[std::clamp(section, 0, 11)]));
}

int CalendarViewController::tableViewHeightForHeaderInSection(SectionedTableView*, int) { return kMonthHeaderHeight; }

void CalendarViewController::tableViewDidSelectRowAtIndexPath(SectionedTableView* tableView, IndexPath indexPath) {
    TRAnalytics::logEvent("Calendar_view_selected_row");
    DateComponents c;
    c.year = displayYear();
    c.month = indexPath.section + 1;
    c.day = indexPath.row + 1;
    c.hour = 12;
    const Instant noon = calendar_.dateFromComponents(c);
    // Any body other than the sun opens the lunar page.
    const EphemerisPageKind kind =
        skyObjectType_ != SkyObjectTypeSun ? EphemerisPageKind::Lunar : EphemerisPageKind::Solar;
    // Remembered before the push, so viewDidAppear can return the keyboard to this row.
    openedDay_ = indexPath;
    pushEphemerisPage(navigationController(), kind, noon);
    tableView->deselectRowAtIndexPath(indexPath);
}

// --- actions --------------------------------------------------------------------------------------

void CalendarViewController::doneButtonAction() {
    // Only a presented calendar dismisses; inside a navigation stack this does nothing.
    if (presentingViewController())
        dismissViewControllerAnimated(true);
}

void CalendarViewController::decrementYear() {
    TRAnalytics::logEvent("Decremented_date", eventscreens::kCalendarScreenName);
    // Stepping sets firstOfDisplayYear_, so from now on the clock no longer moves the year.
    showYearFromFirstOf(displayYear() - 1);
}

void CalendarViewController::incrementYear() {
    TRAnalytics::logEvent("Incremented_date", eventscreens::kCalendarScreenName);
    showYearFromFirstOf(displayYear() + 1);
}

void CalendarViewController::showYearFromFirstOf(int year) {
    DateComponents c;
    c.year = year;
    // With only the year set, this is the 1 January that the header describes; it is read back
    // through displayYear.
    firstOfDisplayYear_ = calendar_.dateFromComponents(c);
    calculateRiseSetTimes();
    reloadTable();
    showYear();
}

void CalendarViewController::goToCurrentDayOfSelectedYear() {
    if (!viewReady_)
        return;
    // A chosen year scrolls to its 1 January; a year following the clock scrolls to today.
    const DateComponents c = calendar_.components(firstOfDisplayYear_ ? *firstOfDisplayYear_ : now());
    calendarTableView_->scrollToRowAtIndexPathAtTop({c.month - 1, c.day - 1});
    calendarTableView_->setCurrentIndexPath({c.month - 1, c.day - 1}); // the keys start at that day
}

void CalendarViewController::goToCurrentDate() {
    TRAnalytics::logEvent("Jumped_to_'now'", eventscreens::kCalendarScreenName);
    const int shown = displayYear();
    firstOfDisplayYear_.reset();
    // Recomputes only if clearing the chosen year changes the year: leaving another year
    // recomputes, while a chosen current year only scrolls from 1 January to today.
    if (displayYear() != shown) {
        calculateRiseSetTimes();
        reloadTable();
        showYear();
    }
    goToCurrentDayOfSelectedYear();
}

void CalendarViewController::toggleSunMoon() {
    if (skyObjectType_ == SkyObjectTypeMoon) {
        TRAnalytics::logEvent("Switched_to_sun_view", eventscreens::kCalendarScreenName);
        skyObjectType_ = SkyObjectTypeSun;
    } else {
        TRAnalytics::logEvent("Switched_to_moon_view", eventscreens::kCalendarScreenName);
        skyObjectType_ = SkyObjectTypeMoon;
    }
    // A new body object is made for the new type; whatever setSkyObject set before is replaced.
    skyObject_ = eventscreens::makeSkyObject(skyObjectType_);
    eventscreens::showBodyOnSwitch(sunMoonSwitch_, skyObjectType_);
    // Layout must rerun because the phase column and its header label exist only for the moon, and
    // the background is repainted.
    layoutParts();
    update();
    calculateRiseSetTimes();
    reloadTable();
}

void CalendarViewController::revealButtonPressed() { LocationScreenServices::toggleSideMenu(this); }

// --- container ------------------------------------------------------------------------------------

CalendarContainerViewController::CalendarContainerViewController(QWidget* parent) : ViewController(parent) {
    setObjectName(QStringLiteral("CalendarContainerViewController"));
    // Made hidden and parented here; it loads later when the stack is built.
    calendar_ = new CalendarViewController(this);
    calendar_->hide();
}

void CalendarContainerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The stack is made when the module first shows, so the calendar loads then, not before.
    calendar_->setParent(nullptr);
    navigation_ = new NavigationController(calendar_);
    navigation_->setNavigationBarHidden(true);
    addChildViewController(navigation_);
    new FillParent(navigation_, this);
}

} // namespace tarvo
