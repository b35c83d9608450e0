#pragma once
// The panorama tests' bench: a folder of generated 360-degree photos, the panorama service over it
// with its own index file, and location services over a private folder with a fake device and
// address lookups answered by the test.
#include "platform/core/Angles.h"
#include "platform/panorama/PanoramaCamera.h"
#include "platform/panorama/PanoramaGenerator.h"
#include "platform/panorama/PanoramaService.h"
#include "platform/panorama/PanoramaView.h"
#include "platform/system/LocationProvider.h"
#include "platform/system/PreferenceStore.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRLocationPersistenceManager.h"
#include "services/TRSettingsManager.h"
#include "shell/LocationScreenServices.h"
#include "platform/ui/UiHarness.h"
#include "tests/services/ServicesTestSupport.h"

#include <QCoreApplication>
#include <cmath>
#include <functional>

namespace tarvo::panoramatest {

// The place `metres` away from (lat, lon) toward `bearing` degrees.
inline std::pair<double, double> offset(double lat, double lon, double bearing, double metres) {
    constexpr double R = 6371008.8;
    const double d = metres / R, b = bearing * kRadiansPerDegree, p1 = lat * kRadiansPerDegree,
                 l1 = lon * kRadiansPerDegree;
    const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
    const double l2 =
        l1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
    return {p2 * kDegreesPerRadian, l2 * kDegreesPerRadian};
}

// Runs the event loop until `done` holds (false after `ms` milliseconds).
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    return UiHarness::waitUntil(
        [&] {
            if (done())
                return true;
            PanoramaView::waitForPendingWork();
            return done();
        },
        ms);
}

// Lets every pending look-up finish and its answer arrive.
inline void settleLookups() {
    for (int i = 0; i < 6; ++i) {
        PanoramaView::waitForPendingWork();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

struct PanoramaFolder {
    testing::TempDir dir;
    PreferenceStore preferences{dir.path() / "preferences.plist"};
    PanoramaService service{&preferences, dir.path() / "cache" / "panoramas.sqlite"};

    PanoramaFolder() {
        service.setWritesSampleSet(false);
        service.setFolder(folder());
        PanoramaService::setShared(&service);
    }
    ~PanoramaFolder() {
        settleLookups();
        PanoramaService::setShared(nullptr);
    }
    std::filesystem::path folder() const { return dir.path() / "Panoramas"; }

    // A generated photo in the folder (small, so tests stay quick), with the compass grid.
    std::filesystem::path photo(const std::string& name, double lat, double lon, double heading = 0, int seed = 1,
                                QSize size = QSize(512, 256)) {
        const auto file = folder() / name;
        std::string error;
        EXPECT_TRUE(writeGeneratedPanorama(file, lat, lon, heading, seed, size, &error, true)) << error;
        return file;
    }
};

// Location services over a private folder, installed for the location screens; the preference
// service is the process's own (a folder of this test run).
struct PlaceServices {
    testing::TempDir dir;
    testing::FakeGeocoding geocoding;
    std::shared_ptr<FakeLocationDevice> device = std::make_shared<FakeLocationDevice>();
    TRLocationManager manager{device, &TRSettingsManager::sharedInstance()};
    TRLocationPersistenceManager store{dir.path() / "SavedLocations"};

    PlaceServices() {
        device->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
        LocationScreenServices::install(&manager, &store, nullptr);
    }
    ~PlaceServices() { LocationScreenServices::reset(); }

    // A place with an address in `zone` (no lookup).
    static std::shared_ptr<TRLocation> place(double lat, double lon, const char* zone = "Europe/London") {
        return TRLocation::initWithPlacemark(
            testing::makePlacemark(lat, lon, std::string("Testville"), std::string(zone)));
    }
};

} // namespace tarvo::panoramatest
