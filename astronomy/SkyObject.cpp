/*
 * Gives the base sky body its default behaviour. The rise and set entry points each build a
 * one-off RiseSetSearch over this body and return its record. The time-based coordinate methods
 * turn the instant into a Julian date and defer to the virtual Julian-date ones, which answer
 * nothing unless a subclass supplies positions.
 */
#include "astronomy/SkyObject.h"

#include "astronomy/AstroUtilities.h"
#include "astronomy/RiseSetSearch.h"

namespace tarvo {

TRRiseSetTimes SkyObject::riseSetTimesForDate(Instant date, const Location& location, DayOffsets offsets) const {
    // The search keeps a reference to *this only for this full expression, so the body always
    // outlives it.
    return RiseSetSearch(*this, date, location, offsets).bodyTimes();
}

TRRiseSetTimes SkyObject::altitudeTimesForDate(Instant date, const Location& location, float altitude,
                                               DayOffsets offsets) const {
    return RiseSetSearch(*this, date, location, offsets).timesForAltitude(altitude);
}

std::optional<HorizontalCoordinate> SkyObject::horizontalCoordinatesForTime(Instant time,
                                                                            const Location& location) const {
    return horizontalCoordinatesForJulianDate(AstroUtilities::julianDateForDate(time), location);
}

std::optional<HorizontalCoordinate> SkyObject::horizontalCoordinatesForJulianDate(double, const Location&) const {
    return std::nullopt;
}

std::optional<EclipticCoordinate> SkyObject::eclipticCoordinatesForTime(Instant time) const {
    return eclipticCoordinatesForJulianDate(AstroUtilities::julianDateForDate(time));
}

std::optional<EclipticCoordinate> SkyObject::eclipticCoordinatesForJulianDate(double) const { return std::nullopt; }

std::optional<EquatorialCoordinate> SkyObject::equatorialCoordinatesForJulianDate(double julianDate,
                                                                                  const Location&) const {
    // Without ecliptic coordinates from a subclass there is nothing to convert, and the location
    // is not used on this path.
    const auto ecliptic = eclipticCoordinatesForJulianDate(julianDate);
    if (!ecliptic) {
        return std::nullopt;
    }
    return AstroUtilities::equatorialCoordinatesForEclipticCoordinate(*ecliptic, julianDate);
}

// Calls the static hValueForTime, which takes no virtual dispatch; a kind with its own altitude
// must override this method.
double SkyObject::hValueForKindAtTime(Instant time) const { return hValueForTime(time); }

} // namespace tarvo
