// The year calendar: the year's records, zones far from GMT, the table's shape, the year steps,
// the time format, the body switch and the day page it pushes. Pictures of the screen:
//   TARVO_GRAB_DIR=out/screens build/tests/events/tarvo_events_tests --gtest_filter='CalendarGrabs.*'
#include "EventScreensTestSupport.h"

#include "astronomy/EventDay.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "events/CalendarCell.h"
#include "events/CalendarViewController.h"
#include "platform/ui/MinuteTicker.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TRColors.h"
#include "tests/support/ZoneFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

using namespace tarvo;
using namespace tarvo::eventstest;

namespace {

// The local calendar date of an instant in a zone.
DateComponents localDate(Instant t, const char* zone) { return Calendar(*TimeZone::named(zone)).components(t); }

TEST(CalendarYear, LeapYearHasARecordPerDayEqualToTheDaysOwnSearch) {
    const Location london(51.5072, -0.1276);
    const SunObject sun;
    const auto days = CalendarYear::compute(sun, 2024, london, Calendar(*TimeZone::named("Europe/London")), false);
    ASSERT_EQ(days.size(), 366u);
    EXPECT_EQ(CalendarYear::daysInYear(2023), 365);
    EXPECT_EQ(CalendarYear::daysInYear(1900), 365);
    EXPECT_EQ(CalendarYear::daysInYear(2000), 366);
    // 29 February is day 60, 31 December day 366; each equals its own single search.
    for (int j : {1, 60, 61, 88, 300, 366}) {
        const auto c = *GmtCalendar::components(eventDayInstant(2024, 1, j));
        const Instant day = eventDayInstant(2024, 1, j);
        const TRRiseSetTimes alone =
            sun.riseSetTimesForDate(day, london, DayOffsets::forZone(*TimeZone::named("Europe/London"), day));
        EXPECT_EQ(days[j - 1].times, alone) << j;
        ASSERT_TRUE(days[j - 1].times.riseTime()) << j;
        const DateComponents rise = localDate(*days[j - 1].times.riseTime(), "Europe/London");
        EXPECT_EQ(rise.month, c.month) << j;
        EXPECT_EQ(rise.day, c.day) << j;
    }
    const auto leap = *GmtCalendar::components(eventDayInstant(2024, 1, 60));
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
}

// A clock-change day's row holds that local day's events only: New York's 10 March 2030 (23 hours)
// does not show the moonset of the evening before again, and 7 November 2027 (25 hours, from
// 04:00 GMT) shows the moonset at 00:51 EDT (astronomy-engine 2.1.19,
// tests/astronomy/astronomy_engine_reference.mjs). A transit just after midnight is on its own day's row.
TEST(CalendarYear, ClockChangeDaysHoldTheirOwnEvents) {
    const Location newYork(40.7128, -74.0060);
    const Calendar calendar(*TimeZone::named("America/New_York"));
    const auto year2030 = CalendarYear::compute(MoonObject(), 2030, newYork, calendar, false);
    const CalendarDay& march9 = year2030[31 + 28 + 9 - 1];
    const CalendarDay& march10 = year2030[31 + 28 + 10 - 1];
    ASSERT_TRUE(march9.times.setTime());
    EXPECT_NE(march10.times.setTime(), march9.times.setTime());
    for (const auto& t : {march10.times.riseTime(), march10.times.transit(), march10.times.setTime()}) {
        if (t) {
            EXPECT_EQ(localDate(*t, "America/New_York").day, 10);
        }
    }
    const auto year2027 = CalendarYear::compute(MoonObject(), 2027, newYork, calendar, false);
    const CalendarDay& november7 = year2027[304 + 7 - 1];
    ASSERT_TRUE(november7.times.setTime());
    const DateComponents set = localDate(*november7.times.setTime(), "America/New_York");
    EXPECT_EQ(set.day, 7);
    EXPECT_EQ(set.hour, 0);
    EXPECT_NEAR(set.minute, 51, 1);
    // March 2028 (astronomy-engine 2.1.19, tests/astronomy/astronomy_engine_reference.mjs: moon
    // transits at 00:08 EST on the 11th and 01:00 on the 12th; the one before at 23:15 on the 9th):
    // the 10th's row has none, the 11th's the one at 00:08.
    const auto year2028 = CalendarYear::compute(MoonObject(), 2028, newYork, calendar, false);
    EXPECT_FALSE(year2028[31 + 29 + 10 - 1].times.transit());
    const auto transit11 = year2028[31 + 29 + 11 - 1].times.transit();
    ASSERT_TRUE(transit11);
    EXPECT_NEAR(*transit11 - GmtCalendar::dateFromComponents(2028, 3, 11, 5, 8, 0.0), 0.0, 120.0);
}

// Each zone's row of 10 March holds the rise and set of 10 March at the place. At +13 h the
// instant the old (12 - k):00 rule gives, 23:00 GMT on the 9th, names the day before.
TEST(CalendarYear, ZonesFarFromGmtKeepTheirOwnDay) {
    struct Case {
        const char* zone;
        double latitude, longitude;
    };
    const Case cases[] = {
        {"Asia/Tokyo", 35.68, 139.69},         // +9
        {"Pacific/Honolulu", 21.31, -157.86},  // -10
        {"Asia/Kolkata", 28.61, 77.21},        // +5:30
        {"Pacific/Tongatapu", -21.14, -175.2}, // +13
        {"Pacific/Kiritimati", 1.87, -157.4},  // +14
    };
    const SunObject sun;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const Location place(c.latitude, c.longitude);
        const auto days = CalendarYear::compute(sun, 2024, place, Calendar(*TimeZone::named(c.zone)), false);
        const CalendarDay& march10 = days[31 + 29 + 10 - 1];
        ASSERT_TRUE(march10.times.riseTime());
        ASSERT_TRUE(march10.times.setTime());
        for (Instant t : {*march10.times.riseTime(), *march10.times.setTime()}) {
            const DateComponents local = localDate(t, c.zone);
            EXPECT_EQ(local.month, 3);
            EXPECT_EQ(local.day, 10);
        }
    }
    // The old rule at +13: local noon to the whole hour is 23:00 GMT of 9 March, a search of the 9th.
    const Location tonga(-21.14, -175.2);
    const Instant oldRule = GmtCalendar::dateFromComponents(2024, 3, 9, 23, 0, 0.0);
    const TRRiseSetTimes wrong =
        sun.riseSetTimesForDate(oldRule, tonga, DayOffsets::forZone(*TimeZone::named("Pacific/Tongatapu"), oldRule));
    ASSERT_TRUE(wrong.riseTime());
    EXPECT_EQ(localDate(*wrong.riseTime(), "Pacific/Tongatapu").day, 9);
}

TEST(CalendarYear, MoonDayWithoutTransitTakesItsPhaseAtTheMiddleOfRiseAndSet) {
    const Location london(51.5072, -0.1276);
    const Calendar calendar(*TimeZone::named("Europe/London"));
    const auto days = CalendarYear::compute(MoonObject(), 2024, london, calendar, true);
    int withoutTransit = 0;
    for (int j = 1; j <= 366; ++j) {
        const CalendarDay& day = days[j - 1];
        ASSERT_FALSE(day.phaseImage.empty()) << j;
        DateComponents start;
        start.year = 2024;
        start.day = j;
        const Instant dayStart = calendar.dateFromComponents(start);
        if (day.times.transit())
            continue;
        ++withoutTransit;
        // Rise or the day's start, set or the start of the day after the rise: the middle of the two.
        const Instant a = day.times.riseTime() ? *day.times.riseTime() : dayStart;
        const Instant b = day.times.setTime() ? *day.times.setTime() : calendar.startOfDay(calendar.addingDays(a, 1));
        EXPECT_EQ(day.phaseImage, MoonObject::phaseImageForDate(a + (b - a) / 2.0)) << j;
    }
    EXPECT_GE(withoutTransit, 5); // about one day a lunation has no transit
}

class CalendarScreen : public EventScreensTest {
protected:
    // The module as the menu makes it, in London, with "today" on 5 May 2024 at 10:00.
    CalendarViewController* showCalendar(Instant today = at("Europe/London", 2024, 5, 5, 10)) {
        selectLondon();
        auto* container = qobject_cast<CalendarContainerViewController*>(
            Storyboard::named(kStoryboardMain)
                ->instantiateViewControllerWithIdentifier(kSceneCalendarContainerViewController));
        EXPECT_NE(container, nullptr);
        if (!container)
            return nullptr;
        container->calendarViewController()->setClock([today] { return today; });
        show(container);
        return container->calendarViewController();
    }

    static CalendarCell* cellAt(CalendarViewController* vc, int section, int row) {
        vc->calendarTableView()->scrollToRowAtIndexPathAtTop({section, row});
        return qobject_cast<CalendarCell*>(vc->calendarTableView()->cellForRowAtIndexPath({section, row}));
    }
};

// "Today" moves on by itself: past midnight the next row is today's, and past New Year the year
// shown is the new one, at a minute boundary of the clock (no repaint loop).
TEST_F(CalendarScreen, TodayMovesOnAtTheDayBoundary) {
    Instant clock = at("Europe/London", 2024, 12, 31, 23, 59);
    selectLondon();
    auto* container = qobject_cast<CalendarContainerViewController*>(
        Storyboard::named(kStoryboardMain)
            ->instantiateViewControllerWithIdentifier(kSceneCalendarContainerViewController));
    ASSERT_NE(container, nullptr);
    CalendarViewController* vc = container->calendarViewController();
    vc->setClock([&clock] { return clock; });
    show(container);
    EXPECT_EQ(vc->yearLabel()->text(), QStringLiteral("2024"));
    const QColor todayColour = colorWithHex(TRPalette::kBlue);
    EXPECT_EQ(cellAt(vc, 11, 30)->dateLabel()->palette().color(QPalette::WindowText), todayColour);
    const int calculations = vc->calculationCount();
    vc->minuteTicker()->minuteBoundaryReached(); // the same day: nothing is done again
    EXPECT_EQ(vc->calculationCount(), calculations);

    clock = clock + 60;
    vc->minuteTicker()->minuteBoundaryReached();
    EXPECT_EQ(vc->yearLabel()->text(), QStringLiteral("2025"));
    CalendarCell* newYearsDay = cellAt(vc, 0, 0);
    ASSERT_NE(newYearsDay, nullptr);
    EXPECT_EQ(newYearsDay->dateLabel()->palette().color(QPalette::WindowText), todayColour);
}

TEST_F(CalendarScreen, LeapYearTableHasItsMonthsRowsAndIndex) {
    CalendarViewController* vc = showCalendar();
    ASSERT_NE(vc, nullptr);
    SectionedTableView* table = vc->calendarTableView();
    EXPECT_EQ(vc->yearLabel()->text(), QStringLiteral("2024"));
    EXPECT_EQ(vc->riseSetCacheSize(), 366);
    ASSERT_EQ(table->numberOfSections(), 12);
    const int expected[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(table->numberOfRowsInSection(m), expected[m]) << m;

    const QStringList titles = vc->sectionIndexTitlesForTableView(table);
    ASSERT_EQ(titles.size(), 23);
    EXPECT_EQ(titles.mid(0, 5), (QStringList{"J", "", "F", "", "M"}));
    EXPECT_EQ(vc->tableViewSectionForSectionIndexTitle(table, titles[3], 3), 1); // the blank after F: February
    EXPECT_EQ(vc->tableViewSectionForSectionIndexTitle(table, titles[22], 22), 11);
    table->jumpToSectionIndex(3);
    EXPECT_EQ(table->topIndexPath(), (IndexPath{1, 0}));

    // Today's row stands at the top after the first layout; rows alternate One / Two.
    EXPECT_EQ(table->topIndexPath(), (IndexPath{1, 0})); // moved by the jump above
    vc->goToCurrentDayOfSelectedYear();
    EXPECT_EQ(table->topIndexPath(), (IndexPath{4, 4}));
    CalendarCell* today = cellAt(vc, 4, 4);
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->dateLabel()->palette().color(QPalette::WindowText), colorWithHex(TRPalette::kBlue));
    CalendarCell* feb29 = cellAt(vc, 1, 28);
    ASSERT_NE(feb29, nullptr);
    EXPECT_EQ(SectionedTableView::reuseIdentifierOfCell(feb29), QStringLiteral("SunCalendarCellOne"));
    EXPECT_EQ(SectionedTableView::reuseIdentifierOfCell(table->cellForRowAtIndexPath({1, 27})),
              QStringLiteral("SunCalendarCellTwo"));
    EXPECT_EQ(feb29->dateLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(feb29->dateLabel()->text().toStdString(),
              DateFormatter::shortDateStyle().stringFromDate(at("Europe/London", 2024, 2, 29)));
    const CalendarDay* record = vc->riseSetRecord(60);
    ASSERT_NE(record, nullptr);
    DateFormatter hm("h:mma");
    hm.setAMSymbol("am");
    hm.setPMSymbol("pm");
    hm.setTimeZone(*TimeZone::named("Europe/London"));
    EXPECT_EQ(feb29->riseLabel()->text().toStdString(), hm.stringFromDate(*record->times.riseTime()));
}

// The rows follow the zone rules of the tz database in use, not those built into ICU: in a folder
// where Almaty moves from +05 to +07 at the start of 1 March 2030, 28 February's row shows its
// sunrise at +05 and 1 March's at +07, and at 23:30 on 28 February (+05; 00:30 on 1 March by ICU's
// +06) today's row is still 28 February's.
TEST_F(CalendarScreen, RowsFollowTheTzDatabaseAcrossAChangeOfOffset) {
    const test::ZoneFolder folder(test::kMovedAlmatyRules);
    ASSERT_TRUE(folder.compiled());
    services->standard.setInteger(TRTimeFormatPreferenceKey, TRTimeFormat24Hour);
    const Instant clock(1898533800); // 2030-02-28 18:30 UTC
    CalendarViewController* vc = showCalendar(clock);
    ASSERT_NE(vc, nullptr);
    selectPlace("Almaty", 43.2389, 76.8897, "Asia/Almaty");
    UiHarness::settle();
    ASSERT_EQ(vc->yearLabel()->text(), QStringLiteral("2030"));
    struct Row {
        int month;
        int day;
        int dayOfYear;
        int offset; // seconds east of GMT, from the folder's rules
    };
    for (const Row row : {Row{2, 28, 59, 18000}, Row{3, 1, 60, 25200}}) {
        SCOPED_TRACE(row.day);
        const CalendarDay* record = vc->riseSetRecord(row.dayOfYear);
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(record->times.riseTime());
        // The rise falls in the local day as the folder's rules bound it.
        const Instant gmtMidnight = GmtCalendar::dateFromComponents(2030, row.month, row.day);
        EXPECT_GE(*record->times.riseTime(), gmtMidnight - 18000.0);
        EXPECT_LT(*record->times.riseTime(), gmtMidnight + 86400.0 - row.offset);
        const DateComponents local = Calendar(TimeZone::fixedOffset(row.offset)).components(*record->times.riseTime());
        EXPECT_EQ(local.day, row.day);
        CalendarCell* cell = cellAt(vc, row.month - 1, row.day - 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->riseLabel()->text().toStdString(),
                  QString::asprintf("%02d:%02d", local.hour, local.minute).toStdString());
    }
    const QColor todayColour = colorWithHex(TRPalette::kBlue);
    EXPECT_EQ(cellAt(vc, 1, 27)->dateLabel()->palette().color(QPalette::WindowText), todayColour);
    EXPECT_NE(cellAt(vc, 2, 0)->dateLabel()->palette().color(QPalette::WindowText), todayColour);
}

TEST_F(CalendarScreen, PolarNightRowsFitTheirTextsInTheirOwnColumnsAtBothSizes) {
    CalendarViewController* vc = showCalendar(at("Europe/Oslo", 2024, 12, 14, 10));
    ASSERT_NE(vc, nullptr);
    selectPlace("Tromso", 69.6492, 18.9553, "Europe/Oslo");
    for (const QSize size : {QSize(390, 844), QSize(320, 568)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        UiHarness::settle();
        for (int day : {1, 14, 21}) {
            CalendarCell* cell = cellAt(vc, 11, day - 1);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->riseLabel()->text(), QLatin1String(kNoRiseText));
            EXPECT_EQ(cell->setLabel()->text(), QLatin1String(kDownAllDayText));
            EXPECT_LE(cell->riseLabel()->geometry().right(), cell->setLabel()->geometry().left());
            for (QLabel* label : {cell->riseLabel(), cell->setLabel()})
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
                    << label->text().toStdString() << " spills out of its column";
        }
        // Rows with times fit too.
        CalendarCell* march = cellAt(vc, 2, 1);
        ASSERT_NE(march, nullptr);
        EXPECT_LE(QFontMetrics(march->riseLabel()->font()).horizontalAdvance(march->riseLabel()->text()),
                  march->riseLabel()->width());
    }
}

TEST_F(CalendarScreen, TimeFormatChangeRewritesTheRowsWithoutRecomputing) {
    services->standard.setInteger(TRTimeFormatPreferenceKey, 0);
    CalendarViewController* vc = showCalendar();
    ASSERT_NE(vc, nullptr);
    const int computed = vc->calculationCount();
    CalendarCell* cell = cellAt(vc, 4, 4);
    ASSERT_NE(cell, nullptr);
    const QString before = cell->riseLabel()->text();
    EXPECT_TRUE(before.endsWith(QStringLiteral("am"))) << before.toStdString();
    EXPECT_FALSE(before.contains(QLatin1Char(' ')));

    services->standard.setInteger(TRTimeFormatPreferenceKey, 1);
    UiHarness::settle();
    cell = qobject_cast<CalendarCell*>(vc->calendarTableView()->cellForRowAtIndexPath({4, 4}));
    ASSERT_NE(cell, nullptr);
    const QString after = cell->riseLabel()->text();
    EXPECT_EQ(after.size(), 5) << after.toStdString(); // "05:23"
    EXPECT_NE(after, before);
    EXPECT_EQ(vc->calculationCount(), computed);
}

TEST_F(CalendarScreen, TappingFifthOfMayInMoonModePushesTheLunarPageAtNoon) {
    FakeEphemerisPages pages;
    CalendarViewController* vc = showCalendar();
    ASSERT_NE(vc, nullptr);
    UiHarness::tap(vc->sunMoonSwitch());
    EXPECT_EQ(vc->skyObjectType(), SkyObjectTypeMoon);
    EXPECT_NE(dynamic_cast<MoonObject*>(vc->skyObject().get()), nullptr);
    EXPECT_EQ(vc->sunMoonSwitch()->property("imageName").toString(), QStringLiteral("moon_selected_icon"));
    EXPECT_TRUE(logged("Switched_to_moon_view"));

    SectionedTableView* table = vc->calendarTableView();
    table->scrollToRowAtIndexPathAtTop({4, 4});
    UiHarness::settle();
    auto* cell = qobject_cast<MoonCalendarCell*>(table->cellForRowAtIndexPath({4, 4}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(SectionedTableView::reuseIdentifierOfCell(cell), QStringLiteral("MoonCalendarCellOne"));
    EXPECT_FALSE(cell->phaseImageView()->pixmap().isNull());
    const CalendarDay* record = vc->riseSetRecord(126);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(cell->phaseImageView()->property("imageName").toString().toStdString(),
              MoonObject::phaseImageForDate(
                  MoonObject::phaseReferenceInstant(record->times, at("Europe/London", 2024, 5, 5))));

    UiHarness::tap(cell);
    UiHarness::settle();
    EXPECT_EQ(openedPage().count, 1);
    EXPECT_EQ(openedPage().scene, kSceneLunarEphemerisViewController);
    ASSERT_TRUE(openedPage().date);
    EXPECT_EQ(*openedPage().date, at("Europe/London", 2024, 5, 5, 12));
    EXPECT_FALSE(openedPage().hasBackImage);
    EXPECT_TRUE(logged("Calendar_view_selected_row"));
    NavigationController* nav = vc->navigationController();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 2);
    EXPECT_NE(dynamic_cast<FakeEphemerisPage*>(nav->topViewController()), nullptr);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(CalendarScreen, BackFromADayPageTheKeysGoOnFromTheDayThatWasOpened) {
    FakeEphemerisPages pages;
    CalendarViewController* vc = showCalendar();
    ASSERT_NE(vc, nullptr);
    SectionedTableView* table = vc->calendarTableView();
    EXPECT_EQ(table->topIndexPath(), (IndexPath{4, 4})); // today, 5 May, at the top
    ASSERT_TRUE(table->hasFocus());
    // a month and more on with the keys, and Return opens that day's page
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    const IndexPath opened{5, 13}; // 14 June
    ASSERT_EQ(table->currentIndexPath(), opened);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    UiHarness::settle();
    NavigationController* nav = vc->navigationController();
    ASSERT_NE(nav, nullptr);
    ASSERT_EQ(nav->viewControllers().size(), 2);
    ASSERT_TRUE(openedPage().date);
    EXPECT_EQ(*openedPage().date, at("Europe/London", 2024, 6, 14, 12));

    nav->popViewControllerAnimated(false); // the page's way back
    UiHarness::settle();
    EXPECT_EQ(nav->topViewController(), vc);
    EXPECT_TRUE(table->hasFocus());
    EXPECT_EQ(table->currentIndexPath(), opened);
    const std::vector<IndexPath> shown = table->indexPathsForVisibleRows();
    EXPECT_NE(std::find(shown.begin(), shown.end(), opened), shown.end()); // in view
    // the next key moves on from there, not from today
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(table->currentIndexPath(), (IndexPath{5, 14}));
}

TEST_F(CalendarScreen, YearStepsAndTodayRecomputeOnlyWhenTheYearChanges) {
    CalendarViewController* vc = showCalendar();
    ASSERT_NE(vc, nullptr);
    const int computed = vc->calculationCount();
    UiHarness::tap(vc->nextYearButton());
    EXPECT_EQ(vc->yearLabel()->text(), QStringLiteral("2025"));
    EXPECT_EQ(vc->riseSetCacheSize(), 365);
    EXPECT_EQ(vc->calendarTableView()->numberOfRowsInSection(1), 28);
    EXPECT_EQ(vc->calculationCount(), computed + 1);
    EXPECT_TRUE(logged("Incremented_date"));

    vc->calendarTableView()->setContentOffset(5000);
    UiHarness::tap(vc->todayButton());
    EXPECT_EQ(vc->yearLabel()->text(), QStringLiteral("2024"));
    EXPECT_EQ(vc->calculationCount(), computed + 2);
    EXPECT_EQ(vc->calendarTableView()->topIndexPath(), (IndexPath{4, 4}));
    EXPECT_FALSE(vc->firstOfDisplayYear());

    vc->calendarTableView()->setContentOffset(0);
    vc->goToCurrentDate(); // already in the current year: only scrolls
    EXPECT_EQ(vc->calculationCount(), computed + 2);
    EXPECT_EQ(vc->calendarTableView()->topIndexPath(), (IndexPath{4, 4}));

    UiHarness::tap(vc->previousYearButton());
    EXPECT_EQ(vc->yearLabel()->text(), QStringLiteral("2023"));
    EXPECT_TRUE(logged("Decremented_date"));
}

TEST_F(CalendarScreen, ScrollsWithWheelAndKeysAndKeepsOnlyVisibleRows) {
    CalendarViewController* vc = showCalendar();
    ASSERT_NE(vc, nullptr);
    SectionedTableView* table = vc->calendarTableView();
    table->setContentOffset(0);
    const std::size_t shown = table->indexPathsForVisibleRows().size();
    for (const IndexPath& p : table->indexPathsForVisibleRows()) // clear of the section index
        EXPECT_EQ(table->cellForRowAtIndexPath(p)->width(),
                  table->viewport()->width() - SectionedTableView::kSectionIndexWidth);
    EXPECT_GT(shown, 5u);
    EXPECT_LT(shown, 16u);
    EXPECT_TRUE(table->hasFocus()); // the keys scroll the year from the start
    UiHarness::key(window.get(), Qt::Key_PageDown);
    EXPECT_GT(table->contentOffset(), 400);
    UiHarness::key(table, Qt::Key_End);
    EXPECT_EQ(table->topIndexPath().section, 11);
    UiHarness::key(table, Qt::Key_Home);
    EXPECT_EQ(table->topIndexPath(), (IndexPath{0, 0}));
    // The pinned header of the month at the top stays at the top while its rows scroll under it.
    table->scrollToRowAtIndexPathAtTop({2, 10});
    QWidget* march = table->headerViewForSection(2);
    ASSERT_NE(march, nullptr);
    EXPECT_EQ(march->y(), 0);
    EXPECT_LE(table->indexPathsForVisibleRows().size(), shown + 1);

    // The wheel scrolls; a tap on the index goes to its month.
    const int before = table->contentOffset();
    QWheelEvent wheel(QPointF(100, 100), table->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(table->viewport(), &wheel);
    EXPECT_GT(table->contentOffset(), before);
    SectionIndexView* index = table->sectionIndexView();
    ASSERT_TRUE(index->isVisible());
    const int letterD = 22;
    int y = 0;
    while (y < index->height() && index->indexAtY(y) != letterD)
        ++y;
    UiHarness::tap(index, QPoint(index->width() / 2, y + 2));
    EXPECT_EQ(table->topIndexPath(), (IndexPath{11, 0}));

    // Scrolling through the whole year reuses a handful of cells.
    for (int offset = 0; offset < table->contentHeight(); offset += 37)
        table->setContentOffset(offset);
    const auto cells = table->viewport()->findChildren<CalendarCell*>();
    EXPECT_LT(cells.size(), 2 * static_cast<qsizetype>(shown) + 6);
}

TEST_F(CalendarScreen, FoundAddressMovesTheZoneOfAPlaceShownBeforeItsLookupEnded) {
    CalendarViewController* vc = showCalendar();
    ASSERT_NE(vc, nullptr);
    auto place = vc->selectedLocation();
    ASSERT_NE(place, nullptr);
    const int computed = vc->calculationCount();
    place->setPlacemarkStatus(TRPlacemarkStatusPending);
    EXPECT_EQ(vc->calculationCount(), computed); // a pending lookup changes nothing
    place->placemark()->timeZone = TimeZone::named("America/New_York");
    place->setPlacemarkStatus(TRPlacemarkStatusFound);
    EXPECT_EQ(vc->calculationCount(), computed + 1);
    EXPECT_EQ(vc->calendar().timeZone(), *TimeZone::named("America/New_York"));
}

TEST_F(CalendarScreen, ChangingThePlaceMovesTheZoneAndRecomputes) {
    CalendarViewController* vc = showCalendar();
    ASSERT_NE(vc, nullptr);
    const int computed = vc->calculationCount();
    selectPlace("Tokyo", 35.68, 139.69, "Asia/Tokyo");
    EXPECT_EQ(vc->calculationCount(), computed + 1);
    EXPECT_EQ(vc->calendar().timeZone(), *TimeZone::named("Asia/Tokyo"));
    const CalendarDay* march10 = vc->riseSetRecord(70);
    ASSERT_NE(march10, nullptr);
    ASSERT_TRUE(march10->times.riseTime());
    EXPECT_EQ(localDate(*march10->times.riseTime(), "Asia/Tokyo").day, 10);
}

class CalendarGrabs : public CalendarScreen {};

TEST_F(CalendarGrabs, London2024SunAndMoon) {
    CalendarViewController* vc = showCalendar(at("Europe/London", 2024, 6, 18, 10));
    ASSERT_NE(vc, nullptr);
    grab(QStringLiteral("calendar-london-2024-sun"));
    vc->toggleSunMoon();
    vc->goToCurrentDayOfSelectedYear();
    grab(QStringLiteral("calendar-london-2024-moon"));
    window->resize(320, 568);
    UiHarness::settle();
    grab(QStringLiteral("calendar-london-2024-moon-small"));
}

// Days without a rise or a set say whether the sun stays up or down (not "--- ---" for both).
TEST_F(CalendarGrabs, TromsoMidnightSunAndPolarNight) {
    CalendarViewController* vc = showCalendar(at("Europe/Oslo", 2024, 6, 18, 10));
    ASSERT_NE(vc, nullptr);
    selectPlace("Tromso", 69.6492, 18.9553, "Europe/Oslo");
    const CalendarDay* june18 = vc->riseSetRecord(170);
    const CalendarDay* december18 = vc->riseSetRecord(353);
    ASSERT_NE(june18, nullptr);
    ASSERT_NE(december18, nullptr);
    EXPECT_EQ(june18->allDay, CalendarDay::AllDay::Up);
    EXPECT_EQ(december18->allDay, CalendarDay::AllDay::Down);
    vc->goToCurrentDayOfSelectedYear();
    UiHarness::settle();
    bool upShown = false;
    for (QLabel* l : vc->findChildren<QLabel*>())
        upShown = upShown || (l->isVisible() && l->text() == QLatin1String(kUpAllDayText));
    EXPECT_TRUE(upShown);
    grab(QStringLiteral("calendar-tromso-2024-june"));
}

} // namespace
