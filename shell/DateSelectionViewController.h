#pragma once
// The one date picker of the application: a full-screen screen with a month calendar and the
// buttons go, today and cancel. It hands the picked day back as the instant of that day's 00:00
// in the process default time zone; each caller puts its own hour and minute on it.
// Scene "DateViewController". Keys: Return = go, Esc = cancel, arrows move the day.
#include "platform/core/Instant.h"
#include "platform/ui/DelegatePointer.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <optional>

class QLabel;

namespace tarvo {

class DatePicker;
class DateSelectionViewController;
class TRDesignableButton;

class DateSelectionViewControllerDelegate {
public:
    virtual ~DateSelectionViewControllerDelegate() = default;
    // The picked day, as the instant of its 00:00 (its first instant where midnight is skipped).
    virtual void dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate) = 0;
    // The user cancelled.
    virtual void dateSelectionViewControllerDidCancel(DateSelectionViewController* picker) { Q_UNUSED(picker); }
};

class DateSelectionViewController : public ViewController {
    Q_OBJECT
public:
    explicit DateSelectionViewController(QWidget* parent = nullptr);

    DatePicker* datePicker() const { return datePicker_; }
    QLabel* summaryLabel() const { return summaryLabel_; }
    // The instant the wheel shows when the screen is shown; when absent the wheel keeps its value.
    std::optional<Instant> currentDate() const { return currentDate_; }
    void setCurrentDate(std::optional<Instant> date) { currentDate_ = date; }
    // Not owned. A delegate that is a QObject is forgotten when it is destroyed.
    DateSelectionViewControllerDelegate* delegate() const;
    void setDelegate(DateSelectionViewControllerDelegate* delegate);

    void todayButtonAction();
    void goButtonAction();
    void cancelButtonAction();

    TRDesignableButton* goButton() const { return goButton_; }
    TRDesignableButton* todayButton() const { return todayButton_; }
    TRDesignableButton* cancelButton() const { return cancelButton_; }

    // 00:00 of the calendar day of `instant` in the process default zone.
    static Instant startOfPickedDay(Instant instant);

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateSummary();
    DatePicker* datePicker_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    TRDesignableButton* goButton_ = nullptr;
    TRDesignableButton* todayButton_ = nullptr;
    TRDesignableButton* cancelButton_ = nullptr;
    std::optional<Instant> currentDate_;
    DelegatePointer<DateSelectionViewControllerDelegate> delegate_;
};

// Opens the day picker for a time screen: logged as "Opened_date_selector" for the screen, full
// screen over it, on the shown instant, reporting the chosen day to `delegate`.
void presentDateSelection(ViewController* screen, DateSelectionViewControllerDelegate* delegate, Instant shown,
                          const char* screenName);

} // namespace tarvo
