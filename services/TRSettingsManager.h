#pragma once
// The preference service: display switches of the camera, panorama and map views with one change
// notice each, the unit and time-format preferences with their notices, the panorama screen's
// silenced message, the registered defaults, and the device's last known place for the widget.
#include "platform/system/NotificationCenter.h"
#include "platform/system/PreferenceStore.h"

#include <memory>
#include <string>

namespace tarvo {

class TRLocation;

enum TRUnitType : long { TRUnitTypeImperial = 0, TRUnitTypeMetric = 1 };
enum TRTimeFormat : long { TRTimeFormat12Hour = 0, TRTimeFormat24Hour = 1 };

// Keys of the standard store.
inline constexpr const char* TRUnitsPreferenceKey = "units_preference";
inline constexpr const char* TRTimeFormatPreferenceKey = "time_format_preference";
inline constexpr const char* TRSVHideLocationPopupPreferenceKey = "sv_hide_location_popup_preference";
inline constexpr const char* TRResetSilencedMessagesPreferenceKey = "reset_silenced_messages";
// Key of the shared group store.
inline constexpr const char* TRLastKnownLocationPreferenceString = "TRLastKnownLocationPreferenceString";

inline constexpr const char* TRARShowHorizonPreferenceString = "TRARShowHorizonPreferenceString";
inline constexpr const char* TRARShowEquinoxPreferenceString = "TRARShowEquinoxPreferenceString";
inline constexpr const char* TRARShowSummerSolsticePreferenceString = "TRARShowSummerSolsticePreferenceString";
inline constexpr const char* TRARShowWinterSolsticePreferenceString = "TRARShowWinterSolsticePreferenceString";
inline constexpr const char* TRARShowEquinoxSolsticeDatesPreferenceString =
    "TRARShowEquinoxSolsticeDatesPreferenceString";
inline constexpr const char* TRSVShowHorizonPreferenceString = "TRSVShowHorizonPreferenceString";
inline constexpr const char* TRSVShowEquinoxPreferenceString = "TRSVShowEquinoxPreferenceString";
inline constexpr const char* TRSVShowSummerSolsticePreferenceString = "TRSVShowSummerSolsticePreferenceString";
inline constexpr const char* TRSVShowWinterSolsticePreferenceString = "TRSVShowWinterSolsticePreferenceString";
inline constexpr const char* TRSVShowEquinoxSolsticeDatesPreferenceString =
    "TRSVShowEquinoxSolsticeDatesPreferenceString";
inline constexpr const char* TRMapShowEquinoxPreferenceString = "TRMapShowEquinoxPreferenceString";
inline constexpr const char* TRMapShowSummerSolsticePreferenceString = "TRMapShowSummerSolsticePreferenceString";
inline constexpr const char* TRMapShowWinterSolsticePreferenceString = "TRMapShowWinterSolsticePreferenceString";
inline constexpr const char* TRMapShowCompassRingPreferenceString = "TRMapShowCompassRingPreferenceString";
inline constexpr const char* TRMapShowLegendPreferenceString = "TRMapShowLegendPreferenceString";

// Notices (no object, no user info).
inline constexpr const char* TRTimeFormatPreferenceChangedNotification = "TRTimeFormatPreferenceChangedNotification";
inline constexpr const char* TRUnitTypePreferenceChangedNotification = "TRUnitTypePreferenceChangedNotification";
inline constexpr const char* TRARShowHorizonPreferenceChangedNotification =
    "TRARShowHorizonPreferenceChangedNotification";
inline constexpr const char* TRARShowEquinoxPreferenceChangedNotification =
    "TRARShowEquinoxPreferenceChangedNotification";
inline constexpr const char* TRARShowSummerSolsticePreferenceChangedNotification =
    "TRARShowSummerSolsticePreferenceChangedNotification";
inline constexpr const char* TRARShowWinterSolsticePreferenceChangedNotification =
    "TRARShowWinterSolsticePreferenceChangedNotification";
inline constexpr const char* TRARShowEquinoxSolsticeDatesPreferenceChangedNotification =
    "TRARShowEquinoxSolsticeDatesPreferenceChangedNotification";
inline constexpr const char* TRSVShowHorizonPreferenceChangedNotification =
    "TRSVShowHorizonPreferenceChangedNotification";
inline constexpr const char* TRSVShowEquinoxPreferenceChangedNotification =
    "TRSVShowEquinoxPreferenceChangedNotification";
inline constexpr const char* TRSVShowSummerSolsticePreferenceChangedNotification =
    "TRSVShowSummerSolsticePreferenceChangedNotification";
inline constexpr const char* TRSVShowWinterSolsticePreferenceChangedNotification =
    "TRSVShowWinterSolsticePreferenceChangedNotification";
inline constexpr const char* TRSVShowEquinoxSolsticeDatesPreferenceChangedNotification =
    "TRSVShowEquinoxSolsticeDatesPreferenceChangedNotification";
inline constexpr const char* TRMapShowEquinoxPreferenceChangedNotification =
    "TRMapShowEquinoxPreferenceChangedNotification";
inline constexpr const char* TRMapShowSummerSolsticePreferenceChangedNotification =
    "TRMapShowSummerSolsticePreferenceChangedNotification";
inline constexpr const char* TRMapShowWinterSolsticePreferenceChangedNotification =
    "TRMapShowWinterSolsticePreferenceChangedNotification";
inline constexpr const char* TRMapShowCompassRingPreferenceChangedNotification =
    "TRMapShowCompassRingPreferenceChangedNotification";
inline constexpr const char* TRMapShowLegendPreferenceChangedNotification =
    "TRMapShowLegendPreferenceChangedNotification";

class TRSettingsManager {
public:
    // The shared instance, on the standard and shared group stores and the default centre.
    static TRSettingsManager& sharedInstance();

    // A service on the given stores (tests); observes the unit and time-format keys of `standard`
    // for as long as it lives.
    TRSettingsManager(PreferenceStore& standard, PreferenceStore& sharedGroup,
                      NotificationCenter& center = NotificationCenter::defaultCenter());
    ~TRSettingsManager();
    TRSettingsManager(const TRSettingsManager&) = delete;
    TRSettingsManager& operator=(const TRSettingsManager&) = delete;

    // TRUnitType / TRTimeFormat as stored (a number or numeric text; missing or not a number -> 0).
    long preferredUnitType() const;
    long preferredTimeFormat() const;
    bool usesMetricUnits() const { return preferredUnitType() != 0; }
    bool uses24HourTime() const { return preferredTimeFormat() == TRTimeFormat24Hour; }

    // Display switches. Each setter stores the value, then posts its notice (also when unchanged).
    void setArShouldShowHorizon(bool show);
    bool arShouldShowHorizon() const;
    void setArShouldShowEquinoxPath(bool show);
    bool arShouldShowEquinoxPath() const;
    void setArShouldShowSummerSolsticePath(bool show);
    bool arShouldShowSummerSolsticePath() const;
    void setArShouldShowWinterSolsticePath(bool show);
    bool arShouldShowWinterSolsticePath() const;
    void setArShouldShowEquinoxSolsticeDates(bool show);
    bool arShouldShowEquinoxSolsticeDates() const;
    bool svShouldShowHorizon() const;
    void setSvShouldShowHorizon(bool show);
    void setSvShouldShowEquinoxPath(bool show);
    bool svShouldShowEquinoxPath() const;
    void setSvShouldShowSummerSolsticePath(bool show);
    bool svShouldShowSummerSolsticePath() const;
    void setSvShouldShowWinterSolsticePath(bool show);
    bool svShouldShowWinterSolsticePath() const;
    void setSvShouldShowEquinoxSolsticeDates(bool show);
    bool svShouldShowEquinoxSolsticeDates() const;
    void setMapShouldShowEquinoxPath(bool show);
    bool mapShouldShowEquinoxPath() const;
    void setMapShouldShowSummerSolsticePath(bool show);
    bool mapShouldShowSummerSolsticePath() const;
    void setMapShouldShowWinterSolsticePath(bool show);
    bool mapShouldShowWinterSolsticePath() const;
    void setMapShouldShowCompassRing(bool show);
    bool mapShouldShowCompassRing() const;
    void setMapShouldShowLegend(bool show);
    bool mapShouldShowLegend() const;

    // Writes the place into the shared group store as a secure keyed archive (for the widget).
    // Returns false (and keeps the stored value) when the place cannot be archived.
    bool setLastKnownUserLocation(const std::shared_ptr<TRLocation>& location);

    PreferenceStore& standardStore() const { return standard_; }
    PreferenceStore& sharedGroupStore() const { return group_; }

    // The panorama screen's silenced location popup.
    static bool shouldHideSVLocationPopup();
    static void setShouldHideSVLocationPopup(bool hide);
    // When "reset_silenced_messages" is set: clears it and un-silences the panorama popup.
    static void resetSilencedMessagesIfNeeded();
    static bool shouldHideSVLocationPopup(const PreferenceStore& store);
    static void setShouldHideSVLocationPopup(PreferenceStore& store, bool hide);
    static void resetSilencedMessagesIfNeeded(PreferenceStore& store);

    // The launch defaults: units and time format from the locale, every display switch on, the map
    // legend by window shape. Registered defaults never overwrite stored values. An empty locale
    // means the process default locale.
    static void registerSaneDefaults(double windowWidth, double windowHeight);
    static void registerSaneDefaults(PreferenceStore& store, double windowWidth, double windowHeight,
                                     const std::string& locale = {});
    // The locale measures in metric units (every measurement system but the US one).
    static bool defaultIsMetric(const std::string& locale = {});
    // The locale's short time carries no AM or PM symbol.
    static bool defaultIs24HourTime(const std::string& locale = {});
    // The legend is shown by default on tall windows: height - width - 248 >= 96.
    static bool defaultShowsMapLegend(double windowWidth, double windowHeight);

private:
    void setSwitch(const char* key, const char* notice, bool value);
    bool readSwitch(const char* key) const;

    PreferenceStore& standard_;
    PreferenceStore& group_;
    NotificationCenter& center_;
    ObservationToken timeFormatObservation_;
    ObservationToken unitsObservation_;
};

} // namespace tarvo
