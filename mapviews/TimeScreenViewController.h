#pragma once
// What the map and panorama screens share around their time panel: the time controls and readouts
// (each screen makes and lays them out in its own look, then makes the panel over them), the shown
// time, body and day model read from the panel, the selected place, the day picker and the
// ephemeris page of the shown day. A screen hears what changed through timeChanged and bodyChanged.
#include "astronomy/SkyObject.h"
#include "platform/core/Instant.h"
#include "platform/ui/ViewController.h"
#include "services/SelectedPlace.h"
#include "shell/DateSelectionViewController.h"
#include "shell/TimePanel.h"

#include <memory>
#include <vector>

class QColor;
class QLabel;

namespace tarvo {

class Button;
class MinuteTicker;
class TimeOfDaySlider;
class TRLocation;

class TimeScreenViewController : public ViewController, public DateSelectionViewControllerDelegate {
    Q_OBJECT
public:
    // --- the time controls and readouts ---------------------------------------------------------
    TimeOfDaySlider* timeSlider() const { return timeSlider_; }
    Button* incrementDateButton() const { return incrementDateButton_; }
    Button* decrementDateButton() const { return decrementDateButton_; }
    Button* sunMoonSwitch() const { return sunMoonSwitch_; }
    Button* selectedDateButton() const { return selectedDateButton_; }
    Button* nowButton() const { return nowButton_; }
    Button* detailsButton() const { return detailsButton_; }
    Button* settingsButton() const { return settingsButton_; }
    QLabel* selectedTimeLabel() const { return selectedTimeLabel_; }
    QLabel* elevationLabel() const { return elevationLabel_; }
    QLabel* angleLabel() const { return angleLabel_; }
    QLabel* riseTimeLabel() const { return riseTimeLabel_; }
    QLabel* setTimeLabel() const { return setTimeLabel_; }

    // --- the shown time, body and place ---------------------------------------------------------
    TimePanel* timePanel() const { return timePanel_; }
    Instant selectedDate() const { return timePanel_->instant(); }
    // A time handed to the screen: shown as chosen (the slider follows; following the current time ends).
    void setSelectedDate(Instant date) { timePanel_->showInstant(date); }
    // Whether the screen follows the current time (after set-up and the now button, until the user
    // chooses a time of day): it moves on at each minute, and a change of zone keeps the instant.
    bool followsCurrentTime() const { return timePanel_->followsNow(); }
    MinuteTicker* minuteTicker() const { return timePanel_->minuteTicker(); }
    void minutePassed() { timePanel_->clockAdvanced(); }
    const SkyObject& skyObject() const { return *timePanel_->bodyObject(); }
    SkyObjectType skyObjectType() const { return timePanel_->body(); }
    const Calendar& cachedCalendar() const { return timePanel_->calendar(); }
    // The shown day of the body at the place: the paths the screen draws.
    const DayModel& dayModel() const { return timePanel_->dayModel(); }
    const std::shared_ptr<TRLocation>& selectedLocation() const { return place_.place(); }

    // --- the controls' actions ------------------------------------------------------------------
    void incrementDate() { timePanel_->stepDays(1); }
    void decrementDate() { timePanel_->stepDays(-1); }
    void performSunMoonSwitch() { timePanel_->switchBody(); }
    void nowButtonPressed() { timePanel_->showNow(); }
    void dateButtonPressed();
    // The ephemeris page (solar or lunar, as the body shown) of noon of the shown day.
    void detailsButtonTapped();
    // DateSelectionViewControllerDelegate: the shown clock time on the picked day; the picker closes.
    void dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate) override;

protected:
    // `screenName` names the screen in the usage log; `detailsIcon` is the ephemeris page's back button picture.
    TimeScreenViewController(const char* screenName, const char* detailsIcon, QWidget* parent);
    // The panel over the controls the screen made (the usage log's screen name is filled in); its
    // changes go to timeChanged and bodyChanged, the date button to dateButtonPressed.
    void makeTimePanel(TimePanel::Options options);
    virtual void timeChanged(TimePanel::Change change) = 0;
    virtual void bodyChanged() = 0;
    // A centred plain-text label of the controls: `face` at `points`, in `colour`.
    static QLabel* makeLabel(QWidget* parent, const char* face, double points, const QColor& colour, const char* name);
    // An icon button of the controls, its picture `iconSide` points square; its accessible name is
    // also its tip.
    static Button* makeIconButton(QWidget* parent, const char* image, const char* name, const QString& accessibleName,
                                  double iconSide);
    // The four readouts (elevation, azimuth, rise, set) with their captions: the captions in
    // `captionFace` at `captionPoints` and `captionColour`, then the values, white in AvenirNext-DemiBold
    // at `valuePoints`. Gives the captions in that order.
    std::vector<QLabel*> makeReadouts(QWidget* parent, const char* captionFace, double captionPoints,
                                      const QColor& captionColour, double valuePoints);

    TimeOfDaySlider* timeSlider_ = nullptr;
    Button* incrementDateButton_ = nullptr;
    Button* decrementDateButton_ = nullptr;
    Button* sunMoonSwitch_ = nullptr;
    Button* selectedDateButton_ = nullptr;
    Button* nowButton_ = nullptr;
    Button* detailsButton_ = nullptr;
    Button* settingsButton_ = nullptr;
    QLabel* selectedTimeLabel_ = nullptr;
    QLabel* elevationLabel_ = nullptr;
    QLabel* angleLabel_ = nullptr;
    QLabel* riseTimeLabel_ = nullptr;
    QLabel* setTimeLabel_ = nullptr;
    TimePanel* timePanel_ = nullptr;
    SelectedPlace place_;

private:
    const char* screenName_;
    const char* detailsIcon_;
};

} // namespace tarvo
