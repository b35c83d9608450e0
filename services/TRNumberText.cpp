/*
 * Turns doubles into fixed six-decimal text and reads numbers from typed text using std::to_chars
 * and std::from_chars, so the process locale never changes the "." decimal point. parseNumber is
 * the strict reader that needs the whole text to be one number, and parseCoordinate adds the
 * latitude and longitude range check on top of it. parseLeadingNumber is the lenient reader for
 * number fields: it stops at the first character that cannot continue a number.
 */
#include "services/TRNumberText.h"

#include <charconv>
#include <cctype>
#include <cmath>

namespace tarvo {

std::string formatFixed6(double value) {
    // Non-finite values are spelled here before to_chars, so the text is exactly "nan", "inf" or
    // "-inf"; a NaN with its sign bit set still gives "nan".
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    // Large enough for the longest double in fixed notation with six decimals.
    char buffer[400];
    // Precision 6 in fixed format rounds to six decimals, so 2.5 gives "2.500000" and -0.0000004
    // gives "-0.000000".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "nan";
    return std::string(buffer, result.ptr);
}

std::string formatCoordinate6(double value) {
    std::string text = formatFixed6(value);
    // Only this exact text loses its sign, so -0.0000004 shows and compares as "0.000000", while
    // "-0.000001" keeps its sign.
    if (text == "-0.000000")
        text.erase(0, 1);
    return text;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

float parseLeadingNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    // from_chars does not accept a leading "+", so one is skipped here; a "-" right after it fails
    // the start check below, so "+-5" reads as 0.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // Only digits, a point or a sign may start a number here ("inf" and "nan" are words, not numbers).
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.' ||
                          (text.front() == '-' && !plus)))
        return 0.0f;
    float value = 0.0f;
    // The end position is ignored, so trailing text is allowed: "12.5m" gives 12.5. An
    // out-of-range value sets an error code and gives 0.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value))
        return 0.0f;
    return value;
}

std::optional<double> parseNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // A second sign is refused here because from_chars would accept the "-" left after the "+" and
    // read "+-5" as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // "+-5" and "++5" are not numbers.
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The parse must reach the end of the trimmed text, so "12.5m" or "1 2" gives nullopt. Words
    // such as "inf" and "nan" parse, but the isfinite test turns them away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isValidCoordinate(double latitude, double longitude) { return Coordinate2D{latitude, longitude}.isValid(); }

// Both texts are parsed before the range is checked, so "91" with "0" parses but gives nullopt.
std::optional<Coordinate2D> parseCoordinate(std::string_view latitudeText, std::string_view longitudeText) {
    auto latitude = parseNumber(latitudeText);
    auto longitude = parseNumber(longitudeText);
    if (!latitude || !longitude || !isValidCoordinate(*latitude, *longitude))
        return std::nullopt;
    return Coordinate2D{*latitude, *longitude};
}

} // namespace tarvo
