/*
 * Checks the text helpers that turn numbers into fixed six-decimal strings and read them back. It
 * covers locale independence, the sign rules for zero and tiny values, strict and lenient parsing,
 * and range checks for coordinates.
 */
#include "services/TRNumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace tarvo {
namespace {

TEST(NumberText, FixedSixDecimalsIgnoreTheProcessLocale) {
    // A locale with a decimal comma (where the machine has one) must not leak into stored or
    // hashed texts.
    const char* current = std::setlocale(LC_ALL, nullptr);
    // The string that setlocale returns can be overwritten by the next setlocale call, so it is
    // copied before the locale changes.
    const std::string saved = current ? current : "C";
    // The names are tried in order and the loop stops at the first one the machine accepts; if
    // none is installed, the checks still run under the current locale.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"})
        if (std::setlocale(LC_ALL, name))
            break;
    EXPECT_EQ(formatFixed6(48.8566), "48.856600");
    EXPECT_EQ(formatFixed6(-0.123), "-0.123000");
    // formatFixed6 keeps the minus sign of negative zero, while formatCoordinate6 drops the sign
    // whenever the value rounds to zero: -4e-7 becomes "0.000000", but -6e-7 rounds to -0.000001
    // and keeps it.
    EXPECT_EQ(formatFixed6(-0.0), "-0.000000");
    EXPECT_EQ(formatCoordinate6(-0.0), "0.000000");
    EXPECT_EQ(formatCoordinate6(-4e-7), "0.000000");
    EXPECT_EQ(formatCoordinate6(-6e-7), "-0.000001");
    EXPECT_EQ(formatFixed6(180.0), "180.000000");
    EXPECT_EQ(formatFixed6(1e-7), "0.000000");
    // Rounded from the exact binary value, as "%f" does (0.0000005 is stored just below it).
    EXPECT_EQ(formatFixed6(0.0000005), "0.000000");
    // Unlike the 0.0000005 case above, this value is expected to round up at the sixth place.
    EXPECT_EQ(formatFixed6(2.5e-6), "0.000003");
    EXPECT_EQ(parseNumber("12.5"), 12.5);
    // EXPECT failures do not leave the test early, so this restore always runs and later tests see
    // the original locale.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberText, ParseNumberRefusesWhatIsNotANumber) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Surrounding spaces, a leading plus and an exponent are accepted. Trailing text, a decimal
    // comma, nan, inf, overflow ("1e999") and doubled or bare signs give nullopt.
    const Case cases[] = {
        {"12", 12.0},          {" -0.5 ", -0.5},      {"+3.25e1", 32.5},     {"0", 0.0},
        {"", std::nullopt},    {"  ", std::nullopt},  {"abc", std::nullopt}, {"12abc", std::nullopt},
        {"1,5", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e999", std::nullopt},
        {"+-1", std::nullopt}, {"--1", std::nullopt}, {"+", std::nullopt},   {"1 2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseNumber(c.text), c.expected);
    }
}

TEST(NumberText, LeadingNumberReadsWhatATypedFieldStartsWith) {
    struct Case {
        const char* text;
        float expected;
    };
    // parseLeadingNumber reads only a numeric prefix and gives 0 when there is none. "12.5m" reads
    // 12.5 and "1,5" stops at the comma to read 1, but "1e99" overflows a float and reads 0, as do
    // nan and inf.
    const Case cases[] = {
        {"12", 12.0f},     {"12.5m", 12.5f}, {" 6", 6.0f},  {"+3", 3.0f},  {"-2.5", -2.5f}, {".5", 0.5f},
        {"1234", 1234.0f}, {"1e3", 1000.0f}, {"", 0.0f},    {"abc", 0.0f}, {"m12", 0.0f},   {"nan", 0.0f},
        {"inf", 0.0f},     {"1e99", 0.0f},   {"+-1", 0.0f}, {"1,5", 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseLeadingNumber(c.text), c.expected);
    }
}

TEST(NumberText, ParseCoordinateChecksRanges) {
    // The bounds themselves are valid; a latitude just past 90 or a longitude past 180 is refused
    // below.
    EXPECT_EQ(parseCoordinate("90", "-180"), (Coordinate2D{90.0, -180.0}));
    EXPECT_EQ(parseCoordinate("-33.8688", "151.2093"), (Coordinate2D{-33.8688, 151.2093}));
    EXPECT_FALSE(parseCoordinate("90.0001", "0"));
    EXPECT_FALSE(parseCoordinate("0", "180.5"));
    EXPECT_FALSE(parseCoordinate("north", "0"));
    EXPECT_FALSE(parseCoordinate("0", ""));
    // isValidCoordinate also refuses values that are not finite, whichever axis they sit on.
    EXPECT_FALSE(isValidCoordinate(std::nan(""), 0));
    EXPECT_FALSE(isValidCoordinate(0, std::numeric_limits<double>::infinity()));
}

} // namespace
} // namespace tarvo
