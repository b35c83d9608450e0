// The interface is English: on a desktop in another language (LANG=de_DE.UTF-8) dates, weekdays,
// months and zone names come in English too, in the region's own formats.
#include "MenuScreensFixture.h"
#include "app/TarvoApplication.h"
#include "mapviews/MapViewController.h"
#include "platform/ui/DatePicker.h"
#include "services/DateFormatter.h"
#include "shell/DateSelectionViewController.h"
#include "shell/LocationTexts.h"

#include <QDate>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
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

// The map's date button and the picker it opens (by keys, as a user opens it) write the date in one
// locale's formats, and the picker's weeks start on that locale's first day.
using OneLocale = test::MenuScreens;

TEST_F(OneLocale, TheDateButtonAndThePickerFollowTheDesktopsRegion) {
    struct Case {
        const char* desktop;
        QLocale::Language language;
        QLocale::Territory territory;
        const char* button;  // the short date on the button
        const char* summary; // the picker's full date
        int firstColumn;     // the weekday of the picker's first column, as QDate counts (1 Monday)
    };
    const Case cases[] = {
        {"de_DE", QLocale::German, QLocale::Germany, R"(^(\d\d)/\d\d/\d{4}$)",
         R"(^[A-Z][a-z]+day, (\d{1,2}) [A-Z][a-z]+ \d{4}$)", 1},
        {"en_US", QLocale::English, QLocale::UnitedStates, R"(^\d{1,2}/(\d{1,2})/\d\d$)",
         R"(^[A-Z][a-z]+day, [A-Z][a-z]+ (\d{1,2}), \d{4}$)", 7},
    };
    const icu::Locale savedIcu = icu::Locale::getDefault();
    const QLocale savedQt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(c.desktop), status);
        QLocale::setDefault(QLocale(c.language, c.territory));
        useInterfaceLanguageForFormats();
        // a new window for each desktop: the screens read the formats as they are made
        window_.reset();
        SetUp();
        auto* map = qobject_cast<MapViewController*>(openRow(NavigationMenuTableViewController::RowMap));
        ASSERT_NE(map, nullptr);
        const QString button = map->selectedDateButton()->currentTitle();
        const QRegularExpressionMatch shortDate = QRegularExpression(QString::fromLatin1(c.button)).match(button);
        EXPECT_TRUE(shortDate.hasMatch()) << button.toStdString();

        map->selectedDateButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        UiHarness::settle();
        auto* picker = qobject_cast<DateSelectionViewController*>(map->presentedViewController());
        ASSERT_NE(picker, nullptr);
        const QString summary = picker->summaryLabel()->text();
        const QRegularExpressionMatch fullDate = QRegularExpression(QString::fromLatin1(c.summary)).match(summary);
        EXPECT_TRUE(fullDate.hasMatch()) << summary.toStdString();
        EXPECT_EQ(fullDate.captured(1).toInt(), shortDate.captured(1).toInt()); // the same day in both

        // of the month's first seven days, the one in the leftmost column is the week's first day
        DatePicker* grid = picker->datePicker();
        const QDate month = grid->displayedMonth();
        QDate leftmost(month.year(), month.month(), 1);
        for (int d = 2; d <= 7; ++d) {
            const QDate day(month.year(), month.month(), d);
            if (grid->dayCellRect(day).left() < grid->dayCellRect(leftmost).left())
                leftmost = day;
        }
        EXPECT_EQ(leftmost.dayOfWeek(), c.firstColumn);
        map->dismissViewControllerAnimated(false);
        UiHarness::settle();
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(savedIcu, status);
    QLocale::setDefault(savedQt);
}

} // namespace
} // namespace tarvo
