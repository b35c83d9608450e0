// The time screens' shared panel: the slider, day steps, now, a picked day, a zone arriving and
// following the clock, driven through its parts with a clock of the test's own.
#include "platform/ui/Button.h"
#include "platform/ui/MinuteTicker.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "services/SelectedPlace.h"
#include "services/TRLocation.h"
#include "shell/TimePanel.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

using namespace tarvo;

namespace {

// Builds an instant from fields read in GMT, so every expected time in these tests is a UTC time.
Instant utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return Calendar(TimeZone::gmt()).dateFromComponents({year, month, day, hour, minute, second});
}

// A plain struct built inside each test. Members are destroyed in reverse order, so panel goes
// before host, which deletes the parts it owns.
struct PanelFixture {
    QWidget host;
    TimePanel::Parts parts;
    SelectedPlace place;
    // The 30 seconds put now off a minute boundary, showing where the panel keeps seconds and
    // where it reports whole minutes.
    Instant clock = utc(2024, 6, 21, 10, 0, 30);
    std::unique_ptr<TimePanel> panel;

    PanelFixture() {
        parts.slider = new TimeOfDaySlider(&host);
        parts.previousDay = new Button(&host);
        parts.nextDay = new Button(&host);
        parts.dateButton = new Button(&host);
        parts.nowButton = new Button(&host);
        parts.bodySwitch = new Button(&host);
        parts.time = new QLabel(&host);
        parts.altitude = new QLabel(&host);
        parts.azimuth = new QLabel(&host);
        parts.rise = new QLabel(&host);
        parts.set = new QLabel(&host);
        place.show(TRLocation::initWithCLLocation(Location(60.17, 24.94))); // Helsinki, zone not known yet
        TimePanel::Options options;
        options.datePattern = "yyyy-MM-dd";
        panel = std::make_unique<TimePanel>(parts, options, place, nullptr);
        // The lambda reads the field on each call, so a test moves time by assigning clock; it is
        // set before start so the first reading already uses it.
        panel->setClock([this] { return clock; });
        panel->start();
    }
    // The panel's instant as fields of its own calendar, in whatever zone it uses at the time.
    DateComponents shown() const { return panel->calendar().components(panel->instant()); }
};

} // namespace

TEST(TimePanel, SliderDayStepsAndTheDayEndKeepTheShownDay) {
    PanelFixture f; // TZ=UTC: the default zone until the place's zone is known
    EXPECT_TRUE(f.panel->followsNow());
    // Minute 600 is 10:00 of the 10:00:30 clock; the slider holds whole minutes.
    EXPECT_EQ(f.parts.slider->minute(), 10 * 60);
    EXPECT_EQ(f.parts.dateButton->currentTitle(), QStringLiteral("2024-06-21"));
    EXPECT_EQ(f.parts.time->text().left(4), QStringLiteral("10:0"));

    std::vector<TimePanel::Change> changes;
    QObject::connect(f.panel.get(), &TimePanel::timeChanged, [&](TimePanel::Change c) { changes.push_back(c); });
    f.parts.slider->moveTo(13 * 60 + 30);
    EXPECT_FALSE(f.panel->followsNow()) << "a chosen time of day ends following now";
    EXPECT_EQ(f.panel->instant(), utc(2024, 6, 21, 13, 30));
    // Comparing vectors checks both that one signal came and that its kind is Minute.
    EXPECT_EQ(changes, std::vector<TimePanel::Change>{TimePanel::Change::Minute});

    // The slider's end is the shown day's last minute, never the next day's midnight.
    f.parts.slider->moveTo(TimeOfDaySlider::kDayEnd);
    EXPECT_EQ(f.panel->instant(), utc(2024, 6, 21, 23, 59));
    EXPECT_EQ(f.parts.slider->minute(), TimeOfDaySlider::kDayEnd) << "the hand's place is kept";

    f.parts.nextDay->click();
    EXPECT_EQ(f.panel->instant(), utc(2024, 6, 22, 23, 59));
    // After a day step the slider reads kLastMinute rather than the kDayEnd it held, while the
    // instant stays at 23:59.
    EXPECT_EQ(f.parts.slider->minute(), TimeOfDaySlider::kLastMinute);
    EXPECT_EQ(f.parts.dateButton->currentTitle(), QStringLiteral("2024-06-22"));
    f.parts.previousDay->click();
    f.parts.previousDay->click();
    EXPECT_EQ(f.panel->instant(), utc(2024, 6, 20, 23, 59));

    // A picked day (the picker's start of day in the default zone) keeps the clock time.
    f.panel->pickDay(utc(2024, 12, 24, 0, 0));
    // The picked day's midnight plus the kept 23:59 clock time gives 24 December at 23:59.
    EXPECT_EQ(f.panel->instant(), utc(2024, 12, 24, 23, 59));
    f.panel->pickDay(Instant(std::nan("")));
    EXPECT_EQ(f.panel->instant(), utc(2024, 12, 24, 23, 59)) << "a non-finite day changes nothing";

    f.parts.nowButton->click();
    EXPECT_TRUE(f.panel->followsNow());
    // The instant takes the clock whole, seconds included (10:00:30), while the slider shows
    // minute 600.
    EXPECT_EQ(f.panel->instant(), f.clock);
    EXPECT_EQ(f.parts.slider->minute(), 10 * 60);
}

TEST(TimePanel, AZoneArrivingKeepsAChosenClockTimeAndAFollowedInstant) {
    PanelFixture f;
    const TimeZone helsinki = TimeZone::named("Europe/Helsinki").value();
    f.panel->setTimeZone(helsinki); // following now: Helsinki's now (+3)
    EXPECT_EQ(f.panel->instant(), f.clock);
    // Helsinki is at +3 in June, so the unchanged 10:00:30 UTC shows as 13:00 there.
    EXPECT_EQ(f.parts.slider->minute(), 13 * 60);
    const QString shown = f.parts.time->text(); // 12- or 24-hour, as the settings say
    EXPECT_TRUE(shown.startsWith(QStringLiteral("1:00")) || shown.startsWith(QStringLiteral("13:00")))
        << shown.toStdString();

    f.parts.slider->moveTo(8 * 60 + 15); // 08:15 in Helsinki
    f.panel->setTimeZone(TimeZone::named("Asia/Tokyo").value());
    const DateComponents c = f.shown();
    EXPECT_EQ(c.day, 21);
    EXPECT_EQ(c.hour * 60 + c.minute, 8 * 60 + 15) << "the day and the clock time stay in the new zone";
    // 08:15 on the 21st in Tokyo, at +9, is 23:15 UTC on the 20th.
    EXPECT_EQ(f.panel->instant(), utc(2024, 6, 20, 23, 15));
}

TEST(TimePanel, FollowingNowMovesOnAtAMinuteBoundaryAndAChosenTimeStays) {
    PanelFixture f;
    int changes = 0;
    QObject::connect(f.panel.get(), &TimePanel::timeChanged, [&] { ++changes; });
    f.clock = utc(2024, 6, 21, 23, 59, 59);
    // The ticker's boundary is fired by hand; each call reads the test clock and counts one
    // timeChanged.
    f.panel->minuteTicker()->minuteBoundaryReached();
    f.clock = utc(2024, 6, 22, 0, 0, 1);
    f.panel->minuteTicker()->minuteBoundaryReached(); // across midnight: the next day is shown
    EXPECT_EQ(f.panel->instant(), f.clock);
    EXPECT_EQ(f.parts.slider->minute(), 0);
    EXPECT_EQ(f.parts.dateButton->currentTitle(), QStringLiteral("2024-06-22"));
    EXPECT_EQ(changes, 2);

    f.parts.nextDay->click(); // a day ahead, still following: tomorrow at the clock time
    f.clock = utc(2024, 6, 22, 0, 1, 0);
    // Called directly, clockAdvanced reports true and moves the followed instant with the clock
    // while keeping the day step: 00:01 on the 23rd.
    EXPECT_TRUE(f.panel->clockAdvanced());
    EXPECT_EQ(f.panel->instant(), utc(2024, 6, 23, 0, 1));

    f.parts.slider->moveTo(12 * 60);
    changes = 0;
    f.clock = utc(2024, 6, 22, 0, 2, 0);
    f.panel->minuteTicker()->minuteBoundaryReached();
    EXPECT_EQ(f.panel->instant(), utc(2024, 6, 23, 12, 0)) << "a chosen time does not move with the clock";
    // Once the slider has chosen 12:00 the panel no longer follows now, so a boundary emits
    // nothing.
    EXPECT_EQ(changes, 0);
}

TEST(TimePanel, TheBodySwitchAndTheReadouts) {
    PanelFixture f;
    EXPECT_EQ(f.panel->body(), SkyObjectTypeSun);
    // ASSERT so the readout texts below are not checked when the panel has no position.
    ASSERT_TRUE(f.panel->readout().position);
    EXPECT_NE(f.parts.altitude->text(), QString::fromLatin1(kNoReadout));
    EXPECT_TRUE(f.parts.altitude->text().endsWith(QChar(0x00B0)));
    // midsummer in Helsinki: the sun rises and sets (in UTC, the default zone here)
    EXPECT_NE(f.parts.rise->text(), QString::fromLatin1(kNoReadout));
    const QString sunAzimuth = f.parts.azimuth->text();

    int bodies = 0;
    QObject::connect(f.panel.get(), &TimePanel::bodyChanged, [&] { ++bodies; });
    f.parts.bodySwitch->click();
    EXPECT_EQ(f.panel->body(), SkyObjectTypeMoon);
    EXPECT_EQ(bodies, 1);
    // The instant is unchanged, so a different azimuth text comes only from the switched body;
    // switching back gives the sun's text exactly again.
    EXPECT_NE(f.parts.azimuth->text(), sunAzimuth);
    EXPECT_EQ(f.parts.bodySwitch->property("imageName").toString(), QStringLiteral("moon_selected_icon"));
    f.parts.bodySwitch->click();
    EXPECT_EQ(f.panel->body(), SkyObjectTypeSun);
    EXPECT_EQ(f.parts.azimuth->text(), sunAzimuth);

    int opened = 0;
    QObject::connect(f.panel.get(), &TimePanel::dateButtonPressed, [&] { ++opened; });
    f.parts.dateButton->click();
    EXPECT_EQ(opened, 1);
}
