#pragma once
// The services the location screens work with: the shared instances unless others are installed
// (tests install services over temporary folders, and "restart" them with fresh instances).
#include "services/SkyDisplaySwitches.h"

#include <memory>
#include <string>

namespace tarvo {

class TRLocation;
class TRLocationManager;
class TRLocationPersistenceManager;
class TRSettingsManager;
class ViewController;

class LocationScreenServices {
public:
    static TRLocationManager& locationManager();
    static TRLocationPersistenceManager& persistenceManager();
    static TRSettingsManager& settingsManager();
    // The display switches of `screen`, bound to the settings service's store.
    static std::shared_ptr<SkyDisplaySwitches> displaySwitches(SkyDisplaySwitches::Screen screen);

    // Installs services; nullptr goes back to the shared instance of that service. The installed
    // objects must outlive their use by the screens.
    static void install(TRLocationManager* locationManager, TRLocationPersistenceManager* persistenceManager,
                        TRSettingsManager* settingsManager);
    static void reset() { install(nullptr, nullptr, nullptr); }

    // Whether the store holds a file of this place (found by its coordinate).
    static bool hasSavedFile(const TRLocation& place);
    // Writes a place that is saved again (after a rename or a notes edit). A place that is not
    // saved, or whose file is gone, is not written, so a deleted place never comes back; such a
    // place is marked unsaved. Returns whether it was written.
    static bool rewriteSavedPlace(const std::shared_ptr<TRLocation>& place);

    // Toggles the side menu of the container that encloses `screen` (opens it when closed, closes it
    // when open). Returns false when the screen is in no side-menu container.
    static bool toggleSideMenu(ViewController* screen);
};

} // namespace tarvo
