/*
 * Resolves each service that the location screens use. An installed override wins; when none is
 * installed, the service's shared instance is used. The overrides are held in one function-local
 * static, set all together by install. The helpers on top always go through these resolvers, so
 * tests that install fakes affect them too. They check whether a place has a saved file, write a
 * saved place again, and toggle the side menu.
 */
#include "shell/LocationScreenServices.h"

#include "platform/ui/RevealViewController.h"
#include "services/TRLocationManager.h"
#include "services/TRLocationPersistenceManager.h"
#include "services/TRSettingsManager.h"

#include <filesystem>

namespace tarvo {

namespace {

// A null pointer in any slot means that service falls back to its shared instance.
struct Installed {
    TRLocationManager* locationManager = nullptr;
    TRLocationPersistenceManager* persistenceManager = nullptr;
    TRSettingsManager* settingsManager = nullptr;
};

// A function-local static is built on first use, so it exists before any caller reads it.
Installed& installed() {
    static Installed services;
    return services;
}

} // namespace

TRLocationManager& LocationScreenServices::locationManager() {
    auto* m = installed().locationManager;
    return m ? *m : TRLocationManager::sharedInstance();
}

TRLocationPersistenceManager& LocationScreenServices::persistenceManager() {
    auto* m = installed().persistenceManager;
    return m ? *m : TRLocationPersistenceManager::sharedInstance();
}

TRSettingsManager& LocationScreenServices::settingsManager() {
    auto* m = installed().settingsManager;
    return m ? *m : TRSettingsManager::sharedInstance();
}

// Each call makes a new object, bound to whichever settings manager is resolved at that moment.
std::shared_ptr<SkyDisplaySwitches> LocationScreenServices::displaySwitches(SkyDisplaySwitches::Screen screen) {
    return std::make_shared<SkyDisplaySwitches>(screen, settingsManager());
}

void LocationScreenServices::install(TRLocationManager* locationManager,
                                     TRLocationPersistenceManager* persistenceManager,
                                     TRSettingsManager* settingsManager) {
    // All three slots are overwritten together, so installing one service clears the other two
    // back to their shared instances.
    auto& s = installed();
    s.locationManager = locationManager;
    s.persistenceManager = persistenceManager;
    s.settingsManager = settingsManager;
}

bool LocationScreenServices::hasSavedFile(const TRLocation& place) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    return std::filesystem::is_regular_file(persistenceManager().urlForLocation(place), ec);
}

bool LocationScreenServices::rewriteSavedPlace(const std::shared_ptr<TRLocation>& place) {
    if (!place || !place->isSaved())
        return false;
    // The place claims to be saved but its file is gone, so the stale flag is cleared and nothing
    // is written.
    if (!hasSavedFile(*place)) {
        place->setIsSaved(false);
        return false;
    }
    return persistenceManager().persistLocation(place, /*overwritingExistingFile=*/true);
}

bool LocationScreenServices::toggleSideMenu(ViewController* screen) {
    // A null screen skips the container lookup and gives false.
    RevealViewController* container = screen ? RevealViewController::revealViewController(screen) : nullptr;
    if (!container)
        return false;
    container->revealToggleAnimated(true);
    return true;
}

} // namespace tarvo
