#pragma once
// The sun's events of one local day with the instants of the year's equinoxes and solstices.
// Every event is an instant or none; the record is filled by SunObject::fullEphemerisForDate.
// A blue or golden hour belongs to the day it starts on; its end is the next crossing of its
// other altitude and may fall on the next day. When the sun turns back before reaching that
// altitude (a night it never sets, a day it never climbs to +6 degrees) the period has a start,
// no end, and is marked open.
#include "platform/core/Instant.h"
#include <optional>

namespace tarvo {

class TRSolarEphemeris {
public:
    using Event = std::optional<Instant>;

    Event astronomicalDawn() const { return astronomicalDawn_; }
    void setAstronomicalDawn(Event value) { astronomicalDawn_ = value; }
    Event nauticalDawn() const { return nauticalDawn_; }
    void setNauticalDawn(Event value) { nauticalDawn_ = value; }
    Event civilDawn() const { return civilDawn_; }
    void setCivilDawn(Event value) { civilDawn_ = value; }
    Event morningBlueHourStart() const { return morningBlueHourStart_; }
    void setMorningBlueHourStart(Event value) { morningBlueHourStart_ = value; }
    Event morningBlueHourEnd() const { return morningBlueHourEnd_; }
    void setMorningBlueHourEnd(Event value) { morningBlueHourEnd_ = value; }
    Event sunrise() const { return sunrise_; }
    void setSunrise(Event value) { sunrise_ = value; }
    Event morningGoldenHourStart() const { return morningGoldenHourStart_; }
    void setMorningGoldenHourStart(Event value) { morningGoldenHourStart_ = value; }
    Event morningGoldenHourEnd() const { return morningGoldenHourEnd_; }
    void setMorningGoldenHourEnd(Event value) { morningGoldenHourEnd_ = value; }
    Event solarNoon() const { return solarNoon_; }
    void setSolarNoon(Event value) { solarNoon_ = value; }
    Event eveningGoldenHourStart() const { return eveningGoldenHourStart_; }
    void setEveningGoldenHourStart(Event value) { eveningGoldenHourStart_ = value; }
    Event eveningGoldenHourEnd() const { return eveningGoldenHourEnd_; }
    void setEveningGoldenHourEnd(Event value) { eveningGoldenHourEnd_ = value; }
    Event sunset() const { return sunset_; }
    void setSunset(Event value) { sunset_ = value; }
    Event eveningBlueHourStart() const { return eveningBlueHourStart_; }
    void setEveningBlueHourStart(Event value) { eveningBlueHourStart_ = value; }
    Event eveningBlueHourEnd() const { return eveningBlueHourEnd_; }
    void setEveningBlueHourEnd(Event value) { eveningBlueHourEnd_ = value; }
    Event civilDusk() const { return civilDusk_; }
    void setCivilDusk(Event value) { civilDusk_ = value; }
    Event nauticalDusk() const { return nauticalDusk_; }
    void setNauticalDusk(Event value) { nauticalDusk_ = value; }
    Event astronomicalDusk() const { return astronomicalDusk_; }
    void setAstronomicalDusk(Event value) { astronomicalDusk_ = value; }
    Event vernalEquinox() const { return vernalEquinox_; }
    void setVernalEquinox(Event value) { vernalEquinox_ = value; }
    Event summerSolstice() const { return summerSolstice_; }
    void setSummerSolstice(Event value) { summerSolstice_ = value; }
    Event autumnalEquinox() const { return autumnalEquinox_; }
    void setAutumnalEquinox(Event value) { autumnalEquinox_ = value; }
    Event winterSolstice() const { return winterSolstice_; }
    void setWinterSolstice(Event value) { winterSolstice_ = value; }

    // A second sunrise or sunset in the same local day (high latitudes, where the sun's times
    // drift across midnight): the first ones are sunrise() and sunset().
    Event laterSunrise() const { return laterSunrise_; }
    void setLaterSunrise(Event value) { laterSunrise_ = value; }
    Event laterSunset() const { return laterSunset_; }
    void setLaterSunset(Event value) { laterSunset_ = value; }
    // Seconds of the local day in which the sun's centre is above the sunrise altitude.
    std::optional<double> daylight() const { return daylight_; }
    void setDaylight(std::optional<double> seconds) { daylight_ = seconds; }
    // The blue and golden hours that start on the day and do not end (see above).
    bool morningBlueHourOpen() const { return morningBlueHourOpen_; }
    void setMorningBlueHourOpen(bool value) { morningBlueHourOpen_ = value; }
    bool morningGoldenHourOpen() const { return morningGoldenHourOpen_; }
    void setMorningGoldenHourOpen(bool value) { morningGoldenHourOpen_ = value; }
    bool eveningGoldenHourOpen() const { return eveningGoldenHourOpen_; }
    void setEveningGoldenHourOpen(bool value) { eveningGoldenHourOpen_ = value; }
    bool eveningBlueHourOpen() const { return eveningBlueHourOpen_; }
    void setEveningBlueHourOpen(bool value) { eveningBlueHourOpen_ = value; }

    bool operator==(const TRSolarEphemeris&) const = default;

private:
    Event astronomicalDawn_;
    Event nauticalDawn_;
    Event civilDawn_;
    Event morningBlueHourStart_;
    Event morningBlueHourEnd_;
    Event sunrise_;
    Event morningGoldenHourStart_;
    Event morningGoldenHourEnd_;
    Event solarNoon_;
    Event eveningGoldenHourStart_;
    Event eveningGoldenHourEnd_;
    Event sunset_;
    Event eveningBlueHourStart_;
    Event eveningBlueHourEnd_;
    Event civilDusk_;
    Event nauticalDusk_;
    Event astronomicalDusk_;
    Event vernalEquinox_;
    Event summerSolstice_;
    Event autumnalEquinox_;
    Event winterSolstice_;
    Event laterSunrise_;
    Event laterSunset_;
    std::optional<double> daylight_;
    bool morningBlueHourOpen_ = false;
    bool morningGoldenHourOpen_ = false;
    bool eveningGoldenHourOpen_ = false;
    bool eveningBlueHourOpen_ = false;
};

} // namespace tarvo
