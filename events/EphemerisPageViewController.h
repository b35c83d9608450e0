#pragma once
// What the solar and the lunar ephemeris pages share: the bar with the back control (the opener's
// icon beside the arrow) and the day with its one-day steps, the page's calendar and formatters
// following the selected place's zone, the place and preference watching, and the bells that show
// and open the reminders of the page's events.
#include "astronomy/RiseSetSearch.h"
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"
#include "platform/core/Location.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "services/DateFormatter.h"
#include "services/SelectedPlace.h"
#include "shell/EphemerisPageOpening.h"

#include <QPixmap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace tarvo {

class Button;
class MinuteTicker;
class TRLocation;

class EphemerisPageViewController : public ViewController, public EphemerisPage {
    Q_OBJECT
public:
    ~EphemerisPageViewController() override;

    // --- the opening contract ------------------------------------------------------------------
    // An instant inside the day to show. Read when the page loads and when the place changes; a
    // later call alone changes nothing on screen (stepDay moves the shown day).
    void setSelectedDate(Instant date) override;
    Instant selectedDate() const { return selectedDate_; }
    // The icon of the screen to return to, shown beside the back arrow at once.
    void setBackButtonImage(const QPixmap& image) override;
    const QPixmap& backButtonImage() const { return backButtonImage_; }

    // --- the place ------------------------------------------------------------------------------
    // The selected place, followed from loading on: the page takes its zone when its address is
    // known, then recomputes and redraws.
    const std::shared_ptr<TRLocation>& selectedLocation() const { return place_.place(); }
    void timeFormatPreferenceDidChange();

    // --- actions ---------------------------------------------------------------------------------
    // Pops the page off its navigation stack, or dismisses it when it was presented.
    void backButtonTapped();
    // Shows the day `days` days after the shown one (before it when negative), recomputed.
    void stepDay(int days);
    // A minute boundary of the screens' clock passed: a page showing today moves on to the new
    // today when the day ends; a page showing another day stays on it.
    void minutePassed();
    MinuteTicker* minuteTicker() const { return minuteTicker_; }
    // Opens the reminder popup of the bell's event; a sender that is no bell of the page does nothing.
    void alertButtonTapped(QObject* sender);
    // Gives every bell the picture of its reminder's state.
    void updateIconsForCurrentPreferences();
    // The bell of a reminder type of this page, else nullptr.
    Button* buttonForNotificationType(int type) const;
    // The picture the bell of a type shows ("alert_on_blue" / "alert_off_blue"); empty for a type
    // the page has no bell for.
    QString bellImageName(int type) const;

    // Recomputes the record for the shown day and place, then fills every text.
    void calculateEphemeris() { computeRecord(); }
    void updateUI();

    // --- what the page shows ------------------------------------------------------------------------
    Button* backButton() const { return backButton_; }
    QLabel* backButtonImageView() const { return backButtonImageView_; }
    QLabel* dateLabel() const { return dateLabel_; }
    Button* previousDayButton() const { return previousDayButton_; }
    Button* nextDayButton() const { return nextDayButton_; }
    const Calendar& calendar() const { return calendar_; }
    const DateFormatter& dateFormat() const { return dateFormat_; }
    // The shared preferred time formatter (held, not copied).
    const std::shared_ptr<DateFormatter>& timeFormat() const { return timeFormat_; }

    // The instant the day's queries are made for: 12:00 GMT of the shown local date, which names
    // that date in every zone (12:00 local time would name the day before east of +12 h).
    Instant eventDay() const;
    // The calendar's zone offsets at the start and end of that day, which bound it.
    DayOffsets eventDayOffsets() const;
    // The place's fix, when there is a place.
    std::optional<Location> placeLocation() const;

protected:
    // `ownBackIcon`: the scene's own icon beside the back arrow, kept when the opener gives none.
    EphemerisPageViewController(const QString& objectName, const char* analyticsEvent, const char* ownBackIcon,
                                QWidget* parent);

    // Fills the record for eventDay() and placeLocation().
    virtual void computeRecord() = 0;
    // Fills the page's own texts and pictures from the record.
    virtual void updateRows() = 0;

    // The column under the bar the page lays its panels in (it scrolls when the window is short).
    QVBoxLayout* contentColumn() const { return content_; }
    // The top of the page: a picture of the body, `side` points square, with `beside` at its right;
    // returns the picture's view.
    QLabel* addPictureRow(const QString& objectName, const QString& pictureName, int side, QLayout* beside);
    // A bell for reminders of `type`, wired to alertButtonTapped.
    Button* makeBell(int type, const QString& eventName);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Bell {
        int type;
        Button* button;
        QString imageName;
    };
    void buildBar(QVBoxLayout* column);
    void showBackIcon();
    void placeShown();
    // Notes whether the shown day is today in the page's calendar (a page on today follows the clock).
    void noteWhetherTodayIsShown();
    static bool reminderIsEnabled(int type);

    const char* analyticsEvent_;
    QPixmap backButtonImage_;
    QPixmap ownBackIcon_;
    Instant selectedDate_ = Instant::now();
    Calendar calendar_;
    DateFormatter dateFormat_;
    std::shared_ptr<DateFormatter> timeFormat_;
    std::vector<Bell> bells_;
    bool showsToday_ = false;
    MinuteTicker* minuteTicker_ = nullptr;

    Button* backButton_ = nullptr;
    QLabel* backButtonImageView_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    Button* previousDayButton_ = nullptr;
    Button* nextDayButton_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QVBoxLayout* content_ = nullptr;

    ObservationToken timeFormatObservation_;
    SelectedPlace place_;
};

} // namespace tarvo
