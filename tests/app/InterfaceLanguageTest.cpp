// The interface is English: on a desktop in another language (LANG=de_DE.UTF-8) dates, weekdays,
// months and zone names come in English too, in the region's own formats.
#include "app/TarvoApplication.h"
#include "services/DateFormatter.h"
#include "shell/LocationTexts.h"

#include <QDate>
#include <QLocale>
#include <unicode/locid.h>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(InterfaceLanguage, AGermanDesktopGetsEnglishNamesInItsRegionsFormats) {
    const icu::Locale savedIcu = icu::Locale::getDefault();
    const QLocale savedQt;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de", "DE"), status);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().toString(QDate(2026, 12, 14), QStringLiteral("dddd")), QStringLiteral("Montag"));

    useInterfaceLanguageForFormats();

    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 14), QStringLiteral("dddd d MMMM")),
              QStringLiteral("Monday 14 December"));
    EXPECT_EQ(QLocale().territory(), QLocale::Germany); // the region's conventions stay
    EXPECT_STREQ(icu::Locale::getDefault().getLanguage(), "en");
    EXPECT_STREQ(icu::Locale::getDefault().getCountry(), "DE");
    DateFormatter weekday("EEEE d MMMM");
    weekday.setTimeZone(*TimeZone::named("Europe/Berlin"));
    EXPECT_EQ(weekday.stringFromDate(Instant(1797249600.0)), "Monday 14 December"); // 2026-12-14 12:00 GMT
    EXPECT_EQ(timeZoneDisplayName(*TimeZone::named("Europe/Berlin")).toStdString(), "Central European Time");

    icu::Locale::setDefault(savedIcu, status);
    QLocale::setDefault(savedQt);
}

} // namespace
} // namespace tarvo
