// The plan-view overlay: how a day's samples split into runs above and below the horizon, turning by
// the heading, the hour labels, and what is drawn for the moon and on days without a rise or set.
#include "platform/core/Angles.h"
#include "mapviews/MapOverlayView.h"
#include "platform/system/PreferenceStore.h"
#include "services/TRSettingsManager.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>

namespace tarvo {
namespace {

// Sample h falls at kDayStart + h × 3600 seconds, so sample 24 lands on the next midnight; the
// hour-label test expects that sample to read "12am+".
constexpr double kDayStart = 1781308800; // 2026-06-13 00:00 UTC

// One whole-hour sample at altitude and azimuth in degrees.
TRARSkyObjectPosition sample(int hour, double altitude, double azimuth) {
    // The angles are given in degrees and converted with kRadiansPerDegree, so an altitude of 20
    // is stored as about 0.349 radians.
    TRARSkyObjectPosition p(HorizontalCoordinate(altitude * kRadiansPerDegree, azimuth * kRadiansPerDegree),
                            Instant(kDayStart + hour * 3600.0));
    // Every sample is flagged as major, so each one is a whole-hour position.
    p.setIsMajorPosition(true);
    return p;
}

// 25 hourly samples: the given altitudes in order, azimuth sweeping from north-east round by south.
std::vector<TRARSkyObjectPosition> day(const std::vector<double>& altitudes) {
    std::vector<TRARSkyObjectPosition> samples;
    // Sample h gets azimuth 45 + 270·h/24. Hour 0 faces 45°, hour 12 faces 180° (south), and hour
    // 24 faces 315°. Every call here passes 25 altitudes.
    for (std::size_t h = 0; h < altitudes.size(); ++h)
        samples.push_back(sample(static_cast<int>(h), altitudes[h], 45.0 + 270.0 * h / 24.0));
    return samples;
}

// Expands (count, altitude) pairs in order. For example, {{6,-10},{13,20},{6,-10}} gives 25
// altitudes: six at -10, thirteen at 20, then six at -10.
std::vector<double> runs(std::initializer_list<std::pair<int, double>> pieces) {
    std::vector<double> altitudes;
    for (const auto& [count, altitude] : pieces)
        altitudes.insert(altitudes.end(), static_cast<std::size_t>(count), altitude);
    return altitudes;
}

class MapOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected centre (150,150) and horizon radius 126 used below hold for this 300 × 300
        // size.
        overlay.resize(300, 300);
        applyMapScreenStyle(overlay);
    }

    // The screen's order: threshold, rise, set, set-before-rise, then the samples.
    void setDay(double rise, double set, bool setBeforeRise, const std::vector<double>& altitudes) {
        // With a threshold of 0, the samples at -10 count as below the horizon and those at 20
        // count as above.
        overlay.setHValue(0.0);
        overlay.setAngleAtRise(rise);
        overlay.setAngleAtSet(set);
        overlay.setSetBeforeRise(setBeforeRise);
        overlay.setSkyObjectPositions(day(altitudes));
    }

    QImage render() {
        // Each render starts from a fresh white image, so countColour finds only pixels the
        // overlay painted in the colour asked for.
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(1.0);
        image.fill(Qt::white);
        QPainter painter(&image);
        overlay.drawRect(painter, QRectF(0, 0, 300, 300));
        return image;
    }

    static int countColour(const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }

    QPointF centre() const { return QPointF(150, 150); }
    MapOverlayView overlay;
};

TEST_F(MapOverlayTest, DaySplitRuns) {
    struct Case {
        const char* name;
        double rise, set;
        bool setBeforeRise;
        std::vector<double> altitudes;
        std::size_t aboveOne, belowOne, belowTwo, aboveTwo;
    };
    // An angle of 361, past a full turn, marks a rise or set that does not happen that day. Take
    // the ordinary day: above = rise point + 13 samples + set point = 15, the morning run = 6
    // samples + rise point = 7, and the evening run = set point + 6 samples = 7. In "rise only",
    // the above run is rise point + 15 samples + the last sample standing in for the set, which
    // makes 17.
    const Case cases[] = {
        {"ordinary day 6/13/6", 60, 300, false, runs({{6, -10}, {13, 20}, {6, -10}}), 15, 7, 7, 0},
        {"set before rise", 200, 40, true, runs({{5, 20}, {10, -10}, {10, 20}}), 6, 11, 0, 11},
        {"rise only", 60, 361, false, runs({{10, -10}, {15, 20}}), 17, 11, 0, 0},
        {"set only", 361, 300, false, runs({{15, 20}, {10, -10}}), 17, 0, 11, 0},
        {"above all day", 361, 361, false, runs({{25, 20}}), 25, 0, 0, 0},
        {"below all day", 361, 361, false, runs({{25, -20}}), 0, 25, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDay(c.rise, c.set, c.setBeforeRise, c.altitudes);
        const MapDayRuns& r = overlay.dayRuns();
        EXPECT_EQ(r.aboveOne.size(), c.aboveOne);
        EXPECT_EQ(r.belowOne.size(), c.belowOne);
        EXPECT_EQ(r.belowTwo.size(), c.belowTwo);
        EXPECT_EQ(r.aboveTwo.size(), c.aboveTwo);
    }
}

TEST_F(MapOverlayTest, RunEndsSitOnTheHorizonAndTheLastSampleStandsInForAMissingSet) {
    setDay(60, 300, false, runs({{6, -10}, {13, 20}, {6, -10}}));
    const double radius = 126;
    const MapDayRuns& r = overlay.dayRuns();
    // the rise point starts the above run and ends the morning run, on the horizon circle
    EXPECT_NEAR(QLineF(centre(), r.aboveOne.front()).length(), radius, 1e-9);
    // The rise point is the same point in both runs, so the morning and daytime paths join without
    // a gap.
    EXPECT_EQ(r.aboveOne.front(), r.belowOne.back());
    EXPECT_EQ(r.aboveOne.back(), r.belowTwo.front());
    // QLineF::angle counts counter-clockwise with y up. A screen angle of 60 taken clockwise on
    // this y-down image therefore reads 360 − 60 = 300.
    EXPECT_NEAR(QLineF(centre(), r.aboveOne.front()).angle(), -60 + 360, 1e-9); // screen angle 60, y down

    setDay(60, 361, false, runs({{10, -10}, {15, 20}}));
    // With no set, the last sample both ends the run and takes the set point's place. That is why
    // the last two entries are equal.
    const QPointF lastSample = overlay.screenPositionForSkyObjectPosition(overlay.skyObjectPositions().back());
    EXPECT_EQ(overlay.dayRuns().aboveOne.back(), lastSample);
    EXPECT_EQ(overlay.dayRuns().aboveOne[overlay.dayRuns().aboveOne.size() - 2], lastSample);
}

TEST_F(MapOverlayTest, SampleAtTheThresholdCountsAsAbove) {
    // Every sample sits exactly at the -0.8333 threshold, and all 25 must count as above: the test
    // is "at or above", not "strictly above".
    overlay.setHValue(-0.8333);
    overlay.setAngleAtRise(361);
    overlay.setAngleAtSet(361);
    std::vector<TRARSkyObjectPosition> samples = day(runs({{25, -0.8333}}));
    overlay.setSkyObjectPositions(samples);
    EXPECT_EQ(overlay.dayRuns().aboveOne.size(), 25u);
    EXPECT_TRUE(overlay.dayRuns().belowOne.empty());
}

TEST_F(MapOverlayTest, SeasonDayStartsAtItsRisePoint) {
    overlay.setHValue(0.0);
    overlay.setEquinoxRiseAngle(361);
    overlay.setEquinoxSetAngle(361);
    overlay.setEquinoxPathPositions(day(runs({{6, -10}, {13, 20}, {6, -10}})));
    const MapSeasonRuns& r = overlay.seasonRuns(MapOverlayView::Equinox);
    // Hour 0 faces azimuth 45, which the overlay draws at screen angle 45 − 90 = −45. At radius
    // 126 that point is (239.1, 60.9), up and to the right of the centre.
    const QPointF firstDirection =
        QPointF(150, 150) + 126 * QPointF(std::cos(-45 * kRadiansPerDegree), std::sin(-45 * kRadiansPerDegree));
    EXPECT_NEAR(r.above.front().x(), firstDirection.x(), 1e-9);
    EXPECT_NEAR(r.above.front().y(), firstDirection.y(), 1e-9);
    EXPECT_EQ(r.above.size(), 15u);   // rise point, 13 samples, set point
    EXPECT_EQ(r.belowOne.size(), 7u); // morning samples, then the rise point
    EXPECT_EQ(r.belowTwo.size(), 6u); // only the evening samples
}

TEST_F(MapOverlayTest, HeadingTurnsEastToTheTop) {
    setDay(60, 300, false, runs({{6, -10}, {13, 20}, {6, -10}}));
    // At heading 0 the turned path must equal the plain one.
    EXPECT_EQ(overlay.rotatedSkyObjectPathSegmentOne().path, overlay.skyObjectPathSegmentOne().path);

    overlay.setHeading(90);
    // At heading 90, the point for these arguments must sit at (150, 24), the top of the
    // 126-radius horizon circle.
    const QPointF east = overlay.screenObjectPositionForAltitudeDegrees(0, 0);
    EXPECT_NEAR(east.x(), 150, 1e-9);
    EXPECT_NEAR(east.y(), 150 - 126, 1e-9);

    // the turned path is the unturned one turned once about the centre
    const QPainterPath& plain = overlay.skyObjectPathSegmentOne().path;
    const QPainterPath& turned = overlay.rotatedSkyObjectPathSegmentOne().path;
    ASSERT_EQ(plain.elementCount(), turned.elementCount());
    for (int i = 0; i < plain.elementCount(); ++i) {
        const QPointF p = QPointF(plain.elementAt(i)) - centre();
        // Relative to the centre, (x, y) becomes (y, −x). A point 10 right of the centre ends up
        // 10 above it on this y-down screen.
        const QPointF expected = centre() + QPointF(p.y(), -p.x()); // a quarter turn counter-clockwise
        EXPECT_NEAR(turned.elementAt(i).x, expected.x(), 1e-9);
        EXPECT_NEAR(turned.elementAt(i).y, expected.y(), 1e-9);
    }
    // a second heading turns from the unturned paths again, not from the turned ones
    overlay.setHeading(90);
    // The same heading set twice must give the same first point. Had the second turn been applied
    // to the already turned path, the point would have moved another quarter turn.
    EXPECT_NEAR(overlay.rotatedSkyObjectPathSegmentOne().path.elementAt(0).x, turned.elementAt(0).x, 1e-9);
}

TEST_F(MapOverlayTest, HourLabelsInBothClockFormats) {
    // The time-format preference is shared by every test, so it is removed again once this test is
    // done.
    PreferenceStore::standard().setInteger(TRTimeFormatPreferenceKey, TRTimeFormat12Hour);
    setDay(60, 300, false, runs({{6, -10}, {13, 20}, {6, -10}}));
    ASSERT_EQ(overlay.skyObjectLabels().size(), 25u);
    EXPECT_EQ(overlay.skyObjectLabels()[0].text(), QStringLiteral("12am"));
    EXPECT_EQ(overlay.skyObjectLabels()[1].text(), QStringLiteral("1am"));
    EXPECT_EQ(overlay.skyObjectLabels()[13].text(), QStringLiteral("1pm"));
    EXPECT_EQ(overlay.skyObjectLabels()[23].text(), QStringLiteral("11pm"));
    // Sample 24 is the next midnight, and its label carries a "+" to mark the following day.
    EXPECT_EQ(overlay.skyObjectLabels()[24].text(), QStringLiteral("12am+"));

    PreferenceStore::standard().setInteger(TRTimeFormatPreferenceKey, TRTimeFormat24Hour);
    setDay(60, 300, false, runs({{6, -10}, {13, 20}, {6, -10}}));
    EXPECT_EQ(overlay.skyObjectLabels()[0].text(), QStringLiteral("00:00"));
    EXPECT_EQ(overlay.skyObjectLabels()[23].text(), QStringLiteral("23:00"));
    EXPECT_EQ(overlay.skyObjectLabels()[24].text(), QStringLiteral("00:00+"));
    PreferenceStore::standard().removeObjectForKey(TRTimeFormatPreferenceKey);
}

TEST_F(MapOverlayTest, CompassLabels) {
    const auto& labels = overlay.compassPositionLabels();
    // There are 24 labels, one every 15°: the eight names at 45° steps (N, NE, and so on round to
    // NW) come first, then sixteen degree labels from 15° to 345°. A label's azimuth is its
    // bearing minus 90°, so 15° is stored as −75° in radians.
    ASSERT_EQ(labels.size(), 24u);
    EXPECT_EQ(labels[0].text(), QStringLiteral("N"));
    EXPECT_EQ(labels[0].color(), QColor(Qt::red));
    EXPECT_EQ(labels[7].text(), QStringLiteral("NW"));
    EXPECT_EQ(labels[8].text(), QStringLiteral("15\u00B0"));
    EXPECT_FLOAT_EQ(labels[8].azimuth(), static_cast<float>(-75 * kRadiansPerDegree));
    EXPECT_EQ(labels[23].text(), QStringLiteral("345\u00B0"));
    for (const auto& label : labels)
        EXPECT_TRUE(label.hideBackground());
}

TEST_F(MapOverlayTest, MoonHidesEverySeasonItem) {
    setDay(60, 300, false, runs({{6, -10}, {13, 20}, {6, -10}}));
    overlay.setEquinoxRiseAngle(361);
    overlay.setEquinoxSetAngle(361);
    overlay.setEquinoxPathPositions(day(runs({{5, -10}, {15, 30}, {5, -10}})));
    overlay.setEquinoxCurrentPosition(sample(12, 30, 180));
    overlay.displaySwitches().setShows(DisplaySwitch::EquinoxPath, true);
    overlay.displaySwitches().setShows(DisplaySwitch::CompassRing, true);
    overlay.setCurrentAngle(90);
    overlay.setCurrentAltitude(30);

    overlay.setSkyObjectType(SkyObjectTypeSun);
    // With the sun shown, more than 100 pixels carry this colour. With the moon shown there are
    // none, while more than 100 grey 0xBEBEBE pixels appear.
    const QRgb equinox = qRgb(0x00, 0xFF, 0x80);
    EXPECT_GT(countColour(render(), equinox), 100);
    overlay.setSkyObjectType(SkyObjectTypeMoon);
    const QImage moon = render();
    EXPECT_EQ(countColour(moon, equinox), 0);
    EXPECT_GT(countColour(moon, qRgb(0xBE, 0xBE, 0xBE)), 100);
}

TEST_F(MapOverlayTest, PolarDayDrawsNoRiseOrSetLine) {
    // All 25 samples are above the threshold and both angles are 361. Neither icon shows and
    // neither of the two line colours below appears anywhere in the image.
    setDay(361, 361, false, runs({{25, 10}}));
    overlay.setCurrentAngle(90);
    overlay.setCurrentAltitude(10);
    const QImage image = render();
    EXPECT_FALSE(overlay.riseIconVisible());
    EXPECT_FALSE(overlay.setIconVisible());
    EXPECT_EQ(countColour(image, qRgb(0x24, 0x86, 0xF8)), 0);
    EXPECT_EQ(countColour(image, qRgb(0x1F, 0x3B, 0x58)), 0);

    setDay(60, 300, false, runs({{6, -10}, {13, 20}, {6, -10}}));
    // The day is rendered again before the icon is checked, as in the polar case above.
    render();
    EXPECT_TRUE(overlay.riseIconVisible());
    EXPECT_NEAR(QLineF(centre(), overlay.riseIconCenter()).length(), 126, 1e-9);
}

} // namespace
} // namespace tarvo
