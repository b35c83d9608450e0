#pragma once
// The strip at the top of the module screens: the selected place as a city line and an address
// line, a location arrow lit while the selected place follows the device, the menu button and the
// place button that opens the location popup.
#include "platform/system/NotificationCenter.h"
#include "platform/ui/ScreenHeader.h"
#include "platform/ui/ViewController.h"
#include "services/SelectedPlace.h"

#include <memory>

namespace tarvo {

class Button;
class LocationLabel;
class TRLocation;

class LocationHeaderViewController : public ViewController {
    Q_OBJECT
public:
    // The shared header geometry (ScreenHeader) that every full-window screen uses.
    static constexpr int kPreferredHeight = ScreenHeader::kHeight;
    static constexpr int kSideButtonWidth = ScreenHeader::kSideButtonWidth;

    explicit LocationHeaderViewController(QWidget* parent = nullptr);
    ~LocationHeaderViewController() override;

    LocationLabel* cityLabel() const { return cityLabel_; }
    LocationLabel* addressLabel() const { return addressLabel_; }
    Button* locationArrowButton() const { return locationArrowButton_; }
    Button* revealButton() const { return revealButton_; }
    Button* locationButton() const { return locationButton_; }

    // The place shown: the selected place, followed as it changes (and its address and nickname).
    const std::shared_ptr<TRLocation>& selectedLocation() const { return selectedPlace_.place(); }
    void setSelectedLocation(std::shared_ptr<TRLocation> location);
    void repopulateFieldsForCurrentLocation();

    void revealButtonPressed();
    void locationButtonPressed();

    QSize sizeHint() const override { return {390, kPreferredHeight}; }

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void commonInit();
    void buildLayout();
    void layoutParts();
    void refreshArrow();

    PaintCache background_;
    LocationLabel* cityLabel_ = nullptr;
    LocationLabel* addressLabel_ = nullptr;
    Button* locationArrowButton_ = nullptr;
    Button* revealButton_ = nullptr;
    Button* locationButton_ = nullptr;

    ObservationToken trackObservation_;
    SelectedPlace selectedPlace_;
};

} // namespace tarvo
