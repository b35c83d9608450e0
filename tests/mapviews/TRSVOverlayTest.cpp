// The panorama overlay: broken polylines, the horizon's closing segment, label texts, and the sun
// drawn where the panorama's own compass grid says its azimuth is; the screen's pictures.
#include "tests/mapviews/PanoramaTestSupport.h"

#include "astronomy/SunObject.h"
#include "mapviews/TRSVOverlayView.h"
#include "mapviews/TRSVViewController.h"
#include "platform/core/Angles.h"
#include "platform/core/Calendar.h"
#include "platform/ui/Animation.h"
#include "platform/ui/UiHarness.h"
#include "services/TRSettingsManager.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using panoramatest::PanoramaFolder;
using panoramatest::PlaceServices;
using panoramatest::settleLookups;

// Pieces and straight segments of a polyline.
struct Shape {
    // Each move-to element opens a new, disconnected piece of the path.
    int pieces = 0;
    // Every element that is not a move-to counts here, so a path of straight lines gets one count
    // per line drawn.
    int segments = 0;
};
// Walks the path's elements in order, adding each move-to to pieces and any other element to
// segments. For example, move A, line B, move C, line D gives {2, 2}. A cubic curve adds three
// elements and would count as three segments, so these counts only describe paths made of straight
// lines.
Shape shapeOf(const QPainterPath& path) {
    Shape s;
    for (int i = 0; i < path.elementCount(); ++i)
        (path.elementAt(i).isMoveTo() ? s.pieces : s.segments)++;
    return s;
}

// Gives the view a fixed 390 by 560 size and a camera with the given heading and field of view,
// leaving the other camera fields at their defaults. The overlays below are measured against this
// size.
PanoramaView& viewLookingAt(PanoramaView& view, double heading, double fieldOfView = 90) {
    view.resize(390, 560);
    PanoramaCamera camera;
    camera.heading = heading;
    camera.fieldOfView = fieldOfView;
    view.setCamera(camera);
    return view;
}

// Both cases put samples at 10, 20, 40 and 50 degrees in front of a camera at heading 30. The
// middle sample is unusable: in one case it is NaN, in the other it is at 210 degrees, opposite
// the camera. Either way the path must split into two one-segment pieces rather than bridge the
// gap.
TEST(TRSVOverlay, ASampleWithNoPointBreaksThePolylineOnBothSidesAndGetsNoDotOrLabel) {
    PanoramaFolder f;
    PanoramaView view(&f.service);
    viewLookingAt(view, 30);
    // A quiet NaN for azimuth and altitude, the sample that has no point at all.
    const double nan = std::nan("");
    const std::vector<std::vector<TRSVSkyObjectPosition>> cases = {
        // a NaN sample in the middle
        {{Instant(0), 10, 10},
         {Instant(1), 20, 12},
         {Instant(2), nan, nan},
         {Instant(3), 40, 12},
         {Instant(4), 50, 10}},
        // a sample behind the camera in the middle
        {{Instant(0), 10, 10}, {Instant(1), 20, 12}, {Instant(2), 210, 5}, {Instant(3), 40, 12}, {Instant(4), 50, 10}},
    };
    // A fresh overlay per case, so nothing projected in one case survives into the next.
    for (const auto& samples : cases) {
        TRSVOverlayView overlay;
        // Sized like the view, so the overlay's screen points and the view's projection share one
        // frame.
        overlay.resize(390, 560);
        overlay.setSkyObjectPositions(samples);
        overlay.updateWithPanoramaView(view);
        const Shape shape = shapeOf(overlay.skyObjectPath().bezierPath());
        EXPECT_EQ(shape.pieces, 2);
        EXPECT_EQ(shape.segments, 2); // 10-20 and 40-50: nothing leads to or from the gap
        EXPECT_TRUE(overlay.skyObjectPath().pathVisible());
        // There is one dot per sample, the gap included, so item index 2 is still the unusable
        // sample and indices 1 and 3 are its neighbours.
        ASSERT_EQ(overlay.skyObjectOverlayItems().size(), 5u);
        EXPECT_FALSE(TRSVPointIsValid(overlay.skyObjectOverlayItems()[2].screenLocation()));
        EXPECT_FALSE(TRSVPointIsValid(overlay.skyObjectTextOverlayItems()[2].screenLocation()));
        EXPECT_TRUE(TRSVPointIsValid(overlay.skyObjectOverlayItems()[1].screenLocation()));
    }
}

// The horizon's points stand 45 degrees apart, as the case comments list. The segment from 315
// back to 0 is drawn only when both ends are in front, and it then forms a second piece. With a
// 120 degree field, each heading picks which of those points are used.
TEST(TRSVOverlay, TheHorizonClosesBackToNorthOnlyWhenNorthAnd315AreBothInFront) {
    PanoramaFolder f;
    PanoramaView view(&f.service);
    struct Case {
        double heading;
        Shape shape;
    };
    const Case cases[] = {
        {0, {2, 2}},   // 0-45, then 315 closing back to 0
        {180, {1, 2}}, // 135-180-225, north behind
        {60, {1, 3}},  // 0-45-90-135, 315 behind: no closing
        {250, {1, 3}}, // 180-225-270-315, north behind: no closing
    };
    // The same view is re-aimed for each case, but every case builds a new overlay.
    for (const Case& c : cases) {
        viewLookingAt(view, c.heading, 120);
        TRSVOverlayView overlay;
        overlay.updateWithPanoramaView(view);
        const Shape shape = shapeOf(overlay.horizon().bezierPath());
        EXPECT_EQ(shape.pieces, c.shape.pieces) << c.heading;
        EXPECT_EQ(shape.segments, c.shape.segments) << c.heading;
        EXPECT_TRUE(overlay.horizon().horizonVisible());
    }
}

// The place has London's coordinates but Tokyo's zone. Labels that read as whole hours in Tokyo
// therefore show that they take the place's zone, not one derived from the coordinates.
TEST(TRSVOverlay, HourAndSeasonLabelsFollowTheTimeFormatPreference) {
    PanoramaFolder f;
    PlaceServices s;
    s.manager.setSelectedLocation(PlaceServices::place(51.5, -0.1, "Asia/Tokyo"));
    // This is the process-wide settings store, so the format written here would reach later tests
    // unless it is reset at the end.
    PreferenceStore& store = TRSettingsManager::sharedInstance().standardStore();
    Calendar tokyo(*TimeZone::named("Asia/Tokyo"));
    DateComponents c;
    c.year = 2026, c.month = 3, c.day = 20, c.hour = 6;
    // Three instants on one Tokyo day: 6:00, then 0:00 and 18:00, reusing the same components with
    // only the hour changed.
    const Instant sixAm = tokyo.dateFromComponents(c);
    c.hour = 0;
    const Instant midnight = tokyo.dateFromComponents(c);
    c.hour = 18;
    const Instant sixPm = tokyo.dateFromComponents(c);

    struct Case {
        long format;
        std::vector<const char*> hours;
        const char* season;
    };
    const Case cases[] = {
        {0, {"12am", "6am", "6pm"}, "6am Mar 20"},
        {1, {"00:00", "06:00", "18:00"}, "06:00 Mar 20"},
    };
    for (const Case& k : cases) {
        // Each case writes the format before its overlay exists, and the labels are read straight
        // after the positions are set.
        store.setInteger(TRTimeFormatPreferenceKey, k.format);
        TRSVOverlayView overlay;
        overlay.setSkyObjectPositions(
            std::vector<TRSVSkyObjectPosition>{{midnight, 0, 0}, {sixAm, 90, 0}, {sixPm, 270, 0}});
        overlay.setEquinoxSkyObjectPositions(std::vector<TRSVSkyObjectPosition>{{sixAm, 90, 0}});
        // Labels follow the sample order given above: midnight, 6am, 6pm.
        for (std::size_t i = 0; i < k.hours.size(); ++i)
            EXPECT_EQ(overlay.skyObjectTextOverlayItems()[i].text().toStdString(), k.hours[i]);
        // The equinox label adds the date after the time, in the same hour format.
        EXPECT_EQ(overlay.equinoxSkyObjectTextOverlayItems()[0].text().toStdString(), k.season);
    }
    // Puts back the 12-hour format (0) for whatever runs next.
    store.setInteger(TRTimeFormatPreferenceKey, 0);
}

// --- the composed frame -------------------------------------------------------------------------------

bool isGrid(QRgb p) { return qRed(p) - qGreen(p) > 70 && qBlue(p) - qGreen(p) > 70; }
// Strong red and green with weak blue: the colour the sun's picture is searched for.
bool isSun(QRgb p) { return qRed(p) > 220 && qGreen(p) > 190 && qBlue(p) < 150; }

// Centres of the runs of pixels of a row that pass `test`, in points.
std::vector<double> runCentres(const QImage& frame, int row, bool (*test)(QRgb), int* longest = nullptr,
                               double* longestCentre = nullptr) {
    // Scans the row left to right. Each maximal run of passing pixels gives one centre, converted
    // from pixels to points.
    std::vector<double> centres;
    // Frames rendered at scale 2 have two pixels per point, which is the divisor for every centre.
    const double dpr = frame.devicePixelRatio();
    int best = 0;
    for (int x = 0; x < frame.width();) {
        if (!test(frame.pixel(x, row))) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < frame.width() && test(frame.pixel(x, row)))
            ++x;
        // The run covers start through x - 1. For example, pixels 100 to 109 at ratio 2 give (100
        // + 109) / 2 / 2 = 52.25 points.
        const double centre = (start + x - 1) / 2.0 / dpr;
        centres.push_back(centre);
        // A strict comparison, so among equally long runs the leftmost one sets longestCentre. If
        // no run is found, longest becomes 0 and longestCentre is left untouched.
        if (x - start > best) {
            best = x - start;
            if (longestCentre)
                *longestCentre = centre;
        }
    }
    // Written only once, after the whole row; the caller may pass null for either out-parameter.
    if (longest)
        *longest = best;
    return centres;
}

// Puts a large generated photo at the selected place, shows the panorama screen in a window, and
// fixes the shown instant at a summer afternoon so the sun stands well above the horizon.
class PanoramaFrame : public ::testing::Test {
protected:
    void SetUp() override {
        Animation::setDurationScale(0);
        // The photo's centre faces 200 degrees: read wrongly, north would be far off.
        folder.photo("grid.jpg", lat, lon, 200.0, 2, QSize(4096, 2048));
        services.manager.setSelectedLocation(PlaceServices::place(lat, lon));
        // The fixture keeps only a raw pointer; TearDown releases only the window.
        screen = new TRSVViewController;
        window = UiHarness::showInWindow(screen);
        // Lets the screen's panorama search for the place finish before the date is set and the
        // sun is computed.
        settleLookups();
        Calendar london(*TimeZone::named("Europe/London"));
        DateComponents c;
        c.year = 2026, c.month = 6, c.day = 21, c.hour = 15, c.minute = 30;
        screen->setSelectedDate(london.dateFromComponents(c));
        // Computed from the date the screen reports back, so the expected sun matches the instant
        // the screen actually draws.
        sun = *SunObject().horizontalCoordinatesForTime(screen->selectedDate(), Location(lat, lon));
    }
    // The window goes first, then pending UI work settles, before the folder and services members
    // are destroyed.
    void TearDown() override {
        window.reset();
        UiHarness::settle();
    }

    // Declared before folder and services, so the values are set before SetUp uses them for both
    // the photo and the place.
    const double lat = 51.4779, lon = -0.0015;
    PanoramaFolder folder;
    PlaceServices services;
    std::unique_ptr<PhoneWindow> window;
    TRSVViewController* screen = nullptr;
    HorizontalCoordinate sun;
};

// Finds the sun's drawn picture and the two grid lines on either side of it. It then reads the
// sun's azimuth off the photo's own 10 degree grid and checks it against the computed azimuth, for
// the sun left of, at and right of the centre.
TEST_F(PanoramaFrame, TheSunIsDrawnAtTheAzimuthThePanoramasCompassGridShows) {
    const double azimuth = sun.azimuth() * kDegreesPerRadian;
    const double altitude = sun.altitude() * kDegreesPerRadian;
    ASSERT_GT(altitude, 10);
    // A camera at azimuth + turn puts the sun turn degrees to the other side of the centre: 17
    // right, centred, 23 left.
    for (double turn : {-17.0, 0.0, 23.0}) {
        SCOPED_TRACE(turn);
        PanoramaCamera camera;
        camera.heading = azimuth + turn; // the sun off the centre too
        camera.pitch = 0;                // lines of heading stand upright
        camera.fieldOfView = 90;
        screen->panoramaView()->setCamera(camera);
        // Rendered at scale 2, so frame pixels are half a point each.
        const QImage frame = UiHarness::render(window.get(), 2.0);
        PanoramaView* view = screen->panoramaView();
        // The view's top-left corner in window points, added to every view coordinate before it is
        // compared with frame positions.
        const QPoint origin = view->mapTo(window.get(), QPoint(0, 0));
        const double dpr = frame.devicePixelRatio();

        // The sun's picture: the longest sun-coloured run near the row a plain pinhole camera puts
        // it on (the hourly dots stand higher or lower).
        const double f = view->width() / 2.0 / std::tan(45 * kRadiansPerDegree);
        // The sun's horizontal angle from the view's centre. For a 90 degree field the focal
        // length f above equals half the width, for example 195 for a 390 point wide view.
        const double off = (azimuth - camera.heading) * kRadiansPerDegree;
        // With pitch 0, a pinhole camera puts a point at altitude a and horizontal offset off at f
        // * tan(a) / cos(off) above the centre. For example, a = 45 and off = 0 puts it exactly f
        // above the centre.
        const double sunRow =
            origin.y() + view->height() / 2.0 - f * std::tan(altitude * kRadiansPerDegree) / std::cos(off);
        int bestRun = 0;
        double sunX = 0;
        // Tries every pixel row within 4 points of that estimate and keeps the longest
        // sun-coloured run found on any of them.
        for (int y = static_cast<int>((sunRow - 4) * dpr); y <= static_cast<int>((sunRow + 4) * dpr); ++y) {
            int run = 0;
            double centre = 0;
            runCentres(frame, y, isSun, &run, &centre);
            if (run > bestRun) {
                bestRun = run;
                sunX = centre;
            }
        }
        // The run length is in pixels, so it is divided by the ratio to compare it with 12 points.
        ASSERT_GT(bestRun / dpr, 12) << "no sun picture found";

        // The grid's lines of heading, low in the picture where nothing is drawn over them.
        const int gridRow = static_cast<int>((origin.y() + view->height() * 0.85) * dpr);
        const std::vector<double> lines = runCentres(frame, gridRow, isGrid);
        // At least six lines are needed for two of them to be found on either side of the sun.
        ASSERT_GE(lines.size(), 6u);
        // The two lines either side of the sun, and the headings they stand for (every 10 degrees;
        // told apart by where a plain pinhole camera would put them).
        std::size_t right = 0;
        // Centres come out in left-to-right order, so this stops at the first line at or right of
        // the sun. The line before it is the left neighbour.
        while (right < lines.size() && lines[right] < sunX)
            ++right;
        // The sun must have a grid line on both sides; otherwise there is nothing to interpolate
        // between.
        ASSERT_GT(right, 0u);
        ASSERT_LT(right, lines.size());
        // Inverts the pinhole projection from a point column to a heading and rounds it to the
        // nearest 10. For example, a column f right of the centre gives atan(1) = 45 degrees past
        // the camera heading.
        auto headingOf = [&](double x) {
            const double h = camera.heading + std::atan((x - origin.x() - view->width() / 2.0) / f) * kDegreesPerRadian;
            return std::round(h / 10) * 10;
        };
        const double leftHeading = headingOf(lines[right - 1]);
        // Neighbouring lines must be exactly 10 degrees apart; a skipped or doubled line would
        // break the interpolation below.
        ASSERT_DOUBLE_EQ(headingOf(lines[right]), leftHeading + 10);
        // Linear interpolation between the two lines. For example, a sun 30% of the way from the
        // 210 line to the 220 line reads as 213.
        const double gridAzimuth = leftHeading + 10 * (sunX - lines[right - 1]) / (lines[right] - lines[right - 1]);
        // remainder wraps the difference into the range -180 to 180, so readings of 359 and 1
        // differ by 2, not 358.
        EXPECT_NEAR(std::remainder(gridAzimuth - azimuth, 360.0), 0.0, 1.0);
    }
}

// Turns on every path and date display, then saves pictures of the screen. It grabs the sun view,
// the moon view, a small window, and the no-panorama screen for a place far from the only photo.
TEST_F(PanoramaFrame, GrabsOfTheScreenWithTheDayAndSeasonPaths) {
    TRSettingsManager& settings = TRSettingsManager::sharedInstance();
    settings.setSvShouldShowHorizon(true);
    settings.setSvShouldShowEquinoxPath(true);
    settings.setSvShouldShowSummerSolsticePath(true);
    settings.setSvShouldShowWinterSolsticePath(true);
    settings.setSvShouldShowEquinoxSolsticeDates(true);
    PanoramaCamera camera;
    camera.heading = 190;
    camera.pitch = 24;
    camera.fieldOfView = 100;
    screen->panoramaView()->setCamera(camera);
    UiHarness::settle();
    const QString dir = UiHarness::grabDirectory();
    EXPECT_TRUE(UiHarness::grab(window.get(), dir + QStringLiteral("/panorama-screen.png")));

    // Switched to the moon for one grab, then back, so the later grabs show the sun again.
    screen->performSunMoonSwitch();
    UiHarness::settle();
    EXPECT_TRUE(UiHarness::grab(window.get(), dir + QStringLiteral("/panorama-screen-moon.png")));
    screen->performSunMoonSwitch();

    // A shorter, narrower window for the small-screen picture.
    window->resize(320, 568);
    UiHarness::settle();
    EXPECT_TRUE(UiHarness::grab(window.get(), dir + QStringLiteral("/panorama-screen-small.png")));

    // No panorama near: the screen says why in its own space.
    services.manager.setSelectedLocation(PlaceServices::place(10, 10, "Africa/Lagos"));
    settleLookups();
    UiHarness::settle();
    EXPECT_TRUE(screen->errorView()->isVisible());
    // Back to full phone size before grabbing the error screen.
    window->resize(390, 844);
    UiHarness::settle();
    EXPECT_TRUE(UiHarness::grab(window.get(), dir + QStringLiteral("/panorama-screen-none.png")));
}

} // namespace
} // namespace tarvo
