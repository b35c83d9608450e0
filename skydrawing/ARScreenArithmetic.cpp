/*
 * Small calculations for the camera screen's controls, each a plain function of its arguments.
 */
#include "skydrawing/ARScreenArithmetic.h"
#include "platform/core/Angles.h"

#include <cmath>
#include <cstdio>

namespace tarvo {

int minuteOfDayOf(Instant time, const Calendar& calendar) {
    const DateComponents c = calendar.components(time);
    return c.hour * 60 + c.minute;
}

double calibrationOffsetAfterDrag(double offsetRadians, double translationX, double width) {
    // The test !(width > 0) also rejects a NaN width.
    if (!(width > 0) || !std::isfinite(translationX))
        return offsetRadians;
    // With width 330, a 60-point drag adds 10°; from 175° that gives 185°, which wraps to -175°.
    double d = 55.0 / width * translationX + offsetRadians * kDegreesPerRadian;
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return d * kRadiansPerDegree;
}

std::string calibrationOffsetText(double offsetRadians) {
    char text[48];
    std::snprintf(text, sizeof text, "\u0394: %.1f\u00B0", offsetRadians * kDegreesPerRadian);
    return text;
}

int compareVersionsNumerically(const std::string& a, const std::string& b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // compare the digit runs as numbers of any length: skip leading zeros, then length, then text
            std::size_t ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie]))
                ++ie;
            while (je < b.size() && isDigit(b[je]))
                ++je;
            std::size_t is = i, js = j;
            // Leading zeros are skipped but one digit is kept, so "007" and "7" compare equal and
            // "000" stays "0".
            while (is + 1 < ie && a[is] == '0')
                ++is;
            while (js + 1 < je && b[js] == '0')
                ++js;
            // After leading zeros are skipped, the longer run is the larger number, so "9" < "10".
            if (ie - is != je - js)
                return ie - is < je - js ? -1 : 1;
            if (const int c = a.compare(is, ie - is, b, js, je - js); c != 0)
                return c < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        // Any other pair, including a digit against a non-digit, compares as unsigned bytes.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // With equal prefixes the longer text is greater, so "1.0" < "1.0.1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace tarvo
