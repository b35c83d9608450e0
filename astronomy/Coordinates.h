#pragma once
// The three coordinate value classes every sky computation passes around.

namespace tarvo {

// Altitude and azimuth in radians; azimuth from north through east.
class HorizontalCoordinate {
public:
    HorizontalCoordinate() = default;
    HorizontalCoordinate(double altitude, double azimuth) : altitude_(altitude), azimuth_(azimuth) {}
    double altitude() const { return altitude_; }
    void setAltitude(double a) { altitude_ = a; }
    double azimuth() const { return azimuth_; }
    void setAzimuth(double a) { azimuth_ = a; }
    bool operator==(const HorizontalCoordinate&) const = default;

private:
    double altitude_ = 0.0;
    double azimuth_ = 0.0;
};

// Right ascension and declination in radians.
class EquatorialCoordinate {
public:
    EquatorialCoordinate() = default;
    EquatorialCoordinate(double rightAscension, double declination)
        : rightAscension_(rightAscension), declination_(declination) {}
    double rightAscension() const { return rightAscension_; }
    void setRightAscension(double a) { rightAscension_ = a; }
    double declination() const { return declination_; }
    void setDeclination(double d) { declination_ = d; }
    bool operator==(const EquatorialCoordinate&) const = default;

private:
    double rightAscension_ = 0.0;
    double declination_ = 0.0;
};

// Ecliptic latitude and longitude in degrees (longitude not reduced).
class EclipticCoordinate {
public:
    EclipticCoordinate() = default;
    EclipticCoordinate(double eclipticLatitude, double eclipticLongitude)
        : eclipticLatitude_(eclipticLatitude), eclipticLongitude_(eclipticLongitude) {}
    double eclipticLatitude() const { return eclipticLatitude_; }
    void setEclipticLatitude(double b) { eclipticLatitude_ = b; }
    double eclipticLongitude() const { return eclipticLongitude_; }
    void setEclipticLongitude(double l) { eclipticLongitude_ = l; }
    bool operator==(const EclipticCoordinate&) const = default;

private:
    double eclipticLatitude_ = 0.0;
    double eclipticLongitude_ = 0.0;
};

} // namespace tarvo
