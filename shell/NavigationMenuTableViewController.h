#pragma once
// The side menu: the rear screen of the side-menu container. Its rows switch the module shown in
// front (camera sky view, map, panorama, year calendar, reminders, shadow length, feedback), open
// the settings page or the software centre's page of the application, and restart the tutorial.
// Each module is made from the storyboard on first use and kept for the life of the process.
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "shell/FeedbackViewControllers.h"
#include "shell/SkipTutorialDelegate.h"

#include <QPointer>
#include <array>

class QLabel;
class QScrollArea;

namespace tarvo {

class Button;
class NavMenuTableViewCell;

// Addresses the menu opens, as settings of the standard preference store (with defaults).
inline constexpr const char* TRTermsOfUseURLPreferenceKey = "terms_of_use_url";
inline constexpr const char* TRPrivacyPolicyURLPreferenceKey = "privacy_policy_url";

class NavigationMenuTableViewController : public ViewController, public SkipTutorialDelegate {
    Q_OBJECT
public:
    enum Row {
        RowARView = 0,
        RowMap,
        RowStreetView,
        RowCalendar,
        RowNotifications,
        RowShadowLength,
        RowFeedback,
        RowSettings,
        RowRate,
        RowTutorial,
        RowCount
    };

    explicit NavigationMenuTableViewController(QWidget* parent = nullptr);
    ~NavigationMenuTableViewController() override;

    // The remembered selected row, and the row the table shows selected.
    int selectedCellIndex() const { return selectedCellIndex_; }
    int highlightedRow() const;
    NavMenuTableViewCell* cellForRow(int row) const;
    QLabel* versionLabel() const { return versionLabel_; }
    QWidget* mapCellView() const;
    Button* termsButton() const { return termsButton_; }
    Button* privacyButton() const { return privacyButton_; }
    bool isScrollEnabled() const { return scrollEnabled_; }

    // A tap on a row.
    void tableViewDidSelectRowAtIndexPath(int row);
    void tableViewDidDeselectRowAtIndexPath(int row) { Q_UNUSED(row); }

    void handleWalkthrough();
    void skipTutorial() override;
    void mapWalkthrough();

    void showARView();
    void showMapView();
    void showStreetView();
    void showCalendarView();
    void showNotifications();
    void showShadowLengthView();
    void showFeedback();
    void restartTutorial();
    void goToSettings();
    void rateApplication();
    // Shows `screen` in front; when it is already there, only closes the menu.
    void pushFrontViewController(ViewController* screen);
    void toggleReveal();
    NavigationController* navigationControllerForFeedbackController(ViewController* screen);
    void termsButtonTapped();
    void privacyButtonTapped();

    // The modules made so far (nullptr until their first use).
    ViewController* arViewController() const { return arVC_; }
    ViewController* mapViewController() const { return mapVC_; }
    ViewController* streetViewController() const { return streetViewVC_; }
    ViewController* calendarViewController() const { return calendarVC_; }
    ViewController* notificationsViewController() const { return notificationsVC_; }
    ViewController* shadowLengthViewController() const { return shadowLengthVC_; }
    FeedbackRootViewController* feedbackViewController() const { return feedbackVC_; }
    NavigationController* feedbackNavigationController() const { return feedbackNavController_; }

    // The store addresses opened by the rate row, terms and privacy.
    static QString rateURL();
    static QString termsOfUseURL();
    static QString privacyPolicyURL();
    static void registerDefaults();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectRow(int row);
    void setScrollEnabled(bool enabled);
    // The module of `field`, made by `sceneIdentifier` on first use; nullptr when it cannot be made.
    ViewController* module(QPointer<ViewController>& field, const char* sceneIdentifier);
    void layoutParts();

    int selectedCellIndex_ = 0;
    QPointer<ViewController> arVC_;
    QPointer<ViewController> mapVC_;
    QPointer<ViewController> streetViewVC_;
    QPointer<ViewController> calendarVC_;
    QPointer<ViewController> notificationsVC_;
    QPointer<ViewController> shadowLengthVC_;
    QPointer<FeedbackRootViewController> feedbackVC_;
    QPointer<NavigationController> feedbackNavController_;
    QLabel* versionLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* tableView_ = nullptr;
    std::array<NavMenuTableViewCell*, RowCount> cells_{};
    Button* termsButton_ = nullptr;
    Button* privacyButton_ = nullptr;
    bool scrollEnabled_ = true;
};

} // namespace tarvo
