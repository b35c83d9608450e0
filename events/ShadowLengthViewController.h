#pragma once
// The shadow tool: for the selected place and a chosen date and time, the altitude and azimuth of
// the sun or the moon, the day's rise and set, and the length of the shadow an object of a typed
// height casts (or, in the second mode, the height of an object that casts a typed shadow). A tree
// and its shadow follow the ratio. The time, day steps, the current time, the date picker and the
// sun/moon switch are the shared time panel's (TimePanel); the screen opens the day's ephemeris page.
#include "astronomy/SkyObject.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "services/SelectedPlace.h"
#include "shell/DateSelectionViewController.h"
#include "shell/TimePanel.h"

#include <QPointer>
#include <functional>
#include <memory>

class QLabel;

namespace tarvo {

class Button;
class LocationHeaderViewController;
class MinuteTicker;
class TextField;
class TimeOfDaySlider;
class TRDesignableButton;
class TRLocation;

class ShadowLengthViewController : public ViewController, public DateSelectionViewControllerDelegate {
    Q_OBJECT
public:
    // The ratio is held in [0, kMaximumShadowRatio]; the drawn shadow in ten tree heights.
    static constexpr double kMaximumShadowRatio = 50.0;
    static constexpr double kMaximumDrawnRatio = 10.0;
    static constexpr int kFieldCharacterLimit = 4;
    // Shown under the typed field's caption, so the limit is seen before it is met.
    static constexpr const char* kFieldLimitText = "at most 4 characters";

    explicit ShadowLengthViewController(QWidget* parent = nullptr);
    ~ShadowLengthViewController() override;

    // --- actions -------------------------------------------------------------------------------
    void toggleMode();
    void detailsButtonTapped();
    void revealButtonPressed();
    void timeSliderValueChanged();
    void incrementDate() { panel_->stepDays(1); }
    void decrementDate() { panel_->stepDays(-1); }
    void performSunMoonSwitch() { panel_->switchBody(); }
    void nowButtonPressed() { panel_->showNow(); }
    // The panel's texts and readouts again, then the shadow.
    void updateUI();
    void dateButtonPressed();
    void determineLengthUnit();
    void setShadowRatio(double ratio);
    void dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate) override;
    void objectHeightFieldDidChange();
    void shadowLengthFieldDidChange();
    void dismissKeyboard();

    // --- state ---------------------------------------------------------------------------------
    double shadowRatio() const { return shadowRatio_; }
    const std::shared_ptr<TRLocation>& selectedLocation() const { return place_.place(); }
    TimePanel* timePanel() const { return panel_; }
    Instant selectedDate() const { return panel_->instant(); }
    // A time handed to the screen: shown as chosen (following the current time ends).
    void setSelectedDate(Instant date) { panel_->showInstant(date); }
    // Whether the screen follows the current time (after set-up and the now button, until a time
    // of day is chosen): it moves on at each minute boundary.
    bool followsCurrentTime() const { return panel_->followsNow(); }
    MinuteTicker* minuteTicker() const { return panel_->minuteTicker(); }
    SkyObjectType skyObjectType() const { return panel_->body(); }
    const std::shared_ptr<SkyObject>& skyObject() const { return panel_->bodyObject(); }
    bool calculatingObjectHeight() const { return calculatingObjectHeight_; }
    QString lengthUnit() const { return lengthUnit_; }
    const Calendar& cachedCalendar() const { return panel_->calendar(); }
    // The drawn shadow's length in points (the shadow picture's width).
    double shadowLengthConstant() const { return shadowLengthConstant_; }
    // The slider, in minutes since midnight (0 to 1439).
    int timeSliderMinutes() const;

    TimeOfDaySlider* timeSlider() const { return timeSlider_; }
    Button* incrementDateButton() const { return incrementDateButton_; }
    Button* decrementDateButton() const { return decrementDateButton_; }
    Button* sunMoonSwitch() const { return sunMoonSwitch_; }
    Button* nowButton() const { return nowButton_; }
    Button* detailsButton() const { return detailsButton_; }
    TRDesignableButton* selectedDateButton() const { return selectedDateButton_; }
    TRDesignableButton* shadowModeButton() const { return shadowModeButton_; }
    TRDesignableButton* heightModeButton() const { return heightModeButton_; }
    QLabel* selectedTimeLabel() const { return selectedTimeLabel_; }
    QLabel* elevationLabel() const { return elevationLabel_; }
    QLabel* apparentNote() const { return apparentNote_; }
    QLabel* angleLabel() const { return angleLabel_; }
    QLabel* riseTimeLabel() const { return riseTimeLabel_; }
    QLabel* setTimeLabel() const { return setTimeLabel_; }
    TextField* objectHeightField() const { return objectHeightField_; }
    QLabel* objectHeightUnitLabel() const { return objectHeightUnitLabel_; }
    QLabel* objectHeightLabel() const { return objectHeightLabel_; }
    TextField* shadowLengthField() const { return shadowLengthField_; }
    QLabel* shadowLengthUnitLabel() const { return shadowLengthUnitLabel_; }
    QLabel* shadowLengthLabel() const { return shadowLengthLabel_; }
    QLabel* treeView() const { return treeView_; }
    QLabel* objectHeightHint() const { return objectHeightHint_; }
    QLabel* shadowLengthHint() const { return shadowLengthHint_; }
    QLabel* shadowView() const { return shadowView_; }

    // The clock "now" comes from (tests hold it still); the system clock when empty.
    void setClock(std::function<Instant()> clock) { panel_->setClock(std::move(clock)); }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void layoutParts();
    void placeShadow();
    // The shadow, its picture and the apparent-body note for the panel's readout.
    void showShadow();
    void keyboardWasShown();
    void keyboardWillBeHidden();
    void showMode();
    QString lengthText(double value, bool plus = false) const;
    // A field's text cut to its four characters (written back when cut), read as a number.
    static float typedNumber(TextField* field);

    LocationHeaderViewController* header_ = nullptr;
    TimeOfDaySlider* timeSlider_ = nullptr;
    Button* incrementDateButton_ = nullptr;
    Button* decrementDateButton_ = nullptr;
    Button* sunMoonSwitch_ = nullptr;
    Button* nowButton_ = nullptr;
    Button* detailsButton_ = nullptr;
    QLabel* objectHeightHint_ = nullptr;
    QLabel* shadowLengthHint_ = nullptr;
    TRDesignableButton* selectedDateButton_ = nullptr;
    TRDesignableButton* shadowModeButton_ = nullptr;
    TRDesignableButton* heightModeButton_ = nullptr;
    QLabel* selectedTimeLabel_ = nullptr;
    QLabel* elevationLabel_ = nullptr;
    QLabel* apparentNote_ = nullptr; // says that altitude and shadow are of the body as seen
    QLabel* angleLabel_ = nullptr;
    QLabel* riseTimeLabel_ = nullptr;
    QLabel* setTimeLabel_ = nullptr;
    QLabel* elevationCaption_ = nullptr;
    QLabel* angleCaption_ = nullptr;
    QLabel* riseCaption_ = nullptr;
    QLabel* setCaption_ = nullptr;
    QLabel* objectHeightCaption_ = nullptr;
    QLabel* shadowLengthCaption_ = nullptr;
    TextField* objectHeightField_ = nullptr;
    QLabel* objectHeightUnitLabel_ = nullptr;
    QLabel* objectHeightLabel_ = nullptr;
    TextField* shadowLengthField_ = nullptr;
    QLabel* shadowLengthUnitLabel_ = nullptr;
    QLabel* shadowLengthLabel_ = nullptr;
    QLabel* treeView_ = nullptr;
    QLabel* shadowView_ = nullptr;
    QRect scenePanel_;
    QRect calculatorPanel_;
    QRect infoPanel_;
    int groundY_ = 0;

    TimePanel* panel_ = nullptr;
    bool dismissKeyboardRecognizerInstalled_ = false;
    QString lengthUnit_ = QStringLiteral("ft");
    bool calculatingObjectHeight_ = false;
    double shadowRatio_ = 0.0;
    double shadowLengthConstant_ = 0.0;

    SelectedPlace place_;
    ObservationToken unitObservation_;
    QMetaObject::Connection keyboardShown_;
    QMetaObject::Connection keyboardHidden_;
};

} // namespace tarvo
