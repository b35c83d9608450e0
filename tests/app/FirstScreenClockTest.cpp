// The clock of the first screen, with the computer's clock in UTC and the device somewhere else: the
// program starts as a new user's would (its own launch sequence and first screen, in a process of
// its own, in fresh folders), and the camera screen shows the local time of the device's place.
#include "camera/ARViewController.h"
#include "platform/core/Calendar.h"
#include "platform/core/Gazetteer.h"
#include "platform/ui/PhoneWindow.h"
#include "tests/app/ProgramFolders.h"
#include "tests/app/StartedProgram.h"

#include <QLabel>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tarvo {
namespace {

constexpr const char* kExpectedOffsetVariable = "TARVO_TEST_FIRST_SCREEN_OFFSET";

// The start of European summer time in `year` (last Sunday of March, 01:00 UTC) or its end (last
// Sunday of October), the rule Greenland keeps from 2024 on.
Instant lastSundayAtOneUtc(int year, int month) {
    const Calendar gmt(TimeZone::gmt());
    const Instant lastDay = gmt.dateFromComponents({year, month, 31, 1, 0, 0});
    const int weekday = gmt.components(lastDay).weekday; // 1 = Sunday
    return lastDay - 86400.0 * (weekday - 1);
}

// Offsets from the published rules of each place.
int nuukOffset(Instant at) {
    const int year = Calendar(TimeZone::gmt()).components(at).year;
    const bool summer = at >= lastSundayAtOneUtc(year, 3) && at < lastSundayAtOneUtc(year, 10);
    return summer ? -3600 : -7200;
}

// The clock as the camera screen writes it, in either time format, at `offset` seconds from GMT.
bool showsLocalTime(const QString& text, Instant now, int offset) {
    const DateComponents c = Calendar(TimeZone::fixedOffset(offset)).components(now);
    const int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    return text == QString::asprintf("%02d:%02d", c.hour, c.minute) ||
           text == QString::asprintf("%d:%02d%s", hour12, c.minute, c.hour < 12 ? "am" : "pm");
}

// Run in the child process only: the program's start, then the first screen's clock.
TEST(FirstScreenClockChild, ShowsTheOffsetItIsGiven) {
    const char* expected = std::getenv(kExpectedOffsetVariable);
    if (!expected)
        GTEST_SKIP() << "runs inside FirstScreenClock only";
    const int offset = std::atoi(expected);
    StartedProgram program;
    auto camera = [&] { return qobject_cast<ARViewController*>(program.delegate.arViewController()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera() != nullptr; }, 20000));
    QString shown;
    // The place's zone arrives with its address, a moment after the first frame.
    const bool local = QTest::qWaitFor(
        [&] {
            const Instant now = Instant::now();
            shown = camera()->selectedTimeLabel()->text();
            return showsLocalTime(shown, now, offset) || showsLocalTime(shown, now - 60.0, offset);
        },
        30000);
    EXPECT_TRUE(local) << "the first screen shows " << shown.toStdString() << " for an offset of " << offset << " s";
}

TEST(FirstScreenClock, ShowsTheLocalTimeWhereTheDeviceIsWithTheComputerInUtc) {
    if (Gazetteer::shared().isEmpty())
        GTEST_SKIP() << "no gazetteer data: " << Gazetteer::shared().error();
    struct Place {
        const char* name;
        const char* coordinate;
        int offset;
    };
    const Instant now = Instant::now();
    const Place places[] = {
        {"Almaty", "43.2389,76.8897", 18000}, // +05 all year since March 2024
        {"Nuuk", "64.1814,-51.6941", nuukOffset(now)},
        {"Suva", "-18.1248,178.4501", 43200}, // +12 all year since 2022
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        ProgramFolders start;
        QProcessEnvironment env = start.env;
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        env.insert(QStringLiteral("TARVO_SIMULATED_LOCATION"), QString::fromLatin1(place.coordinate));
        env.insert(QStringLiteral("TARVO_LOCATION_DEVICE"), QStringLiteral("simulated"));
        env.insert(QString::fromLatin1(kExpectedOffsetVariable), QString::number(place.offset));
        env.remove(QStringLiteral("TZDIR"));
        expectChildTestPasses(env, "FirstScreenClockChild.ShowsTheOffsetItIsGiven");
    }
}

} // namespace
} // namespace tarvo
