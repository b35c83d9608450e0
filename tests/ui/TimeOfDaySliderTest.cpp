// The one time-of-day slider of the time screens: its steps, its end and what it reads.
#include "platform/ui/TimeOfDaySlider.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

// From noon (720), arrows move 1, page keys 60, Home and End jump to 0 and 1440; Right at 1440 and
// Left at 0 stay put, so 11 keys give 9 moves.
TEST(TimeOfDaySlider, KeysStepAMinuteOrAnHourAndStopAtTheEnds) {
    TimeOfDaySlider slider;
    slider.resize(300, 34);
    EXPECT_EQ(slider.accessibleName(), QStringLiteral("Time of day"));
    QSignalSpy moved(&slider, &TimeOfDaySlider::minuteChanged);
    slider.setMinute(12 * 60);
    EXPECT_EQ(moved.count(), 0) << "a value set from code sends nothing";
    struct Case {
        Qt::Key key;
        int minute;
    } cases[] = {
        {Qt::Key_Right, 12 * 60 + 1}, {Qt::Key_Left, 12 * 60},     {Qt::Key_Up, 12 * 60 + 1}, {Qt::Key_Down, 12 * 60},
        {Qt::Key_PageUp, 13 * 60},    {Qt::Key_PageDown, 12 * 60}, {Qt::Key_End, 24 * 60},    {Qt::Key_Right, 24 * 60},
        {Qt::Key_PageDown, 23 * 60},  {Qt::Key_Home, 0},           {Qt::Key_Left, 0},
    };
    for (const auto& c : cases) {
        QTest::keyClick(&slider, c.key);
        EXPECT_EQ(slider.minute(), c.minute) << c.key;
    }
    // one signal per move; none where the value stayed at an end
    EXPECT_EQ(moved.count(), 9);
    // The last move was Home, so the final signal carries 0.
    EXPECT_EQ(moved.last().at(0).toInt(), 0);
}

TEST(TimeOfDaySlider, TheDaysEndReadsAsItsLastMinuteAndDragsGiveWholeMinutes) {
    struct Case {
        double value;
        int minuteOfDay;
    } cases[] = {
        {13 * 60 + 30, 13 * 60 + 30}, {839.6, 14 * 60},        {0, 0},  {24 * 60, 23 * 60 + 59},
        {23 * 60 + 59, 23 * 60 + 59}, {30 * 60, 23 * 60 + 59}, {-5, 0}, {std::nan(""), 0},
    };
    // Values are rounded, as 839.6 gives 840 (14:00); anything at or past 1440 reads as 1439, and
    // negatives and NaN read as 0.
    for (const auto& c : cases)
        EXPECT_EQ(TimeOfDaySlider::minuteOfDayForValue(c.value), c.minuteOfDay) << c.value;

    TimeOfDaySlider slider;
    // Half a thumb on each side leaves 360 pixels of track for 1440 minutes, 4 minutes a pixel, so
    // a click 150 pixels in reads 600.
    slider.resize(24 * 60 / 4 + static_cast<int>(Slider::kThumbDiameter), 34);
    QSignalSpy pressed(&slider, &Slider::pressed);
    QSignalSpy released(&slider, &Slider::released);
    // a click between two minutes lands on a whole one
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(Slider::kThumbDiameter / 2) + 150, 17));
    EXPECT_EQ(slider.value(), std::round(slider.value()));
    EXPECT_EQ(slider.minute(), 600);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    // At 1440, minute() stays at kDayEnd while minuteOfDay() reads kLastMinute.
    slider.moveTo(24 * 60);
    EXPECT_EQ(slider.minute(), TimeOfDaySlider::kDayEnd);
    EXPECT_EQ(slider.minuteOfDay(), TimeOfDaySlider::kLastMinute);
}

} // namespace
} // namespace tarvo
