#pragma once
// The camera screen's test bench: the screen shown in a phone window on a hand-driven clock, a
// simulated device and a simulated camera, a fixed "now" (London, 2024-06-21 12:00), the tutorial
// done and the version current (so nothing pops up unless a test asks), usage events kept in memory.
#include "CameraTestSupport.h"
#include "camera/ARViewController.h"
#include "platform/core/TimeZone.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/Animation.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "services/TRAnalytics.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"
#include "shell/CustomWalkthroughView.h"

#include <QCoreApplication>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvo::test {

struct LoggedEvent {
    std::string name;
    TRAnalytics::Attributes attributes;
};

inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) { return UiHarness::waitUntil(done, ms); }

// Trafalgar Square, with its address found.
inline std::shared_ptr<TRLocation> london() {
    auto placemark = std::make_shared<Placemark>(Location(51.5080, -0.1281));
    placemark->name = "Trafalgar Square";
    placemark->thoroughfare = "Trafalgar Square";
    placemark->locality = "London";
    placemark->administrativeArea = "England";
    placemark->country = "United Kingdom";
    placemark->ISOcountryCode = "GB";
    placemark->timeZone = TimeZone::named("Europe/London");
    placemark->formattedAddressLines = {"Trafalgar Square", "London", "WC2N 5DN", "United Kingdom"};
    return TRLocation::initWithPlacemark(placemark);
}

struct ScreenBench {
    std::shared_ptr<ManualFrameClock> clock = std::make_shared<ManualFrameClock>();
    std::shared_ptr<SimulatedDevice> device = std::make_shared<SimulatedDevice>([c = clock] { return c->now(); });
    std::vector<LoggedEvent> events;
    std::unique_ptr<PhoneWindow> window;
    ARViewController* screen = nullptr;
    Instant now = at("Europe/London", 2024, 6, 21, 12, 0);

    // `show` false: the screen is made but the caller shows it (in a container it owns).
    explicit ScreenBench(bool tutorialDone = true, std::shared_ptr<TRLocation> place = london(), bool show = true) {
        Animation::setDurationScale(0);
        FrameClock::setDefaultClock(clock);
        DeviceMotionSource::setDefaultFactory(
            [d = device] { return std::make_shared<SimulatedDeviceMotionSource>(d); });
        TRAnalytics::setHandler([this](const std::string& name, const TRAnalytics::Attributes& attributes) {
            events.push_back({name, attributes});
        });
        CustomWalkthroughView::setAllWalkthroughFlags(tutorialDone);
        PreferenceStore::standard().setString(ARViewController::kLastInstalledVersionKey,
                                              ARViewController::currentShortVersion().toStdString());
        TRLocationManager::sharedInstance().setSelectedLocation(place);
        ARViewController::setCurrentTimeSource([this] { return now; });
        screen = new ARViewController();
        if (show) {
            window = UiHarness::showInWindow(screen);
            UiHarness::settle();
        }
    }
    ~ScreenBench() {
        if (Walkthrough::isRunning())
            Walkthrough::finish();
        window.reset();
        UiHarness::settle();
        ARViewController::setCurrentTimeSource({});
        TRAnalytics::setHandler({});
        FrameClock::setDefaultClock(nullptr);
        DeviceMotionSource::setDefaultFactory({});
        TRLocationManager::sharedInstance().setSelectedLocation(placeIn("UTC", 0, 1));
        TimeZone::setDefaultZone(*TimeZone::named("UTC"));
    }

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events)
            n += e.name == name;
        return n;
    }
    const LoggedEvent* last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
    ARView& view() const { return *screen->arView(); }

    // Lets the display show `frames` frames, each painted.
    void showFrames(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->step(1);
            UiHarness::settle();
        }
    }

    // Points the device, lets the screen follow for `frames` frames, and waits for the camera's
    // picture of that pose, shown at the next frame; whether it came.
    bool holdAt(const DevicePose& pose, int frames = 3) {
        const CameraFrame before = screen->mostRecentFrame();
        device->setPose(pose);
        showFrames(frames);
        if (!waitForCameraFrameAfter(before))
            return false;
        showFrames();
        return true;
    }

    // Waits for a camera frame newer than `before` (taken before the pose was set: a still device's
    // camera makes a frame only when a movement changes its picture, drawn for the pose of that
    // moment), then lets the preview take it.
    bool waitForCameraFrameAfter(const CameraFrame& before) {
        if (!waitUntil([&] {
                const CameraFrame now = screen->mostRecentFrame();
                return now.isValid() && now.timestamp() != before.timestamp();
            }))
            return false;
        UiHarness::settle();
        return true;
    }
};

// Every overlay element on, as a new installation has them.
inline void allOverlaysOn() {
    TRSettingsManager& settings = TRSettingsManager::sharedInstance();
    settings.setArShouldShowHorizon(true);
    settings.setArShouldShowEquinoxPath(true);
    settings.setArShouldShowSummerSolsticePath(true);
    settings.setArShouldShowWinterSolsticePath(true);
    settings.setArShouldShowEquinoxSolsticeDates(true);
}

} // namespace tarvo::test
