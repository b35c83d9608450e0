// The year calendar in London, 2024 (366 days):
// - a whole display year: the rise, transit and set of every day, and for the moon also every
//   day's phase picture, as the screen computes it when the place, the body or the year changes;
// - one scroll frame of the moon calendar on screen: the table moves by a few points (rows coming
//   into view are filled from the kept year) and the screen is painted at device pixel ratio 2.
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "events/CalendarYear.h"
#include "events/CalendarViewController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiHarness.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "shell/LocationScreenServices.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace tarvo {
namespace {

const Location kLondon(Coordinate2D{51.5072, -0.1276}, 11.0, 5.0, 5.0, Instant());

void withLondon() { TimeZone::setDefaultZone(*TimeZone::named("Europe/London")); }

void BM_CalendarYearSun(benchmark::State& state) {
    withLondon();
    const SunObject sun;
    const Calendar calendar;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalendarYear::compute(sun, 2024, kLondon, calendar, false));
}

void BM_CalendarYearMoon(benchmark::State& state) {
    withLondon();
    const MoonObject moon;
    const Calendar calendar;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalendarYear::compute(moon, 2024, kLondon, calendar, true));
}

void BM_CalendarYearSunAndMoon(benchmark::State& state) {
    withLondon();
    const SunObject sun;
    const MoonObject moon;
    const Calendar calendar;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalendarYear::compute(sun, 2024, kLondon, calendar, false));
        benchmark::DoNotOptimize(CalendarYear::compute(moon, 2024, kLondon, calendar, true));
    }
}

void BM_CalendarScrollFrame(benchmark::State& state) {
    withLondon();
    auto placemark = std::make_shared<Placemark>();
    placemark->location = kLondon;
    placemark->locality = "London";
    placemark->timeZone = TimeZone::named("Europe/London");
    LocationScreenServices::locationManager().setSelectedLocation(TRLocation::initWithPlacemark(placemark));
    auto* calendar = new CalendarViewController;
    auto window = UiHarness::showInWindow(calendar);
    calendar->toggleSunMoon();
    SectionedTableView* table = calendar->calendarTableView();
    const double dpr = 2;
    QImage image(static_cast<int>(window->width() * dpr), static_cast<int>(window->height() * dpr),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    int offset = 0;
    for (auto _ : state) {
        offset = offset > table->contentHeight() - 2000 ? 0 : offset + 23; // a brisk wheel scroll
        table->setContentOffset(offset);
        QPainter painter(&image);
        window->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_CalendarYearSun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarYearMoon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarYearSunAndMoon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvo
