#pragma once
// The one-day page of the sun for the selected place: the day's length, the three dawns and dusks,
// the blue and golden hours, sunrise, solar noon and sunset, each with the bell of its reminder,
// and the year's equinoxes and solstices.
#include "astronomy/SunObject.h"
#include "astronomy/TRSolarEphemeris.h"
#include "events/EphemerisPageViewController.h"

#include <array>
#include <memory>

namespace tarvo {

class SolarEphemerisViewController : public EphemerisPageViewController {
    Q_OBJECT
public:
    // The day's events in the order of the day; the index is the reminder type (0 to 12).
    static constexpr int kEventCount = 13;

    explicit SolarEphemerisViewController(QWidget* parent = nullptr);
    ~SolarEphemerisViewController() override;

    const std::shared_ptr<SunObject>& sunObject() const { return sunObject_; }
    void setSunObject(std::shared_ptr<SunObject> sun) { sunObject_ = std::move(sun); }
    const TRSolarEphemeris& ephemeris() const { return ephemeris_; }

    QLabel* sunImageView() const { return sunImageView_; }
    QLabel* dayLengthLabel() const { return dayLengthLabel_; }
    // The label of a day's event by its reminder type (0 to 12), else nullptr.
    QLabel* eventLabel(int type) const;
    QLabel* springEquinoxLabel() const { return seasonLabels_[0]; }
    QLabel* summerSolsticeLabel() const { return seasonLabels_[1]; }
    QLabel* autumnalEquinoxLabel() const { return seasonLabels_[2]; }
    QLabel* winterSolsticeLabel() const { return seasonLabels_[3]; }

protected:
    void viewDidLoad() override;
    void computeRecord() override;
    void updateRows() override;

private:
    std::shared_ptr<SunObject> sunObject_;
    TRSolarEphemeris ephemeris_;
    QLabel* sunImageView_ = nullptr;
    QLabel* dayLengthLabel_ = nullptr;
    std::array<QLabel*, kEventCount> eventLabels_{};
    std::array<QLabel*, 4> seasonLabels_{};
};

} // namespace tarvo
