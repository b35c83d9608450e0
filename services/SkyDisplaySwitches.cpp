/*
 * Maps each sky screen to a static table of five switches, each row holding its preference key and
 * the settings reader and writer as member pointers. A bound object copies the five values in at
 * construction and subscribes to each key in the standard store. Every store report rereads the
 * value through the reader and passes it to take, which stores it and tells listeners only when it
 * changed. On a bound object, setShows only writes through the setter and relies on the store's
 * report to bring the value back.
 */
#include "services/SkyDisplaySwitches.h"

#include "services/TRSettingsManager.h"

namespace tarvo {

// A switch of a screen: its preference key and the service's reader and writer of it.
struct SkyDisplaySwitches::Binding {
    DisplaySwitch which;
    const char* key;
    bool (TRSettingsManager::*read)() const;
    void (TRSettingsManager::*write)(bool);
};

namespace {

// Each screen's table holds this many rows, and both the constructor and bindingOf walk that many.
constexpr std::size_t kScreenSwitchCount = 5;
using M = TRSettingsManager;
using D = DisplaySwitch;
using Bindings = SkyDisplaySwitches::Binding[kScreenSwitchCount];

const Bindings kCamera = {
    {D::Horizon, TRARShowHorizonPreferenceString, &M::arShouldShowHorizon, &M::setArShouldShowHorizon},
    {D::EquinoxPath, TRARShowEquinoxPreferenceString, &M::arShouldShowEquinoxPath, &M::setArShouldShowEquinoxPath},
    {D::SummerSolsticePath, TRARShowSummerSolsticePreferenceString, &M::arShouldShowSummerSolsticePath,
     &M::setArShouldShowSummerSolsticePath},
    {D::WinterSolsticePath, TRARShowWinterSolsticePreferenceString, &M::arShouldShowWinterSolsticePath,
     &M::setArShouldShowWinterSolsticePath},
    {D::EquinoxSolsticeDates, TRARShowEquinoxSolsticeDatesPreferenceString, &M::arShouldShowEquinoxSolsticeDates,
     &M::setArShouldShowEquinoxSolsticeDates},
};

const Bindings kPanorama = {
    {D::Horizon, TRSVShowHorizonPreferenceString, &M::svShouldShowHorizon, &M::setSvShouldShowHorizon},
    {D::EquinoxPath, TRSVShowEquinoxPreferenceString, &M::svShouldShowEquinoxPath, &M::setSvShouldShowEquinoxPath},
    {D::SummerSolsticePath, TRSVShowSummerSolsticePreferenceString, &M::svShouldShowSummerSolsticePath,
     &M::setSvShouldShowSummerSolsticePath},
    {D::WinterSolsticePath, TRSVShowWinterSolsticePreferenceString, &M::svShouldShowWinterSolsticePath,
     &M::setSvShouldShowWinterSolsticePath},
    {D::EquinoxSolsticeDates, TRSVShowEquinoxSolsticeDatesPreferenceString, &M::svShouldShowEquinoxSolsticeDates,
     &M::setSvShouldShowEquinoxSolsticeDates},
};

const Bindings kMap = {
    {D::EquinoxPath, TRMapShowEquinoxPreferenceString, &M::mapShouldShowEquinoxPath, &M::setMapShouldShowEquinoxPath},
    {D::SummerSolsticePath, TRMapShowSummerSolsticePreferenceString, &M::mapShouldShowSummerSolsticePath,
     &M::setMapShouldShowSummerSolsticePath},
    {D::WinterSolsticePath, TRMapShowWinterSolsticePreferenceString, &M::mapShouldShowWinterSolsticePath,
     &M::setMapShouldShowWinterSolsticePath},
    {D::CompassRing, TRMapShowCompassRingPreferenceString, &M::mapShouldShowCompassRing,
     &M::setMapShouldShowCompassRing},
    {D::Legend, TRMapShowLegendPreferenceString, &M::mapShouldShowLegend, &M::setMapShouldShowLegend},
};

const SkyDisplaySwitches::Binding* bindingsOf(SkyDisplaySwitches::Screen screen) {
    switch (screen) {
    case SkyDisplaySwitches::Screen::Camera:
        return kCamera;
    case SkyDisplaySwitches::Screen::Panorama:
        return kPanorama;
    case SkyDisplaySwitches::Screen::Map:
        return kMap;
    }
    // Reached only for a Screen value outside the three named ones; the camera's table stands in
    // for it.
    return kCamera;
}

} // namespace

SkyDisplaySwitches::SkyDisplaySwitches() = default;

SkyDisplaySwitches::SkyDisplaySwitches(Screen screen, TRSettingsManager& settings)
    : settings_(&settings), bindings_(bindingsOf(screen)) {
    PreferenceStore& store = settings.standardStore();
    for (std::size_t i = 0; i < kScreenSwitchCount; ++i) {
        const Binding& b = bindings_[i];
        // values_ is indexed by the enum's value, so the camera's Horizon lands at 0 and the map's
        // CompassRing and Legend at 5 and 6.
        values_[static_cast<std::size_t>(b.which)] = (settings.*b.read)();
        storeObservations_.push_back(
            store.observeKey(b.key, [this, &b](const std::string&) { take(b.which, (settings_->*b.read)()); }));
    }
}

SkyDisplaySwitches::~SkyDisplaySwitches() = default;

const SkyDisplaySwitches::Binding* SkyDisplaySwitches::bindingOf(DisplaySwitch which) const {
    // An unbound object has no table, so it finds no binding.
    for (std::size_t i = 0; bindings_ && i < kScreenSwitchCount; ++i) {
        if (bindings_[i].which == which)
            return &bindings_[i];
    }
    return nullptr;
}

// A switch the screen lacks has no row, so nothing is written and its value keeps its initial
// false.
void SkyDisplaySwitches::setShows(DisplaySwitch which, bool on) {
    // In memory there is no store report to wait for, so the value is taken at once and listeners
    // hear of it.
    if (!settings_) {
        take(which, on);
        return;
    }
    // The store's report of the write brings the value back here.
    if (const Binding* b = bindingOf(which))
        (settings_->*b->write)(on);
}

void SkyDisplaySwitches::take(DisplaySwitch which, bool on) {
    bool& value = values_[static_cast<std::size_t>(which)];
    // Equal values return early, so a write that stores the same value reaches no listener even
    // though the setter still posts its notice.
    if (value == on)
        return;
    value = on;
    listeners_.notify(which);
}

// The listener stays registered until the returned token ends.
ObservationToken SkyDisplaySwitches::observe(Listener listener) { return listeners_.add(std::move(listener)); }

} // namespace tarvo
