// The shadow tool: the ratio and what it writes, typing, the two modes, units, the time controls,
// the day's events and the ephemeris page. Pictures of the screen:
//   TARVO_GRAB_DIR=out/screens build/tests/events/tarvo_events_tests --gtest_filter='ShadowGrabs.*'
#include "platform/core/Angles.h"
#include "EventScreensTestSupport.h"

#include "platform/ui/MinuteTicker.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/EventDay.h"
#include "astronomy/SunObject.h"
#include "events/ShadowLengthViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "shell/TRDesignableButton.h"
#include "tests/support/PlaceChangeTimeRule.h"

#include <QLabel>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

using namespace tarvo;
using namespace tarvo::eventstest;

namespace {

double ratioAt(double altitudeDegrees) {
    return AstroUtilities::shadowRatioForHorizontalCoordinate(
        HorizontalCoordinate(altitudeDegrees * kRadiansPerDegree, 0.0));
}

class ShadowScreen : public EventScreensTest {
protected:
    ShadowLengthViewController* showShadow(Instant now = at("Europe/London", 2024, 6, 18, 13)) {
        selectLondon();
        auto* vc = Storyboard::named(kStoryboardMain)
                       ->instantiate<ShadowLengthViewController>(kSceneShadowLengthViewController);
        EXPECT_NE(vc, nullptr);
        if (!vc)
            return nullptr;
        vc->setClock([now] { return now; });
        show(vc);
        return vc;
    }

    static void type(TextField* field, const QString& text) {
        field->setFocus();
        field->clear();
        for (QChar c : text)
            UiHarness::key(field, c.unicode(), Qt::NoModifier, QString(c));
    }

    void setMetric(bool metric) {
        services->standard.setInteger(TRUnitsPreferenceKey, metric ? 1 : 0);
        UiHarness::settle();
    }

    // Tromso 2024-05-12 22:28 local, the sun about 1.5 degrees up as seen, a 10 m object, metres.
    ShadowLengthViewController* showLowSunInTromso() {
        setMetric(true);
        selectPlace("Tromso", 69.6492, 18.9553, "Europe/Oslo");
        auto* vc = Storyboard::named(kStoryboardMain)
                       ->instantiate<ShadowLengthViewController>(kSceneShadowLengthViewController);
        EXPECT_NE(vc, nullptr);
        if (!vc)
            return nullptr;
        const Instant low = at("Europe/Oslo", 2024, 5, 12, 22, 28);
        vc->setClock([low] { return low; });
        show(vc);
        vc->objectHeightField()->setText(QStringLiteral("10"));
        vc->updateUI();
        return vc;
    }
};

TEST_F(ShadowScreen, RatioTableWritesTheShadowAndDrawsItCapped) {
    ShadowLengthViewController* vc = showShadow();
    ASSERT_NE(vc, nullptr);
    const double tree = vc->treeView()->height();
    ASSERT_GT(tree, 20);
    struct Case {
        double altitude; // degrees; NaN for no position
        const char* height;
        bool metric;
        const char* shadow;
        double drawnTrees; // the drawn shadow in tree heights
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {45.0, "6", false, "6.0 ft", 1.0},
        {1.0, "2", true, "100.0+ m", 10.0},    // 57.29 held at 50
        {0.0, "10", false, "500.0+ ft", 10.0}, // on the horizon: endless, held at 50
        {-5.0, "6", false, "N/A", 0.0},
        {nan, "6", false, "N/A", 0.0},        // no position: no shadow, not an endless one
        {89.5, "1", false, "0.0 ft", 0.0087}, // a ratio under 0.01 still shows its figure on a refresh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.altitude);
        setMetric(c.metric);
        vc->objectHeightField()->setText(QString::fromLatin1(c.height));
        vc->setShadowRatio(ratioAt(c.altitude));
        EXPECT_EQ(vc->shadowLengthLabel()->text().toStdString(), c.shadow);
        EXPECT_NEAR(vc->shadowLengthConstant(), c.drawnTrees * tree, 0.01 * tree);
        EXPECT_FALSE(std::isnan(vc->shadowRatio()));
        EXPECT_LE(vc->shadowRatio(), 50.0);
    }
}

TEST_F(ShadowScreen, TypingCutsToFourCharactersAndWritesThePlainFigure) {
    ShadowLengthViewController* vc = showShadow();
    ASSERT_NE(vc, nullptr);
    setMetric(false);
    vc->setShadowRatio(ratioAt(1.0)); // held at 50
    type(vc->objectHeightField(), QStringLiteral("12345"));
    EXPECT_EQ(vc->objectHeightField()->text(), QStringLiteral("1234"));
    EXPECT_EQ(vc->shadowLengthLabel()->text(), QStringLiteral("61700.0 ft")); // no plus mark while typing
    vc->setShadowRatio(vc->shadowRatio());
    EXPECT_EQ(vc->shadowLengthLabel()->text(), QStringLiteral("61700.0+ ft"));

    vc->setShadowRatio(ratioAt(89.5));
    type(vc->objectHeightField(), QStringLiteral("1"));
    EXPECT_EQ(vc->shadowLengthLabel()->text(), QStringLiteral("N/A"));
    type(vc->objectHeightField(), QStringLiteral("ab"));
    vc->setShadowRatio(ratioAt(45.0));
    EXPECT_EQ(vc->shadowLengthLabel()->text(), QStringLiteral("0.0 ft"));
}

TEST_F(ShadowScreen, ModeSwitchCarriesTheComputedValueIntoTheOtherField) {
    ShadowLengthViewController* vc = showShadow();
    ASSERT_NE(vc, nullptr);
    setMetric(true);
    vc->objectHeightField()->setText(QStringLiteral("10"));
    vc->setShadowRatio(0.5);
    UiHarness::tap(vc->heightModeButton());
    EXPECT_TRUE(vc->calculatingObjectHeight());
    EXPECT_TRUE(logged("Shadow_view_changed_mode"));
    EXPECT_EQ(vc->shadowLengthField()->text(), QStringLiteral("5.0"));
    EXPECT_FALSE(vc->shadowLengthField()->isHidden());
    EXPECT_TRUE(vc->shadowLengthLabel()->isHidden());
    EXPECT_TRUE(vc->objectHeightField()->isHidden());
    EXPECT_FALSE(vc->objectHeightLabel()->isHidden());
    EXPECT_EQ(vc->objectHeightLabel()->text(), QStringLiteral("10.0 m")); // rewritten from the carried 5.0

    type(vc->shadowLengthField(), QStringLiteral("8"));
    EXPECT_EQ(vc->objectHeightLabel()->text(), QStringLiteral("16.0 m"));
    vc->setShadowRatio(ratioAt(-1.0));
    EXPECT_EQ(vc->objectHeightLabel()->text(), QStringLiteral("N/A"));

    vc->setShadowRatio(2.0);
    UiHarness::tap(vc->shadowModeButton());
    EXPECT_FALSE(vc->calculatingObjectHeight());
    EXPECT_EQ(vc->objectHeightField()->text(), QStringLiteral("4.0"));
    EXPECT_EQ(vc->shadowLengthLabel()->text(), QStringLiteral("8.0 m"));

    // Below the horizon the new field starts at 10.
    vc->setShadowRatio(0.0);
    UiHarness::tap(vc->heightModeButton());
    EXPECT_EQ(vc->shadowLengthField()->text(), QStringLiteral("10"));
}

TEST_F(ShadowScreen, ACarriedValueIsKeptWholeAndOnlyTypingIsLimited) {
    ShadowLengthViewController* vc = showShadow();
    ASSERT_NE(vc, nullptr);
    setMetric(false);
    type(vc->objectHeightField(), QStringLiteral("1000"));
    vc->setShadowRatio(ratioAt(1.0)); // held at 50
    UiHarness::tap(vc->heightModeButton());
    EXPECT_EQ(vc->shadowLengthField()->text(), QStringLiteral("50000.0"));
    EXPECT_EQ(vc->objectHeightLabel()->text(), QStringLiteral("1000.0 ft")); // not a tenth of it
    // and seen whole: the cursor moved from the text's end to its start travels the whole text,
    // the field never scrolling it (one sized for four characters scrolled the first digit out:
    // ".0000.0")
    auto seenWhole = [](TextField* field) {
        auto cursorX = [field] {
            field->grab(); // the line edit scrolls its text as it paints
            return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        field->end(false);
        const int atEnd = cursorX();
        field->home(false);
        const int atStart = cursorX();
        return std::abs(atEnd - atStart - field->fontMetrics().horizontalAdvance(field->text())) <= 2;
    };
    EXPECT_TRUE(seenWhole(vc->shadowLengthField()));
    // The carried text can be shortened and edited in place, never made longer by typing.
    vc->shadowLengthField()->setFocus();
    vc->shadowLengthField()->end(false);
    UiHarness::key(vc->shadowLengthField(), Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    EXPECT_EQ(vc->shadowLengthField()->text(), QStringLiteral("50000.0"));
    UiHarness::key(vc->shadowLengthField(), Qt::Key_Backspace);
    UiHarness::key(vc->shadowLengthField(), Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    EXPECT_EQ(vc->shadowLengthField()->text(), QStringLiteral("50000.5"));
    EXPECT_EQ(vc->objectHeightLabel()->text(), QStringLiteral("1000.0 ft"));
    // And back: 100.0 or more keeps its decimal.
    vc->setShadowRatio(0.5);
    UiHarness::tap(vc->shadowModeButton());
    EXPECT_EQ(vc->objectHeightField()->text(), QStringLiteral("100001.0"));
    EXPECT_TRUE(seenWhole(vc->objectHeightField()));
    EXPECT_EQ(vc->shadowLengthLabel()->text(), QStringLiteral("50000.5 ft"));
}

TEST_F(ShadowScreen, UnitChangeRelabelsWithoutConverting) {
    ShadowLengthViewController* vc = showShadow();
    ASSERT_NE(vc, nullptr);
    setMetric(false);
    vc->objectHeightField()->setText(QStringLiteral("6"));
    vc->setShadowRatio(1.0);
    EXPECT_EQ(vc->shadowLengthLabel()->text(), QStringLiteral("6.0 ft"));
    setMetric(true);
    EXPECT_EQ(vc->lengthUnit(), QStringLiteral("m"));
    EXPECT_EQ(vc->objectHeightUnitLabel()->text(), QStringLiteral("m"));
    EXPECT_EQ(vc->shadowLengthUnitLabel()->text(), QStringLiteral("m"));
    EXPECT_EQ(vc->objectHeightField()->text(), QStringLiteral("6"));
    EXPECT_EQ(vc->shadowLengthLabel()->text(), QStringLiteral("6.0 m"));
}

TEST_F(ShadowScreen, ShowsTheBodyAtTheChosenTimeAndTheDaysEvents) {
    services->standard.setInteger(TRTimeFormatPreferenceKey, 1);
    const Instant start = at("Europe/London", 2024, 6, 18, 13, 7);
    ShadowLengthViewController* vc = showShadow(start);
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->selectedDate(), start);
    EXPECT_EQ(vc->timeSliderMinutes(), 13 * 60 + 7);
    EXPECT_EQ(vc->selectedTimeLabel()->text(), QStringLiteral("13:07"));

    const Location london = vc->selectedLocation()->clLocation();
    const SunObject sun;
    const HorizontalCoordinate hc = *sun.horizontalCoordinatesForTime(start, london);
    const double seen = AstroUtilities::apparentAltitude(hc.altitude());
    EXPECT_EQ(vc->elevationLabel()->text(), QString::asprintf("%.1f°", seen / kRadiansPerDegree));
    EXPECT_EQ(vc->angleLabel()->text(), QString::asprintf("%.1f°", hc.azimuth() / kRadiansPerDegree));
    EXPECT_NEAR(vc->shadowRatio(), 1.0 / std::tan(seen), 1e-9);
    EXPECT_EQ(vc->apparentNote()->text(), QStringLiteral("Apparent sun, refraction included"));
    const Instant june18 = eventDayInstant(2024, 6, 18);
    const TRRiseSetTimes day =
        sun.riseSetTimesForDate(june18, london, DayOffsets::forZone(*TimeZone::named("Europe/London"), june18));
    DateFormatter hm("HH:mm");
    hm.setTimeZone(*TimeZone::named("Europe/London"));
    EXPECT_EQ(vc->riseTimeLabel()->text().toStdString(), hm.stringFromDate(*day.riseTime()));
    EXPECT_EQ(vc->setTimeLabel()->text().toStdString(), hm.stringFromDate(*day.setTime()));

    // The slider moves in whole minutes; a day step keeps the time; a picked day keeps it too.
    vc->timeSlider()->moveTo(7 * 60 + 59);
    EXPECT_EQ(vc->selectedDate(), at("Europe/London", 2024, 6, 18, 7, 59));
    UiHarness::tap(vc->incrementDateButton());
    EXPECT_EQ(vc->selectedDate(), at("Europe/London", 2024, 6, 19, 7, 59));
    EXPECT_TRUE(logged("Incremented_date"));
    vc->dateSelectionViewController(nullptr, at("Europe/London", 2024, 12, 21));
    EXPECT_EQ(vc->selectedDate(), at("Europe/London", 2024, 12, 21, 7, 59));
    EXPECT_TRUE(logged("Selected_new_date"));
    UiHarness::tap(vc->nowButton());
    EXPECT_EQ(vc->selectedDate(), start);
    EXPECT_EQ(vc->timeSliderMinutes(), 13 * 60 + 7);
    UiHarness::key(window.get(), Qt::Key_Right); // the arrows move the slider a minute at a time
    EXPECT_EQ(vc->selectedDate(), at("Europe/London", 2024, 6, 18, 13, 8));

    // The moon: its own position and events.
    UiHarness::tap(vc->sunMoonSwitch());
    EXPECT_EQ(vc->skyObjectType(), SkyObjectTypeMoon);
    EXPECT_EQ(vc->sunMoonSwitch()->property("imageName").toString(), QStringLiteral("moon_selected_icon"));
    EXPECT_NE(vc->elevationLabel()->text(), QString::asprintf("%.1f°", hc.altitude() / kRadiansPerDegree));
}

// A low sun: the shadow is cast by the sun as seen, lifted by refraction. Reference: astronomy-engine
// 2.1.19 (tests/astronomy/astronomy_engine_reference.mjs) puts the sun at Tromso on 2024-05-12 20:28 UTC at
// 1.14 degrees geometric and 1.49 degrees apparent altitude, so a 10 m object casts
// 10 / tan(1.49 degrees) = 384 m; the geometric altitude would give 503 m (held at "500.0+").
// Refraction by apparent altitude (Nautical Almanac table, 10 C and 1010 hPa): 34.5' at the
// horizon, 24.3' at 1 degree, 5.3' at 10 degrees, 1.0' at 45 degrees; a body at the true
// altitude (apparent less refraction) is seen at the apparent one.
TEST_F(ShadowScreen, LowSunCastsTheShadowOfTheApparentSun) {
    for (const auto& [seen, arcMinutes] : {std::pair{0.0, 34.5}, {1.0, 24.3}, {10.0, 5.3}, {45.0, 1.0}})
        EXPECT_NEAR(AstroUtilities::apparentAltitude((seen - arcMinutes / 60.0) * kRadiansPerDegree) /
                        kRadiansPerDegree * 60.0,
                    seen * 60.0, 0.3)
            << seen;
    EXPECT_EQ(AstroUtilities::apparentAltitude(-3.0 * kRadiansPerDegree),
              -3.0 * kRadiansPerDegree); // well below: nothing seen

    auto* vc = showLowSunInTromso();
    ASSERT_NE(vc, nullptr);
    const QString shadow = vc->shadowLengthLabel()->text();
    ASSERT_TRUE(shadow.endsWith(QStringLiteral(" m"))) << shadow.toStdString();
    EXPECT_NEAR(shadow.chopped(2).toDouble(), 384.0, 12.0) << shadow.toStdString();
    EXPECT_NEAR(vc->elevationLabel()->text().chopped(1).toDouble(), 1.49, 0.051);
}

TEST_F(ShadowScreen, ZoneThirteenHoursAheadShowsItsOwnDaysEvents) {
    selectPlace("Nuku'alofa", -21.14, -175.2, "Pacific/Tongatapu");
    auto* vc =
        Storyboard::named(kStoryboardMain)->instantiate<ShadowLengthViewController>(kSceneShadowLengthViewController);
    ASSERT_NE(vc, nullptr);
    const Instant morning = at("Pacific/Tongatapu", 2024, 3, 10, 9);
    vc->setClock([morning] { return morning; });
    show(vc);
    const Instant march10 = eventDayInstant(2024, 3, 10);
    const TRRiseSetTimes day =
        SunObject().riseSetTimesForDate(march10, vc->selectedLocation()->clLocation(),
                                        DayOffsets::forZone(*TimeZone::named("Pacific/Tongatapu"), march10));
    ASSERT_TRUE(day.riseTime());
    const DateComponents rise = Calendar(*TimeZone::named("Pacific/Tongatapu")).components(*day.riseTime());
    EXPECT_EQ(rise.day, 10);
    DateFormatter format("h:mma");
    format.setAMSymbol("am");
    format.setPMSymbol("pm");
    format.setTimeZone(*TimeZone::named("Pacific/Tongatapu"));
    EXPECT_EQ(vc->riseTimeLabel()->text().toStdString(), format.stringFromDate(*day.riseTime()));
}

TEST_F(ShadowScreen, DetailsPresentTheDaysPageAtNoonWithTheShadowIcon) {
    FakeEphemerisPages pages;
    ShadowLengthViewController* vc = showShadow(at("Europe/London", 2024, 6, 18, 16, 40));
    ASSERT_NE(vc, nullptr);
    UiHarness::tap(vc->detailsButton());
    UiHarness::settle();
    EXPECT_EQ(openedPage().scene, kSceneSolarEphemerisViewController);
    ASSERT_TRUE(openedPage().date);
    EXPECT_EQ(*openedPage().date, at("Europe/London", 2024, 6, 18, 12));
    EXPECT_TRUE(openedPage().hasBackImage);
    EXPECT_TRUE(logged("detailed_ephemeris_opened"));
    EXPECT_NE(dynamic_cast<FakeEphemerisPage*>(vc->presentedViewController()), nullptr);
    vc->dismissViewControllerAnimated(false);
    UiHarness::settle();

    UiHarness::tap(vc->sunMoonSwitch());
    UiHarness::tap(vc->detailsButton());
    EXPECT_EQ(openedPage().scene, kSceneLunarEphemerisViewController);
}

TEST_F(ShadowScreen, TapOutsideTheFieldsPutsTheKeyboardAway) {
    ShadowLengthViewController* vc = showShadow();
    ASSERT_NE(vc, nullptr);
    vc->objectHeightField()->setFocus();
    Keyboard::instance().postDidShow(QRectF(0, 500, 390, 300));
    UiHarness::tap(vc->objectHeightField()); // typing goes on
    EXPECT_FALSE(logged("Shadow_view_changed_object_height"));
    UiHarness::tap(vc->treeView());
    EXPECT_TRUE(logged("Shadow_view_changed_object_height"));
    EXPECT_FALSE(vc->objectHeightField()->hasFocus());
    Keyboard::instance().postWillHide();
    events.clear();
    UiHarness::tap(vc->treeView());
    EXPECT_FALSE(logged("Shadow_view_changed_object_height"));
}

// A chosen day stays when the place changes (Fortaleza 12/20 20:22, then Sydney: still 12/20 20:22,
// in Sydney's zone), as on the other time screens; following now, the minute moves on with the clock.
TEST_F(ShadowScreen, AChosenDayStaysWhenThePlaceChangesAndNowMovesOnEachMinute) {
    Instant clock = at("Europe/London", 2024, 12, 20, 13, 7) + 30;
    selectLondon();
    auto* vc =
        Storyboard::named(kStoryboardMain)->instantiate<ShadowLengthViewController>(kSceneShadowLengthViewController);
    ASSERT_NE(vc, nullptr);
    vc->setClock([&clock] { return clock; });
    show(vc);
    ASSERT_TRUE(vc->followsCurrentTime());
    clock = clock + 60;
    vc->minuteTicker()->minuteBoundaryReached();
    EXPECT_EQ(vc->selectedDate(), clock);
    EXPECT_EQ(vc->timeSliderMinutes(), 13 * 60 + 8);

    selectPlace("Fortaleza", -3.7319, -38.5267, "America/Fortaleza");
    vc->timeSlider()->moveTo(20 * 60 + 22);
    EXPECT_FALSE(vc->followsCurrentTime());
    EXPECT_EQ(vc->selectedDate(), at("America/Fortaleza", 2024, 12, 20, 20, 22));
    selectPlace("Sydney", -33.8688, 151.2093, "Australia/Sydney");
    EXPECT_EQ(vc->selectedDate(), at("Australia/Sydney", 2024, 12, 20, 20, 22));
    EXPECT_EQ(vc->timeSliderMinutes(), 20 * 60 + 22);
    clock = clock + 600;
    vc->minuteTicker()->minuteBoundaryReached();
    EXPECT_EQ(vc->selectedDate(), at("Australia/Sydney", 2024, 12, 20, 20, 22)) << "a chosen time does not move";
}

// The one rule every time screen keeps when the place changes, through the shadow tool's controls.
TEST_F(ShadowScreen, APlaceChangeKeepsTheDaysSteppedWhileFollowingElseTheDateAndClockTime) {
    const Instant now = Calendar(*TimeZone::named("UTC")).dateFromComponents({2026, 12, 14, 19, 59, 0});
    selectPlace("Nuuk", 64.18, -51.72, "America/Nuuk");
    auto* vc =
        Storyboard::named(kStoryboardMain)->instantiate<ShadowLengthViewController>(kSceneShadowLengthViewController);
    ASSERT_NE(vc, nullptr);
    vc->setClock([now] { return now; });
    show(vc);
    test::expectOnePlaceChangeRule(*vc->timePanel(), now, [this](const char* zone, double latitude, double longitude) {
        selectPlace(zone, latitude, longitude, zone);
    });
}

class ShadowGrabs : public ShadowScreen {};

TEST_F(ShadowGrabs, NoonAndLowSunInLondon) {
    setMetric(true);
    ShadowLengthViewController* vc = showShadow(at("Europe/London", 2024, 6, 18, 13, 0));
    ASSERT_NE(vc, nullptr);
    vc->objectHeightField()->setText(QStringLiteral("12"));
    vc->updateUI();
    grab(QStringLiteral("shadow-london-noon"));
    vc->timeSlider()->moveTo(20 * 60 + 30);
    grab(QStringLiteral("shadow-london-low-sun"));
    UiHarness::tap(vc->heightModeButton());
    vc->timeSlider()->moveTo(17 * 60);
    grab(QStringLiteral("shadow-london-find-height"));
    vc->timeSlider()->moveTo(23 * 60);
    grab(QStringLiteral("shadow-london-night"));
    window->resize(320, 568);
    vc->timeSlider()->moveTo(16 * 60);
    grab(QStringLiteral("shadow-london-small"));
}

// The sun 1.5 degrees up (as seen) at Tromso: a 10 m object's shadow of about 384 m.
TEST_F(ShadowGrabs, LowSunInTromso) {
    auto* vc = showLowSunInTromso();
    ASSERT_NE(vc, nullptr);
    grab(QStringLiteral("shadow-tromso-low-sun"));
}

} // namespace
