/*
 * Backs the preference service with two preference stores and a notification centre. Each switch
 * setter writes the standard store and then posts that switch's notice, and its getter reads the
 * value back. Units and time format are only read here: their notices come from observers on the
 * standard store, set up in the constructor, so a change made through the store from anywhere is
 * announced. The launch defaults take units and time format from ICU locale data and the legend
 * from the window's shape. The last known place goes to the shared group store as a secure
 * archive.
 */
#include "services/TRSettingsManager.h"

#include "services/TRLocation.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/ulocdata.h>
#include <unicode/unistr.h>

#include <ctime>

namespace tarvo {

namespace {

// An empty name means ICU's default locale; any other name is canonicalized by ICU before use.
icu::Locale localeFor(const std::string& name) {
    return name.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(name.c_str());
}

} // namespace

TRSettingsManager& TRSettingsManager::sharedInstance() {
    // The function-local static is built on the first call and lives until exit, along with its
    // two observations.
    static TRSettingsManager instance(PreferenceStore::standard(), PreferenceStore::sharedGroup(),
                                      NotificationCenter::defaultCenter());
    return instance;
}

TRSettingsManager::TRSettingsManager(PreferenceStore& standard, PreferenceStore& sharedGroup,
                                     NotificationCenter& center)
    : standard_(standard), group_(sharedGroup), center_(center) {
    // Changes also arrive from the settings page through the store, so they are watched there.
    timeFormatObservation_ = standard_.observeKey(TRTimeFormatPreferenceKey, [this](const std::string&) {
        center_.post(TRTimeFormatPreferenceChangedNotification);
    });
    unitsObservation_ = standard_.observeKey(
        TRUnitsPreferenceKey, [this](const std::string&) { center_.post(TRUnitTypePreferenceChangedNotification); });
}

TRSettingsManager::~TRSettingsManager() = default;

long TRSettingsManager::preferredUnitType() const {
    // A missing key reads as 0, which is TRUnitTypeImperial here and TRTimeFormat12Hour below.
    return static_cast<long>(standard_.integerForKey(TRUnitsPreferenceKey));
}

long TRSettingsManager::preferredTimeFormat() const {
    return static_cast<long>(standard_.integerForKey(TRTimeFormatPreferenceKey));
}

void TRSettingsManager::setSwitch(const char* key, const char* notice, bool value) {
    // The value is stored before the notice is posted, so observers that read the switch in
    // response see the new value.
    standard_.setBool(key, value);
    center_.post(notice);
}

bool TRSettingsManager::readSwitch(const char* key) const { return standard_.boolForKey(key); }

// Each use defines the setter and getter for one key and one notice. A new switch also needs its
// header declarations, its constants and an entry in the registerSaneDefaults list.
#define TR_DISPLAY_SWITCH(getter, setter, key, notice)                                                                 \
    void TRSettingsManager::setter(bool show) { setSwitch(key, notice, show); }                                        \
    bool TRSettingsManager::getter() const { return readSwitch(key); }

TR_DISPLAY_SWITCH(arShouldShowHorizon, setArShouldShowHorizon, TRARShowHorizonPreferenceString,
                  TRARShowHorizonPreferenceChangedNotification)
TR_DISPLAY_SWITCH(arShouldShowEquinoxPath, setArShouldShowEquinoxPath, TRARShowEquinoxPreferenceString,
                  TRARShowEquinoxPreferenceChangedNotification)
TR_DISPLAY_SWITCH(arShouldShowSummerSolsticePath, setArShouldShowSummerSolsticePath,
                  TRARShowSummerSolsticePreferenceString, TRARShowSummerSolsticePreferenceChangedNotification)
TR_DISPLAY_SWITCH(arShouldShowWinterSolsticePath, setArShouldShowWinterSolsticePath,
                  TRARShowWinterSolsticePreferenceString, TRARShowWinterSolsticePreferenceChangedNotification)
TR_DISPLAY_SWITCH(arShouldShowEquinoxSolsticeDates, setArShouldShowEquinoxSolsticeDates,
                  TRARShowEquinoxSolsticeDatesPreferenceString,
                  TRARShowEquinoxSolsticeDatesPreferenceChangedNotification)
TR_DISPLAY_SWITCH(svShouldShowHorizon, setSvShouldShowHorizon, TRSVShowHorizonPreferenceString,
                  TRSVShowHorizonPreferenceChangedNotification)
TR_DISPLAY_SWITCH(svShouldShowEquinoxPath, setSvShouldShowEquinoxPath, TRSVShowEquinoxPreferenceString,
                  TRSVShowEquinoxPreferenceChangedNotification)
TR_DISPLAY_SWITCH(svShouldShowSummerSolsticePath, setSvShouldShowSummerSolsticePath,
                  TRSVShowSummerSolsticePreferenceString, TRSVShowSummerSolsticePreferenceChangedNotification)
TR_DISPLAY_SWITCH(svShouldShowWinterSolsticePath, setSvShouldShowWinterSolsticePath,
                  TRSVShowWinterSolsticePreferenceString, TRSVShowWinterSolsticePreferenceChangedNotification)
TR_DISPLAY_SWITCH(svShouldShowEquinoxSolsticeDates, setSvShouldShowEquinoxSolsticeDates,
                  TRSVShowEquinoxSolsticeDatesPreferenceString,
                  TRSVShowEquinoxSolsticeDatesPreferenceChangedNotification)
TR_DISPLAY_SWITCH(mapShouldShowEquinoxPath, setMapShouldShowEquinoxPath, TRMapShowEquinoxPreferenceString,
                  TRMapShowEquinoxPreferenceChangedNotification)
TR_DISPLAY_SWITCH(mapShouldShowSummerSolsticePath, setMapShouldShowSummerSolsticePath,
                  TRMapShowSummerSolsticePreferenceString, TRMapShowSummerSolsticePreferenceChangedNotification)
TR_DISPLAY_SWITCH(mapShouldShowWinterSolsticePath, setMapShouldShowWinterSolsticePath,
                  TRMapShowWinterSolsticePreferenceString, TRMapShowWinterSolsticePreferenceChangedNotification)
TR_DISPLAY_SWITCH(mapShouldShowCompassRing, setMapShouldShowCompassRing, TRMapShowCompassRingPreferenceString,
                  TRMapShowCompassRingPreferenceChangedNotification)
TR_DISPLAY_SWITCH(mapShouldShowLegend, setMapShouldShowLegend, TRMapShowLegendPreferenceString,
                  TRMapShowLegendPreferenceChangedNotification)

#undef TR_DISPLAY_SWITCH

bool TRSettingsManager::setLastKnownUserLocation(const std::shared_ptr<TRLocation>& location) {
    if (!location)
        return false;
    // If archiving fails, nothing is written and the previously stored value stays.
    auto data = KeyedArchiver::archivedDataWithRootObject(*location, /*requiringSecureCoding=*/true);
    if (!data)
        return false;
    // This writes to the shared group store, not the standard store the switches use.
    group_.setData(TRLastKnownLocationPreferenceString, *data);
    return true;
}

// These overloads use PreferenceStore::standard() directly rather than an instance's store, so
// they touch the standard store even when a service was built on other stores.
bool TRSettingsManager::shouldHideSVLocationPopup() { return shouldHideSVLocationPopup(PreferenceStore::standard()); }

void TRSettingsManager::setShouldHideSVLocationPopup(bool hide) {
    setShouldHideSVLocationPopup(PreferenceStore::standard(), hide);
}

void TRSettingsManager::resetSilencedMessagesIfNeeded() { resetSilencedMessagesIfNeeded(PreferenceStore::standard()); }

bool TRSettingsManager::shouldHideSVLocationPopup(const PreferenceStore& store) {
    return store.boolForKey(TRSVHideLocationPopupPreferenceKey);
}

void TRSettingsManager::setShouldHideSVLocationPopup(PreferenceStore& store, bool hide) {
    store.setBool(TRSVHideLocationPopupPreferenceKey, hide);
}

void TRSettingsManager::resetSilencedMessagesIfNeeded(PreferenceStore& store) {
    if (!store.boolForKey(TRResetSilencedMessagesPreferenceKey))
        return;
    // The flag is cleared first, which makes the reset one-shot: later calls return early until
    // the flag is set again.
    store.setBool(TRResetSilencedMessagesPreferenceKey, false);
    setShouldHideSVLocationPopup(store, false);
}

void TRSettingsManager::registerSaneDefaults(double windowWidth, double windowHeight) {
    registerSaneDefaults(PreferenceStore::standard(), windowWidth, windowHeight);
}

void TRSettingsManager::registerSaneDefaults(PreferenceStore& store, double windowWidth, double windowHeight,
                                             const std::string& locale) {
    PropertyDictionary defaults;
    // Metric is stored as 1 and imperial as 0, matching TRUnitType; 24-hour time is 1, matching
    // TRTimeFormat.
    defaults[TRUnitsPreferenceKey] = PropertyValue(defaultIsMetric(locale) ? 1 : 0);
    defaults[TRTimeFormatPreferenceKey] = PropertyValue(defaultIs24HourTime(locale) ? 1 : 0);
    for (const char* key :
         {TRARShowEquinoxPreferenceString, TRARShowSummerSolsticePreferenceString,
          TRARShowWinterSolsticePreferenceString, TRARShowEquinoxSolsticeDatesPreferenceString,
          TRARShowHorizonPreferenceString, TRSVShowEquinoxPreferenceString, TRSVShowSummerSolsticePreferenceString,
          TRSVShowWinterSolsticePreferenceString, TRSVShowEquinoxSolsticeDatesPreferenceString,
          TRSVShowHorizonPreferenceString, TRMapShowEquinoxPreferenceString, TRMapShowSummerSolsticePreferenceString,
          TRMapShowWinterSolsticePreferenceString, TRMapShowCompassRingPreferenceString})
        defaults[key] = PropertyValue(true);
    // The legend is left out of the loop above because its default depends on the window, not on
    // the locale.
    defaults[TRMapShowLegendPreferenceString] = PropertyValue(defaultShowsMapLegend(windowWidth, windowHeight));
    store.registerDefaults(defaults);
}

bool TRSettingsManager::defaultIsMetric(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = localeFor(locale);
    // A failed lookup counts as metric.
    const UMeasurementSystem system = ulocdata_getMeasurementSystem(loc.getName(), &status);
    if (U_FAILURE(status))
        return true;
    // Only the US system counts as non-metric; for example, UMS_UK gives true.
    return system != UMS_US;
}

bool TRSettingsManager::defaultIs24HourTime(const std::string& locale) {
    // A null or non-simple formatter fails the cast below, and the default is then 24-hour.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, localeFor(locale)));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return true;
    icu::UnicodeString text;
    // The current time is turned from seconds into ICU's milliseconds and formatted, then the
    // output is searched for the AM or PM symbol. For en_US, "3:07 PM" contains "PM", so the
    // result is false.
    simple->format(static_cast<UDate>(std::time(nullptr)) * 1000.0, text);
    int32_t count = 0;
    const icu::UnicodeString* symbols = simple->getDateFormatSymbols()->getAmPmStrings(count);
    // Only the first two symbols are checked, and empty ones are skipped so they can never count
    // as found.
    for (int32_t i = 0; i < count && i < 2; ++i)
        if (!symbols[i].isEmpty() && text.indexOf(symbols[i]) >= 0)
            return false;
    return true;
}

bool TRSettingsManager::defaultShowsMapLegend(double windowWidth, double windowHeight) {
    // Shown when height >= width + 344. A 390 × 844 window gives 844 - 390 - 248 = 206 >= 96, so
    // the legend is shown; 800 × 600 gives -448, so it is hidden.
    return windowHeight - windowWidth - 248.0 >= 96.0;
}

} // namespace tarvo
