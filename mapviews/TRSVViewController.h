#pragma once
// The panorama screen: a street-level panorama of the selected place with the sun's or the moon's
// path of the selected day drawn over it, the location header above, and below it the time
// controls (time slider, one-day steps, date picker, now, sun/moon switch, details, display
// settings) with the elevation, azimuth, rise and set of the body. Scene "StreetViewViewController",
// a front screen of the side-menu container.
//
// With no panorama at the place it falls back to the nearest within 100 m, then 500 m, tells the
// user once when it had to go as far as 500 m, and says so in its own space when nothing is found.
// Walking through the panorama makes the place under it the selected place of the application.
#include "mapviews/TRSVOverlayView.h"
#include "mapviews/TimeScreenViewController.h"
#include "platform/panorama/PanoramaView.h"
#include "platform/system/NotificationCenter.h"
#include "services/SkyDisplaySwitches.h"

#include <filesystem>
#include <memory>
#include <optional>

class QLabel;

namespace tarvo {

class Button;
class DisplayLink;
class LocationHeaderViewController;
class MinuteTicker;
class TRLocation;
class TimeOfDaySlider;

class TRSVViewController : public TimeScreenViewController, public PanoramaViewDelegate {
    Q_OBJECT
public:
    static constexpr const char* kScreenName = "Street_view";

    explicit TRSVViewController(QWidget* parent = nullptr);
    ~TRSVViewController() override;

    // --- what the scene holds -----------------------------------------------------------------
    PanoramaView* panoramaView() const { return panoramaView_; }
    TRSVOverlayView* overlayView() const { return overlayView_; }
    QWidget* errorView() const { return errorView_; }
    QLabel* errorLabel() const { return errorLabel_; }
    Button* openFolderButton() const { return openFolderButton_; }
    LocationHeaderViewController* header() const { return header_; }

    // --- state --------------------------------------------------------------------------------
    bool moveIsProgrammatic() const { return moveIsProgrammatic_; }
    bool isFirstPanoramaAttempt() const { return isFirstPanoramaAttempt_; }
    bool isSecondPanoramaAttempt() const { return isSecondPanoramaAttempt_; }
    bool isThirdPanoramaAttempt() const { return isThirdPanoramaAttempt_; }
    bool shouldShowLocationPrecisionPopup() const { return shouldShowLocationPrecisionPopup_; }
    bool overlayUpdateNeeded() const { return overlayUpdateNeeded_; }
    bool skipLocationUpdate() const { return skipLocationUpdate_; }
    DisplayLink* displayLink() const { return displayLink_.get(); }

    // The overlay switches, bound to the panorama's preferences when the screen loads; the overlay
    // draws by them and the settings popup writes through them.
    const std::shared_ptr<SkyDisplaySwitches>& displaySwitches() const { return displaySwitches_; }

    // --- behaviour ----------------------------------------------------------------------------
    void displayLinkEvent();
    void settingsButtonTapped();
    void calculateSkyObjectPositions();
    void calculateEquinoxAndSolstices();
    void movePanoramaToSelectedLocation();
    void showLocationPrecisionPopup();
    void revealButtonPressed();
    void timeSliderValueChanged() { timePanel_->sliderMoved(); }
    // The body's position at the shown instant on the overlay (the paths stay).
    void updateCurrentPositionUI();
    // The day's and the seasons' paths, the position and the panel's texts.
    void updateUI();

    // PanoramaViewDelegate
    void panoramaView(PanoramaView* view, const PanoramaCamera& didMoveCamera) override;
    void panoramaView(PanoramaView* view, const Panorama& didMoveToPanorama) override;
    void panoramaView(PanoramaView* view, const PanoramaError& error,
                      const PanoramaCoordinate& onMoveNearCoordinate) override;
    void panoramaView(PanoramaView* view, QPointF didTap) override;

    // The sentence the error view shows: where the user's photos go (`folder`) and where the sample
    // photos stand; its button opens the folder.
    static QString noPanoramaText(const std::filesystem::path& folder);
    static constexpr const char* kOpenPanoramaFolderTitle = "Open Panoramas Folder";

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void layoutParts();
    void selectedLocationChanged(const std::shared_ptr<TRLocation>& place);
    void timeChanged(TimePanel::Change change) override;
    void bodyChanged() override;

    PanoramaView* panoramaView_ = nullptr;
    TRSVOverlayView* overlayView_ = nullptr;
    QWidget* errorView_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    Button* openFolderButton_ = nullptr;
    std::unique_ptr<DisplayLink> displayLink_;
    bool moveIsProgrammatic_ = false;
    bool isFirstPanoramaAttempt_ = false;
    bool isSecondPanoramaAttempt_ = false;
    bool isThirdPanoramaAttempt_ = false;
    bool shouldShowLocationPrecisionPopup_ = false;
    bool overlayUpdateNeeded_ = false;
    bool skipLocationUpdate_ = false;
    QWidget* controls_ = nullptr;
    std::vector<QLabel*> captions_;
    LocationHeaderViewController* header_ = nullptr;
    std::shared_ptr<SkyDisplaySwitches> displaySwitches_;
};

} // namespace tarvo
