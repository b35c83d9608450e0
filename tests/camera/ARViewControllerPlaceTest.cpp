// The camera screen when the place (and so the zone) changes: while it follows the current time it
// shows the new place's now; a planned day keeps its date and clock time.
#include "ARScreenTestSupport.h"
#include "astronomy/SunObject.h"
#include "platform/core/Angles.h"
#include "skydrawing/ARScreenArithmetic.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "shell/DateSelectionViewController.h"
#include "shell/TRDesignableButton.h"
#include "tests/support/PlaceChangeTimeRule.h"

#include <QDate>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::at;
using test::placeIn;
using test::ScreenBench;

DateComponents componentsIn(const char* zone, Instant t) { return Calendar(*TimeZone::named(zone)).components(t); }

// The place chosen through the place model, as the search and the popup do.
void choosePlace(std::shared_ptr<TRLocation> place) {
    TRLocationManager::sharedInstance().setSelectedLocation(std::move(place));
    UiHarness::settle();
}

// A day picked with the date button, the picker's day cell and its Go button.
void pickDay(ARViewController& screen, QDate day) {
    UiHarness::tap(screen.selectedDateButton());
    UiHarness::settle();
    ASSERT_EQ(screen.presentedViewController(), screen.dateVC());
    DatePicker* picker = screen.dateVC()->datePicker();
    picker->showMonth(day);
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->dayCellRect(day).center().toPoint());
    UiHarness::tap(screen.dateVC()->goButton());
    UiHarness::settle();
}

// The slider dragged near the time, then stepped with the arrow keys to the minute.
void slideTo(ARViewController& screen, int hour, int minute) {
    TimeOfDaySlider* slider = screen.timeSlider();
    const double target = hour * 60 + minute;
    const double inset = Slider::kThumbDiameter / 2;
    const int x = static_cast<int>(inset + (slider->width() - 2 * inset) * target / slider->maximumValue());
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider->height() / 2));
    const int off = hour * 60 + minute - slider->minute();
    for (int i = 0; i < std::abs(off); ++i)
        QTest::keyClick(slider, off > 0 ? Qt::Key_Right : Qt::Key_Left);
}

bool showsClock(const QLabel* label, const char* h24, const char* h12) {
    return label->text() == QLatin1String(h24) || label->text() == QLatin1String(h12);
}

TEST(ARScreenPlace, FollowingNowAChangeOfZoneKeepsTheInstant) {
    // At launch the device's place has no address yet; the zone arrives with it, as at Kiritimati.
    auto kiritimati = TRLocation::initWithCLLocation(Location(1.87, -157.40));
    ScreenBench bench(true, kiritimati);
    ARViewController& screen = *bench.screen;
    ASSERT_TRUE(screen.usingCurrentTime());
    auto placemark = std::make_shared<Placemark>(Location(1.87, -157.40));
    placemark->timeZone = TimeZone::named("Pacific/Kiritimati");
    kiritimati->setPlacemark(placemark);
    kiritimati->setPlacemarkStatus(TRPlacemarkStatusFound);
    UiHarness::settle();

    // 11:00 GMT is 01:00 of the next day there, and the sun stands where it stands now
    EXPECT_EQ(*bench.view().selectedPositionTime(), bench.now);
    EXPECT_TRUE(screen.usingCurrentTime());
    EXPECT_EQ(screen.timeSlider()->minuteOfDay(), 60);
    EXPECT_TRUE(showsClock(screen.selectedTimeLabel(), "01:00", "1:00am"))
        << screen.selectedTimeLabel()->text().toStdString();
    const auto sun = SunObject().horizontalCoordinatesForTime(bench.now, Location(1.87, -157.40));
    ASSERT_TRUE(sun);
    EXPECT_EQ(screen.elevationLabel()->text(), QString::asprintf("%.1f\u00B0", sun->altitude() * kDegreesPerRadian));
    EXPECT_EQ(componentsIn("Pacific/Kiritimati", *bench.view().date()).day, 22); // its local day is drawn

    // another place chosen while following now: still the same instant
    choosePlace(placeIn("America/Los_Angeles", 34.05, -118.24));
    EXPECT_EQ(*bench.view().selectedPositionTime(), bench.now);
    EXPECT_TRUE(showsClock(screen.selectedTimeLabel(), "04:00", "4:00am"));
}

TEST(ARScreenPlace, AChangedPlaceKeepsThePlannedDayAndItsClockTime) {
    ScreenBench bench(true, placeIn("America/Fortaleza", 0.5, -44));
    ARViewController& screen = *bench.screen;
    slideTo(screen, 20, 22);
    pickDay(screen, QDate(2024, 12, 20)); // the drawn day is now 12/20 at 20:22 there
    DateComponents shown = componentsIn("America/Fortaleza", *bench.view().selectedPositionTime());
    ASSERT_EQ(shown.day, 20);
    ASSERT_EQ(shown.month, 12);
    ASSERT_EQ(shown.hour * 60 + shown.minute, 20 * 60 + 22);
    EXPECT_FALSE(screen.usingCurrentTime());
    const QString dateTitle = screen.selectedDateButton()->currentTitle();

    // Sydney is 14 hours ahead: the same evening there, not the next day's
    choosePlace(placeIn("Australia/Sydney", -33.87, 151.21));
    shown = componentsIn("Australia/Sydney", *bench.view().selectedPositionTime());
    EXPECT_EQ(shown.day, 20);
    EXPECT_EQ(shown.hour, 20);
    EXPECT_EQ(shown.minute, 22);
    EXPECT_EQ(componentsIn("Australia/Sydney", *bench.view().date()).day, 20);
    EXPECT_EQ(screen.selectedDateButton()->currentTitle(), dateTitle);
    EXPECT_TRUE(showsClock(screen.selectedTimeLabel(), "20:22", "8:22pm"));
    EXPECT_EQ(screen.timeSlider()->minuteOfDay(), 20 * 60 + 22);

    // a day step also plans a day: the next place keeps it too
    UiHarness::tap(screen.incrementDateButton());
    choosePlace(placeIn("Europe/London", 51.5, -0.13));
    shown = componentsIn("Europe/London", *bench.view().selectedPositionTime());
    EXPECT_EQ(shown.day, 21);
    EXPECT_EQ(shown.hour * 60 + shown.minute, 20 * 60 + 22);
}

// The one rule every time screen keeps when the place changes, through the camera's own controls.
TEST(ARScreenPlace, APlaceChangeKeepsTheDaysSteppedWhileFollowingElseTheDateAndClockTime) {
    ScreenBench bench(true, placeIn("America/Nuuk", 64.18, -51.72));
    bench.now = Calendar(*TimeZone::named("UTC")).dateFromComponents({2026, 12, 14, 19, 59, 0});
    test::expectOnePlaceChangeRule(
        *bench.screen->timePanel(), bench.now,
        [](const char* zone, double latitude, double longitude) { choosePlace(placeIn(zone, latitude, longitude)); });
}

} // namespace
} // namespace tarvo
