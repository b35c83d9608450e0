#pragma once
// The location screens' test bench: services over a private folder (the shared instances are left
// alone), a fake device, address lookups answered by the test (or by the gazetteer), usage events
// and alerts kept in memory, and a phone window with a plain root screen to present from.
#include "platform/assets/SceneIdentifiers.h"
#include "platform/core/TimeZone.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/LocationProvider.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "services/TRAnalytics.h"
#include "services/TRGeocoding.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRLocationPersistenceManager.h"
#include "services/TRSettingsManager.h"
#include "shell/LocationScreenServices.h"
#include "tests/services/ServicesTestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvo::locationtest {

// Address lookups of places, held until the test answers them, oldest first.
class HeldGeocoding {
public:
    std::size_t pending() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < geocoding_.count(); ++i)
            n += !geocoding_.request(i).answered;
        return n;
    }
    // Answers the oldest request with `placemark` (none: a failure).
    void answerNext(std::shared_ptr<Placemark> placemark) {
        std::size_t i = 0;
        while (i < geocoding_.count() && geocoding_.request(i).answered)
            ++i;
        ASSERT_LT(i, geocoding_.count()) << "no request waits for an answer";
        if (placemark)
            geocoding_.succeed(i, std::move(placemark));
        else
            geocoding_.fail(i);
    }

private:
    testing::FakeGeocoding geocoding_;
};

// A placemark with a town (also its name), an optional zone and address lines.
inline std::shared_ptr<Placemark> placemark(double latitude, double longitude, std::optional<std::string> locality,
                                            std::optional<std::string> zone = std::nullopt,
                                            std::vector<std::string> lines = {}) {
    auto p = testing::makePlacemark(latitude, longitude, locality, std::move(zone));
    p->name = std::move(locality);
    p->formattedAddressLines = std::move(lines);
    return p;
}

// Runs the event loop until `done` holds or `ms` milliseconds have passed.
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000) { return UiHarness::waitUntil(done, ms); }

// The services of one run of the program over a data folder.
struct Services {
    explicit Services(const std::filesystem::path& folder)
        : standard(folder / "preferences.plist"), group(folder / "group.preferences.plist"), settings(standard, group),
          device(std::make_shared<FakeLocationDevice>()), manager(device, &settings), store(folder / "SavedLocations") {
        device->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
        LocationScreenServices::install(&manager, &store, &settings);
    }
    ~Services() { LocationScreenServices::reset(); }

    PreferenceStore standard;
    PreferenceStore group;
    TRSettingsManager settings;
    std::shared_ptr<FakeLocationDevice> device;
    TRLocationManager manager;
    TRLocationPersistenceManager store;
};

class LocationScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        services = std::make_unique<Services>(folder());
        TRAnalytics::setHandler(
            [this](const std::string& name, const TRAnalytics::Attributes&) { events.push_back(name); });
        alerts = std::make_shared<RecordingAlertPresenter>();
        AlertPresenter::setShared(alerts);
        window = UiHarness::showInWindow(new ViewController);
        QApplication::setActiveWindow(window.get());
    }

    void TearDown() override {
        if (Walkthrough::isRunning())
            Walkthrough::finish();
        window.reset();
        UiHarness::settle();
        services.reset();
        TRAnalytics::setHandler({});
        AlertPresenter::setShared(nullptr);
        TimeZone::setDefaultZone(TimeZone::gmt());
    }

    std::filesystem::path folder() const { return std::filesystem::path(folder_.path().toStdString()); }
    ViewController* root() const { return window->rootViewController(); }
    TRLocationManager& manager() { return services->manager; }
    TRLocationPersistenceManager& store() { return services->store; }

    // The services as after a restart of the program: fresh objects over the same folder.
    void restartServices() {
        services.reset();
        services = std::make_unique<Services>(folder());
    }

    // The alert shown by a screen (presented over it), or nullptr.
    static AlertController* alertOver(ViewController* screen) {
        return screen ? qobject_cast<AlertController*>(screen->presentedViewController()) : nullptr;
    }
    static std::string messageOf(AlertController* alert) {
        return alert ? alert->alert().message.value_or("") : std::string("<no alert>");
    }

    // Saved place files in the folder.
    std::size_t savedFileCount() const {
        std::size_t n = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder() / "SavedLocations", ec), end; !ec && it != end; ++it)
            n += it->path().extension() == ".loc";
        return n;
    }

    bool logged(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    QTemporaryDir folder_;
    std::unique_ptr<Services> services;
    std::vector<std::string> events;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::unique_ptr<PhoneWindow> window;
};

} // namespace tarvo::locationtest
