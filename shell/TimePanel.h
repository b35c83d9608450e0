#pragma once
// The time panel of the four time screens (camera, map, panorama, shadow tool): the time-of-day
// slider, the day steps, the date button, the now button, the sun/moon switch, the shown time and
// the body's readouts (elevation, azimuth, rise, set). One object drives them all: it holds the
// screen's TimeSelection and the DayModel of the shown day (the paths the screen draws), follows now
// at each minute boundary, writes the texts and the slider, logs the controls' usage events under the
// screen's name, and tells the screen what changed, so a screen only redraws its own views.
//
// Each screen makes and lays out the parts in its own look (fonts, sizes, places) and hands them
// over; a part left out (a screen without a rise readout) is simply not written.
#include "astronomy/SkyObject.h"
#include "platform/core/Calendar.h"
#include "platform/system/NotificationCenter.h"
#include "services/DateFormatter.h"
#include "services/DayModel.h"
#include "services/SkyReadout.h"
#include "services/TimeSelection.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <memory>
#include <string>

class QLabel;

namespace tarvo {

class Button;
class MinuteTicker;
class SelectedPlace;
class TimeOfDaySlider;

class TimePanel : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TimeOfDaySlider* slider = nullptr;
        Button* previousDay = nullptr;
        Button* nextDay = nullptr;
        Button* dateButton = nullptr;
        Button* nowButton = nullptr;
        Button* bodySwitch = nullptr;
        QLabel* time = nullptr;
        QLabel* altitude = nullptr;
        QLabel* azimuth = nullptr;
        QLabel* rise = nullptr;
        QLabel* set = nullptr;
    };

    struct Options {
        const char* screenName = "";      // the usage log's screen
        std::string datePattern;          // the date button's pattern; empty: the locale's short date
        QSizeF bodyIconSize{24, 24};      // the sun/moon picture on the switch
        bool compactRiseSet = false;      // rise and set without the space before AM/PM ("6:12AM")
        bool apparentAltitude = false;    // the elevation as seen (refraction included)
        bool noRiseSetAtZeroZero = false; // at 0, 0 (the position of "no position") no rise or set
    };

    // What moved the shown time.
    enum class Change {
        Minute,  // the slider: a time of day on the shown day (following now ends)
        Day,     // a day step or a picked day (following now is kept)
        Now,     // the now button (or the screen's start)
        Clock,   // following now, the clock passed a minute
        Zone,    // the place's zone is known: following now its now (days stepped kept), else the day and clock time
        Instant, // an instant handed to the screen
        Format,  // the time format preference changed (the instant is the same)
    };

    // `place` is the screen's selected place (read at every update); it outlives the panel.
    TimePanel(Parts parts, Options options, const SelectedPlace& place, QObject* owner);
    ~TimePanel() override;

    // The clock "now" is read from (empty: the screens' clock). Set before start.
    void setClock(TimeSelection::Clock clock) { clock_ = std::move(clock); }
    // Sets up at the screen's load: the default zone's calendar and formatters (the place's zone when
    // known), the sun, following now, the minute ticker and the time format observation.
    void start();

    // ---- the shown time
    const TimeSelection& selection() const { return time_; }
    Instant instant() const { return time_.instant(); }
    const Calendar& calendar() const { return time_.calendar(); }
    bool followsNow() const { return time_.followsNow(); }
    // The instant at `hour`:`minute` (second 0) on the local day of `day`.
    Instant atTimeOfDay(Instant day, int hour, int minute) const;
    MinuteTicker* minuteTicker() const { return ticker_; }

    // ---- the body and what is read out
    SkyObjectType body() const { return body_; }
    const std::shared_ptr<SkyObject>& bodyObject() const { return bodyObject_; }
    const SkyReadout& readout() const { return readout_; }
    // The shown day of the body at the selected place (empty while there is no place), brought up to
    // date before every timeChanged and bodyChanged. Shared with a view that reads it by itself.
    const DayModel& dayModel() const { return *dayModel_; }
    const std::shared_ptr<DayModel>& sharedDayModel() const { return dayModel_; }
    const std::shared_ptr<DateFormatter>& timeFormatter() const { return timeFormatter_; }
    const DateFormatter& dateFormatter() const { return dateFormatter_; }
    const Parts& parts() const { return parts_; }

    // ---- actions (the parts call these; screens and tests may too)
    void sliderMoved();
    void stepDays(int days);
    void showNow();
    // A day chosen in the day picker (which names its day in the default zone): the clock time shown,
    // on that date in the place's calendar. Following now is kept.
    void pickDay(Instant day);
    void showInstant(Instant instant);
    void switchBody();
    void setTimeZone(const TimeZone& zone);
    // The clock passed a minute (or the screen is back from the background): following now, the time
    // moves on. True when it moved.
    bool clockAdvanced();
    // Writes every text and the readouts again (the place or its position changed).
    void refresh();

signals:
    void timeChanged(TimePanel::Change change);
    void bodyChanged(SkyObjectType body);
    void dateButtonPressed();

private:
    Instant now() const;
    void changed(Change change);
    void showBody();
    void writeReadouts();
    QString timeText(Instant t, bool compact) const;

    Parts parts_;
    Options options_;
    const SelectedPlace& place_;
    TimeSelection::Clock clock_;
    TimeSelection time_;
    MinuteTicker* ticker_ = nullptr;
    SkyObjectType body_ = SkyObjectTypeSun;
    std::shared_ptr<SkyObject> bodyObject_;
    SkyReadout readout_;
    std::shared_ptr<DayModel> dayModel_ = std::make_shared<DayModel>();
    std::shared_ptr<DateFormatter> timeFormatter_;
    DateFormatter dateFormatter_;
    ObservationToken formatObservation_;
};

} // namespace tarvo
