#pragma once
// The application's settings page, which the desktop does not have: units, time format, whether
// reminders may be shown, where the map's tiles come from, the panorama folder, the camera's field
// of view, the feedback portal's site and mail address, and resetting silenced messages. Every "Go To Settings" of the
// program opens it. Each control writes the same preference (or calls the same setter) as the rest of the program, so
// the same notices follow.
#include "platform/ui/ViewController.h"

#include <QPointer>

class QDoubleSpinBox;
class QLabel;
class QScrollArea;

namespace tarvo {

class Button;
class ScreenHeaderBar;
class Switch;
class TextField;

class SettingsViewController : public ViewController {
    Q_OBJECT
public:
    explicit SettingsViewController(QWidget* parent = nullptr);

    // Makes the settings address of ApplicationLinks present this page over the current window's
    // top screen (once at a time).
    static void installAsApplicationSettingsPage();
    // Where the page opens: at its top, or at its Feedback section with the site's field focused.
    enum class Section { Top, Feedback };
    // Presents the page over the top screen of the current window, at `section` (a page already open
    // goes there); false when there is no window.
    static bool presentOverCurrentWindow(Section section = Section::Top);
    // Scrolls the page to `section` (when it has appeared).
    void showSection(Section section);

    Button* metricButton() const { return metricButton_; }
    Button* imperialButton() const { return imperialButton_; }
    Button* hours24Button() const { return hours24Button_; }
    Button* hours12Button() const { return hours12Button_; }
    Switch* remindersSwitch() const { return remindersSwitch_; }
    TextField* tileURLField() const { return tileURLField_; }
    TextField* tileAttributionField() const { return tileAttributionField_; }
    TextField* mbtilesField() const { return mbtilesField_; }
    TextField* panoramaFolderField() const { return panoramaFolderField_; }
    QDoubleSpinBox* fieldOfViewBox() const { return fieldOfViewBox_; }
    Switch* resetSilencedSwitch() const { return resetSilencedSwitch_; }
    // The feedback portal's site and mail address, empty until set, each checked as it is typed: its
    // note says what is wrong, and only a usable value (or none) is stored.
    TextField* feedbackSiteField() const { return feedbackSiteField_; }
    TextField* feedbackMailField() const { return feedbackMailField_; }
    QLabel* feedbackSiteNote() const { return feedbackSiteNote_; }
    QLabel* feedbackMailNote() const { return feedbackMailNote_; }
    Button* doneButton() const { return doneButton_; }

    // Writes what the text fields hold (also done when a field finishes editing and when the page
    // closes).
    void commitTextFields();

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void setUnits(bool metric);
    void setTimeFormat(bool hours24);
    QScrollArea* scroll_ = nullptr;
    QWidget* feedbackSection_ = nullptr;
    Section pendingSection_ = Section::Top;
    QWidget* form_ = nullptr;
    ScreenHeaderBar* header_ = nullptr;
    Button* doneButton_ = nullptr;
    Button* metricButton_ = nullptr;
    Button* imperialButton_ = nullptr;
    Button* hours24Button_ = nullptr;
    Button* hours12Button_ = nullptr;
    Switch* remindersSwitch_ = nullptr;
    TextField* tileURLField_ = nullptr;
    TextField* tileAttributionField_ = nullptr;
    TextField* mbtilesField_ = nullptr;
    TextField* panoramaFolderField_ = nullptr;
    QDoubleSpinBox* fieldOfViewBox_ = nullptr;
    Switch* resetSilencedSwitch_ = nullptr;
    TextField* feedbackSiteField_ = nullptr;
    TextField* feedbackMailField_ = nullptr;
    QLabel* feedbackSiteNote_ = nullptr;
    QLabel* feedbackMailNote_ = nullptr;
    void checkFeedbackFields();
};

inline constexpr const char* kFeedbackSiteNote = "The portal's address (https://...). Empty: feedback is off.";
inline constexpr const char* kFeedbackSiteRefused = "Not a usable web address: give the portal's https:// address.";
inline constexpr const char* kFeedbackMailNote = "Where ideas and messages are mailed (name@host).";
inline constexpr const char* kFeedbackMailRefused = "Not a plain mail address: give one like name@host.org.";
// Addresses at the names reserved for examples (example.org, .example, .invalid) reach nobody.
inline constexpr const char* kFeedbackSiteReserved =
    "%1 is reserved for examples and reaches no portal: give your portal's own address.";
inline constexpr const char* kFeedbackMailReserved =
    "%1 is reserved for examples and receives no mail: give a real mail address.";

} // namespace tarvo
