#pragma once
// The display switches of one sky screen (the camera view, the panorama or the map), held once for
// the screen, its views and its settings popup. Bound to the preference service, it reads the
// screen's switches from the standard store under their keys, writes a change back through the
// service's setter (which stores it and posts the switch's notice), and follows the store's key
// reports, so a write from anywhere and a change another copy of the program left in the file (once
// the store reloads it) reach the screen alike. Listeners hear of every switch whose value changed.
#include "platform/system/NotificationCenter.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace tarvo {

class TRSettingsManager;

// What a sky screen can show or hide. The camera view and the panorama have the first five, the map
// the three paths, its compass ring and its legend.
enum class DisplaySwitch {
    Horizon,
    EquinoxPath,
    SummerSolsticePath,
    WinterSolsticePath,
    EquinoxSolsticeDates,
    CompassRing,
    Legend,
};
inline constexpr std::size_t kDisplaySwitchCount = 7;

class SkyDisplaySwitches {
public:
    enum class Screen { Camera, Panorama, Map };
    using Listener = std::function<void(DisplaySwitch which)>;

    // Switches in memory only, every one off and settable: for a view drawn without its screen.
    SkyDisplaySwitches();
    // The screen's five switches as `settings`' standard store holds them, followed from now on.
    // `settings` and its store must outlive this object.
    SkyDisplaySwitches(Screen screen, TRSettingsManager& settings);
    ~SkyDisplaySwitches();
    SkyDisplaySwitches(const SkyDisplaySwitches&) = delete;
    SkyDisplaySwitches& operator=(const SkyDisplaySwitches&) = delete;

    bool shows(DisplaySwitch which) const { return values_[static_cast<std::size_t>(which)]; }
    // Bound: stores the value under the switch's key and posts its notice (also when unchanged); a
    // switch the screen does not have stays off. In memory: keeps the value.
    void setShows(DisplaySwitch which, bool on);

    // Tells `listener` of each switch whose value changes, after it changed, until the token ends.
    [[nodiscard]] ObservationToken observe(Listener listener);

    struct Binding;

private:
    void take(DisplaySwitch which, bool on);
    const Binding* bindingOf(DisplaySwitch which) const;

    std::array<bool, kDisplaySwitchCount> values_{};
    TRSettingsManager* settings_ = nullptr;
    const Binding* bindings_ = nullptr; // the screen's five, when bound
    detail::ObserverList<Listener> listeners_;
    // Last: the store's reports end before what they write into.
    std::vector<ObservationToken> storeObservations_;
};

} // namespace tarvo
