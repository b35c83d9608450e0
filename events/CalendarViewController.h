#pragma once
// The year calendar: one section per month and one row per day of the display year, each row with
// the day's rise and set of the sun or the moon at the selected place (and the moon's phase). The
// year steps, a button goes to today, a switch changes the body, and a tap on a day pushes that
// day's ephemeris page onto the screen's navigation stack.
//
// The whole year is computed at once (a few milliseconds) whenever the place, its address zone, the
// body or the year changes; filling rows while scrolling only formats the kept records.
#include "events/CalendarYear.h"
#include "platform/core/Calendar.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/SectionedTableView.h"
#include "platform/ui/ViewController.h"
#include "services/DateFormatter.h"
#include "services/SelectedPlace.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace tarvo {

// The row of a day without a rise or a set: up all day (no set) or down all day (no rise).
inline constexpr const char* kUpAllDayText = "Up all day";
inline constexpr const char* kNoSetText = "No set";
inline constexpr const char* kNoRiseText = "No rise";
inline constexpr const char* kDownAllDayText = "Down all day";

class Button;
class LocationHeaderViewController;
class MinuteTicker;
class TRLocation;

class CalendarViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kMonthHeaderHeight = 30;

    explicit CalendarViewController(QWidget* parent = nullptr);
    ~CalendarViewController() override;

    // --- table ---------------------------------------------------------------------------------
    int numberOfSectionsInTableView(SectionedTableView* tableView) override;
    int tableViewNumberOfRowsInSection(SectionedTableView* tableView, int section) override;
    QStringList sectionIndexTitlesForTableView(SectionedTableView* tableView) override;
    int tableViewSectionForSectionIndexTitle(SectionedTableView* tableView, const QString& title, int index) override;
    QWidget* tableViewCellForRowAtIndexPath(SectionedTableView* tableView, IndexPath indexPath) override;
    QWidget* tableViewViewForHeaderInSection(SectionedTableView* tableView, int section) override;
    int tableViewHeightForHeaderInSection(SectionedTableView* tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(SectionedTableView* tableView, IndexPath indexPath) override;

    // --- actions -------------------------------------------------------------------------------
    void calculateRiseSetTimes();
    // A minute boundary passed: a new day moves the "today" row (and the year shown with it).
    void minutePassed();
    MinuteTicker* minuteTicker() const { return minuteTicker_; }
    void timeFormatPreferenceDidChange();
    void doneButtonAction();
    void decrementYear();
    void incrementYear();
    void goToCurrentDayOfSelectedYear();
    void goToCurrentDate();
    void toggleSunMoon();
    void revealButtonPressed();

    // --- state ---------------------------------------------------------------------------------
    int displayYear() const;
    const std::shared_ptr<SkyObject>& skyObject() const { return skyObject_; }
    void setSkyObject(std::shared_ptr<SkyObject> body) { skyObject_ = std::move(body); }
    SkyObjectType skyObjectType() const { return skyObjectType_; }
    void setSkyObjectType(SkyObjectType type) { skyObjectType_ = type; }
    const std::shared_ptr<TRLocation>& selectedLocation() const { return place_.place(); }
    const Calendar& calendar() const { return calendar_; }
    std::optional<Instant> firstOfDisplayYear() const { return firstOfDisplayYear_; }
    // The kept record of a day of the year (1-based); nullptr when there is none.
    const CalendarDay* riseSetRecord(int dayOfYear) const;
    int riseSetCacheSize() const { return static_cast<int>(riseSetCache_.size()); }
    // How many times the year has been computed (each place, zone, body or year change adds one).
    int calculationCount() const { return calculationCount_; }

    SectionedTableView* calendarTableView() const { return calendarTableView_; }
    QLabel* yearLabel() const { return yearLabel_; }
    Button* sunMoonSwitch() const { return sunMoonSwitch_; }
    Button* previousYearButton() const { return previousYearButton_; }
    Button* nextYearButton() const { return nextYearButton_; }
    Button* todayButton() const { return todayButton_; }
    QWidget* sunHeaderView() const { return sunHeaderView_; }

    // The clock "today" comes from (tests hold it still); the system clock when empty.
    void setClock(std::function<Instant()> clock) { clock_ = std::move(clock); }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Instant now() const;
    void layoutParts();
    void viewDidLayoutSubviews();
    void moveToAddressTimeZone();
    void placeShown();
    void showYear();
    // 1 January of `year` becomes the display year; the year is computed and shown.
    void showYearFromFirstOf(int year);
    void reloadTable();
    int yearOf(Instant at) const { return calendar_.components(at).year; }

    LocationHeaderViewController* header_ = nullptr;
    QWidget* toolbar_ = nullptr;
    SectionedTableView* calendarTableView_ = nullptr;
    QLabel* yearLabel_ = nullptr;
    QWidget* sunHeaderView_ = nullptr;
    QLabel* dateColumnLabel_ = nullptr;
    QLabel* phaseColumnLabel_ = nullptr;
    QLabel* riseColumnLabel_ = nullptr;
    QLabel* setColumnLabel_ = nullptr;
    Button* sunMoonSwitch_ = nullptr;
    Button* previousYearButton_ = nullptr;
    Button* nextYearButton_ = nullptr;
    Button* todayButton_ = nullptr;

    Calendar calendar_;
    DateFormatter dateFormat_;
    std::shared_ptr<DateFormatter> timeFormat_;
    std::vector<CalendarDay> riseSetCache_;
    std::optional<Instant> firstOfDisplayYear_;
    std::shared_ptr<SkyObject> skyObject_;
    SkyObjectType skyObjectType_ = SkyObjectTypeSun;
    DateComponents shownToday_;
    MinuteTicker* minuteTicker_ = nullptr;
    int calculationCount_ = 0;
    bool viewReady_ = false;
    // The day whose page was opened: the keys go back to it when the page closes.
    std::optional<IndexPath> openedDay_;
    std::function<Instant()> clock_;

    SelectedPlace place_;
    ObservationToken timeFormatObservation_;
};

// The module as the side menu makes it: a navigation stack (bar hidden; pushed pages bring their
// own back button) around CalendarViewController.
class CalendarContainerViewController : public ViewController {
    Q_OBJECT
public:
    explicit CalendarContainerViewController(QWidget* parent = nullptr);
    NavigationController* navigation() const { return navigation_; }
    CalendarViewController* calendarViewController() const { return calendar_; }

protected:
    void viewDidLoad() override;

private:
    NavigationController* navigation_ = nullptr;
    CalendarViewController* calendar_ = nullptr;
};

} // namespace tarvo
