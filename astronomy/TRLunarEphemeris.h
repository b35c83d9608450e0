#pragma once
// The moon's data for one place and day: phase, illumination, age, distance, rise, transit
// and set, the next perigee and apogee and the next principal phases.
#include "platform/core/Instant.h"
#include <limits>
#include <optional>
#include <string>

namespace tarvo {

class TRLunarEphemeris {
public:
    // One of the eight phase names ("New Moon" ... "Waning Crescent").
    const std::string& phaseName() const { return phaseName_; }
    void setPhaseName(std::string name) { phaseName_ = std::move(name); }
    // Asset name of the phase picture ("moon_new", "moon_waxing_crescent_1" ...).
    const std::string& phaseImage() const { return phaseImage_; }
    void setPhaseImage(std::string image) { phaseImage_ = std::move(image); }
    double illuminatedFraction() const { return illuminatedFraction_; } // 0 to 1
    void setIlluminatedFraction(double k) { illuminatedFraction_ = k; }
    double age() const { return age_; } // seconds since the most recent new moon
    void setAge(double seconds) { age_ = seconds; }
    double distance() const { return distance_; } // km, centre to centre
    void setDistance(double km) { distance_ = km; }

    std::optional<Instant> rise() const { return rise_; }
    void setRise(std::optional<Instant> t) { rise_ = t; }
    std::optional<Instant> transit() const { return transit_; }
    void setTransit(std::optional<Instant> t) { transit_ = t; }
    std::optional<Instant> set() const { return set_; }
    void setSet(std::optional<Instant> t) { set_ = t; }

    Instant perigeeDate() const { return perigeeDate_; }
    void setPerigeeDate(Instant t) { perigeeDate_ = t; }
    double perigeeDistance() const { return perigeeDistance_; }
    void setPerigeeDistance(double km) { perigeeDistance_ = km; }
    Instant apogeeDate() const { return apogeeDate_; }
    void setApogeeDate(Instant t) { apogeeDate_ = t; }
    double apogeeDistance() const { return apogeeDistance_; }
    void setApogeeDistance(double km) { apogeeDistance_ = km; }

    Instant nextNewMoon() const { return nextNewMoon_; }
    void setNextNewMoon(Instant t) { nextNewMoon_ = t; }
    Instant nextFullMoon() const { return nextFullMoon_; }
    void setNextFullMoon(Instant t) { nextFullMoon_ = t; }
    Instant nextFirstQuarter() const { return nextFirstQuarter_; }
    void setNextFirstQuarter(Instant t) { nextFirstQuarter_ = t; }
    Instant nextLastQuarter() const { return nextLastQuarter_; }
    void setNextLastQuarter(Instant t) { nextLastQuarter_ = t; }

private:
    // An unfilled record holds NaN numbers and invalid instants (Instant::isValid() false).
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    std::string phaseName_;
    std::string phaseImage_;
    double illuminatedFraction_ = kNaN;
    double age_ = kNaN;
    double distance_ = kNaN;
    std::optional<Instant> rise_;
    std::optional<Instant> transit_;
    std::optional<Instant> set_;
    Instant perigeeDate_{kNaN};
    double perigeeDistance_ = kNaN;
    Instant apogeeDate_{kNaN};
    double apogeeDistance_ = kNaN;
    Instant nextNewMoon_{kNaN};
    Instant nextFullMoon_{kNaN};
    Instant nextFirstQuarter_{kNaN};
    Instant nextLastQuarter_{kNaN};
};

} // namespace tarvo
