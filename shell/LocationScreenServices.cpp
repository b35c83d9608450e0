#include "shell/LocationScreenServices.h"

#include "platform/ui/ViewController.h"
#include "services/TRLocationManager.h"
#include "services/TRLocationPersistenceManager.h"
#include "services/TRSettingsManager.h"

#include <QMetaObject>
#include <filesystem>

namespace tarvo {

namespace {

struct Installed {
    TRLocationManager* locationManager = nullptr;
    TRLocationPersistenceManager* persistenceManager = nullptr;
    TRSettingsManager* settingsManager = nullptr;
    LocationScreenServices::SideMenuToggleHandler toggleHandler;
};

Installed& installed() {
    static Installed services;
    return services;
}

constexpr const char* kToggleSignature = "revealToggleAnimated(bool)";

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

void LocationScreenServices::install(TRLocationManager* locationManager,
                                     TRLocationPersistenceManager* persistenceManager,
                                     TRSettingsManager* settingsManager) {
    auto& s = installed();
    s.locationManager = locationManager;
    s.persistenceManager = persistenceManager;
    s.settingsManager = settingsManager;
}

bool LocationScreenServices::hasSavedFile(const TRLocation& place) {
    std::error_code ec;
    return std::filesystem::is_regular_file(persistenceManager().urlForLocation(place), ec);
}

bool LocationScreenServices::rewriteSavedPlace(const std::shared_ptr<TRLocation>& place) {
    if (!place || !place->isSaved())
        return false;
    if (!hasSavedFile(*place)) {
        place->setIsSaved(false);
        return false;
    }
    return persistenceManager().persistLocation(place, /*overwritingExistingFile=*/true);
}

void LocationScreenServices::setSideMenuToggleHandler(SideMenuToggleHandler handler) {
    installed().toggleHandler = std::move(handler);
}

bool LocationScreenServices::toggleSideMenu(ViewController* screen) {
    if (!screen)
        return false;
    if (const auto& handler = installed().toggleHandler)
        return handler(screen);
    // Parent screens first (a presented or embedded screen may not sit inside its container's
    // widget), then plain parent widgets.
    auto tryToggle = [](QObject* candidate) {
        const QMetaObject* meta = candidate->metaObject();
        if (meta->indexOfMethod(QMetaObject::normalizedSignature(kToggleSignature).constData()) < 0)
            return false;
        return QMetaObject::invokeMethod(candidate, "revealToggleAnimated", Qt::DirectConnection, Q_ARG(bool, true));
    };
    for (ViewController* vc = screen->parentViewController(); vc; vc = vc->parentViewController())
        if (tryToggle(vc))
            return true;
    for (QWidget* w = screen->parentWidget(); w; w = w->parentWidget())
        if (tryToggle(w))
            return true;
    return false;
}

} // namespace tarvo
