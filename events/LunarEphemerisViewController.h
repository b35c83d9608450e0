#pragma once
// The one-day page of the moon for the selected place: its phase picture and name, illuminated
// fraction, age and distance, moonrise, transit and moonset, the next perigee and apogee with their
// distances and the next principal phases, each event with the bell of its reminder.
#include "astronomy/MoonObject.h"
#include "astronomy/TRLunarEphemeris.h"
#include "events/EphemerisPageViewController.h"

#include <memory>

namespace tarvo {

class LunarEphemerisViewController : public EphemerisPageViewController {
    Q_OBJECT
public:
    // Reminder types of the page's bells.
    static constexpr int kFirstType = 13; // moonrise
    static constexpr int kLastType = 21;  // last quarter

    explicit LunarEphemerisViewController(QWidget* parent = nullptr);
    ~LunarEphemerisViewController() override;

    const std::shared_ptr<MoonObject>& moonObject() const { return moonObject_; }
    void setMoonObject(std::shared_ptr<MoonObject> moon) { moonObject_ = std::move(moon); }
    const TRLunarEphemeris& ephemeris() const { return ephemeris_; }

    QLabel* moonImageView() const { return moonImageView_; }
    // The asset name of the phase picture shown.
    const QString& moonImageName() const { return moonImageName_; }
    QLabel* phaseLabel() const { return phaseLabel_; }
    QLabel* illuminationLabel() const { return illuminationLabel_; }
    QLabel* ageLabel() const { return ageLabel_; }
    QLabel* distanceLabel() const { return distanceLabel_; }
    QLabel* riseLabel() const { return riseLabel_; }
    QLabel* transitLabel() const { return transitLabel_; }
    QLabel* setLabel() const { return setLabel_; }
    QLabel* perigeeLabel() const { return perigeeLabel_; }
    QLabel* apogeeLabel() const { return apogeeLabel_; }
    QLabel* newMoonLabel() const { return newMoonLabel_; }
    QLabel* firstQuarterLabel() const { return firstQuarterLabel_; }
    QLabel* fullMoonLabel() const { return fullMoonLabel_; }
    QLabel* lastQuarterLabel() const { return lastQuarterLabel_; }

protected:
    void viewDidLoad() override;
    void computeRecord() override;
    void updateRows() override;

private:
    std::string distanceText(double kilometres) const;

    std::shared_ptr<MoonObject> moonObject_;
    TRLunarEphemeris ephemeris_;
    QString moonImageName_;
    QLabel* moonImageView_ = nullptr;
    QLabel* phaseLabel_ = nullptr;
    QLabel* illuminationLabel_ = nullptr;
    QLabel* ageLabel_ = nullptr;
    QLabel* distanceLabel_ = nullptr;
    QLabel* riseLabel_ = nullptr;
    QLabel* transitLabel_ = nullptr;
    QLabel* setLabel_ = nullptr;
    QLabel* perigeeLabel_ = nullptr;
    QLabel* apogeeLabel_ = nullptr;
    QLabel* newMoonLabel_ = nullptr;
    QLabel* firstQuarterLabel_ = nullptr;
    QLabel* fullMoonLabel_ = nullptr;
    QLabel* lastQuarterLabel_ = nullptr;
};

} // namespace tarvo
