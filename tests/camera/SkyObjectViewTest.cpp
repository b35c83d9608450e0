// Marker views of the bodies: pictures, phase days and hour labels.
#include "CameraTestSupport.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "camera/MoonLabelView.h"
#include "camera/MoonMinorView.h"
#include "camera/SkyObjectViewFactory.h"
#include "camera/SunLabelView.h"
#include "camera/SunMinorView.h"
#include "platform/system/PreferenceStore.h"
#include "services/TRSettingsManager.h"
#include <gtest/gtest.h>

namespace tarvo {
namespace {

Instant fromJulianDate(double jd) { return AstroUtilities::dateForJulianDate(jd); }

TEST(MoonLabelView, PhaseDayAndPicture) {
    struct Case {
        double daysAfterReference;
        int phaseDay;
        const char* image;
    };
    const Case cases[] = {
        {0.0, 0, "moon_new"},
        {14.0, 14, "moon_full"},
        {7.2, 7, "moon_first_quarter"},
        {20.4, 20, "moon_waning_gibbous_1"},
        {21.0, 21, "moon_waning_gibbous_1"},
        {29.5, 0, "moon_new"}, // rounds to 30, which is day 0
        {29.4, 29, "moon_new"},
        {-0.2, 29, "moon_new"}, // before the reference new moon: still 0 to 29
        {-29.530588853 * 1000 + 3, 3, "moon_waxing_crescent_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysAfterReference);
        const Instant t = fromJulianDate(2451550.1 + c.daysAfterReference);
        EXPECT_EQ(MoonLabelView::phaseDayForDate(t), c.phaseDay);
        EXPECT_EQ(MoonLabelView::moonImageForPhaseDay(MoonLabelView::phaseDayForDate(t)), c.image);
    }
    for (long long outside : {30LL, -1LL, 1000000000000LL})
        EXPECT_EQ(MoonLabelView::moonImageForPhaseDay(outside), "moon_full");
    // far from the epoch the day stays in range; an instant that is not a number shows the new moon
    for (double jd : {0.0, 1e7, 5e6 + 0.37}) {
        const int day = MoonLabelView::phaseDayForDate(fromJulianDate(jd));
        EXPECT_GE(day, 0);
        EXPECT_LE(day, 29);
    }
    EXPECT_EQ(MoonLabelView::phaseDayForDate(Instant(std::nan(""))), 0);
}

TEST(SkyObjectViewFactory, TheBodiesMakeTheirMarkers) {
    const SunObject sun;
    const MoonObject moon;
    const Instant t = fromJulianDate(2451550.1 + 14.0);

    auto sunMajor = majorViewForTime(sun, t);
    auto sunSelected = selectedViewForTime(sun, t);
    auto sunMinor = minorViewForTime(sun, t);
    ASSERT_TRUE(sunMajor && sunSelected && sunMinor);
    EXPECT_EQ(sunMajor->frame(), QRectF(0, 0, 30, 30));
    EXPECT_EQ(sunSelected->frame(), QRectF(0, 0, 60, 60));
    EXPECT_EQ(sunMinor->frame(), QRectF(0, 0, 10, 10));
    auto* sunLabel = dynamic_cast<SunLabelView*>(sunMajor.get());
    ASSERT_TRUE(sunLabel);
    EXPECT_EQ(sunLabel->imageName(), "sun_image");
    // the sun's markers carry no time, so they show no text, zone or not
    EXPECT_FALSE(sunLabel->time());
    EXPECT_EQ(sunLabel->timeLabelText(), "");
    sunLabel->setTimeZone(TimeZone::named("Asia/Tokyo"));
    EXPECT_EQ(sunLabel->timeLabelText(), "");
    EXPECT_EQ(dynamic_cast<SunMinorView*>(sunMinor.get())->imageName(), "minor_sun_image");

    auto moonMajor = majorViewForTime(moon, t);
    auto moonSelected = selectedViewForTime(moon, t);
    auto* moonLabel = dynamic_cast<MoonLabelView*>(moonMajor.get());
    ASSERT_TRUE(moonLabel);
    EXPECT_EQ(moonLabel->time(), t);
    EXPECT_EQ(moonLabel->imageName(), "moon_full");
    EXPECT_TRUE(moonLabel->isTimeLabelHidden());
    EXPECT_EQ(moonSelected->frame(), QRectF(0, 0, 60, 60));
    auto moonMinor = minorViewForTime(moon, t);
    EXPECT_EQ(dynamic_cast<MoonMinorView*>(moonMinor.get())->imageName(), "minor_moon_image");
    EXPECT_FALSE(moonMinor->time());

    // a body of neither kind makes none
    const test::ScriptedBody other([](Instant) { return std::nullopt; }, static_cast<SkyObjectType>(7));
    EXPECT_EQ(majorViewForTime(other, t), nullptr);
    EXPECT_EQ(minorViewForTime(other, t), nullptr);
}

TEST(SunLabelView, HourTextFollowsTheTimeFormatAndTheViewsZone) {
    PreferenceStore& store = PreferenceStore::standard();
    const Instant evening = test::at("Asia/Tokyo", 2024, 5, 1, 19);
    struct Case {
        int format;       // 1 = 24-hour
        const char* zone; // nullptr: the view has no zone (the process default, UTC, is used)
        const char* text;
    };
    const Case cases[] = {
        {0, "Asia/Tokyo", "7pm"},
        {1, "Asia/Tokyo", "19:00"},
        {0, nullptr, "10am"},
        {1, nullptr, "10:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store.setInteger(TRTimeFormatPreferenceKey, c.format);
        SunLabelView view(QRectF(0, 0, 30, 30));
        EXPECT_EQ(view.timeLabelText(), "12pm"); // before any time is given
        if (c.zone)
            view.setTimeZone(TimeZone::named(c.zone));
        view.setTime(evening);
        EXPECT_EQ(view.timeLabelText(), c.text);
    }
    store.removeObjectForKey(TRTimeFormatPreferenceKey);

    // a moon view without a time keeps its empty, hidden label
    MoonLabelView moon(QRectF(0, 0, 30, 30), std::nullopt);
    moon.setTimeZone(TimeZone::named("Asia/Tokyo"));
    EXPECT_EQ(moon.timeLabelText(), "");
    EXPECT_TRUE(moon.isTimeLabelHidden());
}

} // namespace
} // namespace tarvo
