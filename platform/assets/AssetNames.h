#pragma once
// Every name by which code finds a picture of the image catalogue, and (through
// SceneIdentifiers.h) every scene, cell and segue identifier. Plain character
// arrays and Qt-free, so the engine can name a phase picture without Qt.

#include "platform/assets/SceneIdentifiers.h"

namespace tarvo {

// --- Sky bodies -------------------------------------------------------------
inline constexpr char kImageSun[] = "sun_image";              // the sun's marker and picture
inline constexpr char kImageMinorSun[] = "minor_sun_image";   // half-hour dot of a sun path
inline constexpr char kImageMinorMoon[] = "minor_moon_image"; // half-hour dot of a moon path

// --- The 24 moon phase pictures, rendered from their illuminated fraction ----
inline constexpr char kImageMoonNew[] = "moon_new";
inline constexpr char kImageMoonWaxingCrescent1[] = "moon_waxing_crescent_1";
inline constexpr char kImageMoonWaxingCrescent2[] = "moon_waxing_crescent_2";
inline constexpr char kImageMoonWaxingCrescent3[] = "moon_waxing_crescent_3";
inline constexpr char kImageMoonWaxingCrescent4[] = "moon_waxing_crescent_4";
inline constexpr char kImageMoonWaxingCrescent5[] = "moon_waxing_crescent_5";
inline constexpr char kImageMoonWaxingCrescent6[] = "moon_waxing_crescent_6";
inline constexpr char kImageMoonFirstQuarter[] = "moon_first_quarter";
inline constexpr char kImageMoonWaxingGibbous1[] = "moon_waxing_gibbous_1";
inline constexpr char kImageMoonWaxingGibbous2[] = "moon_waxing_gibbous_2";
inline constexpr char kImageMoonWaxingGibbous3[] = "moon_waxing_gibbous_3";
inline constexpr char kImageMoonWaxingGibbous4[] = "moon_waxing_gibbous_4";
inline constexpr char kImageMoonWaxingGibbous5[] = "moon_waxing_gibbous_5";
inline constexpr char kImageMoonFull[] = "moon_full";
inline constexpr char kImageMoonWaningGibbous1[] = "moon_waning_gibbous_1";
inline constexpr char kImageMoonWaningGibbous2[] = "moon_waning_gibbous_2";
inline constexpr char kImageMoonWaningGibbous3[] = "moon_waning_gibbous_3";
inline constexpr char kImageMoonWaningGibbous4[] = "moon_waning_gibbous_4";
inline constexpr char kImageMoonWaningGibbous5[] = "moon_waning_gibbous_5";
inline constexpr char kImageMoonLastQuarter[] = "moon_last_quarter";
inline constexpr char kImageMoonWaningCrescent1[] = "moon_waning_crescent_1";
inline constexpr char kImageMoonWaningCrescent2[] = "moon_waning_crescent_2";
inline constexpr char kImageMoonWaningCrescent3[] = "moon_waning_crescent_3";
inline constexpr char kImageMoonWaningCrescent4[] = "moon_waning_crescent_4";

// One phase picture: its name and the lit part it shows. Each numbered picture
// stands for an equal step of its phase's range of illuminated fractions (the
// picture shows the middle of its step); numbers grow with the lit fraction, so
// the waning pictures count down as the moon wanes.
struct MoonPhaseImage {
    const char* name;
    double illuminatedFraction; // 0 (new) to 1 (full)
    bool waxing;                // lit on the right when waxing, on the left when waning
};

inline constexpr MoonPhaseImage kMoonPhaseImages[] = {
    {kImageMoonNew, 0.0, true},
    {kImageMoonWaxingCrescent1, 0.015 + 0.5 * 0.46 / 6, true},
    {kImageMoonWaxingCrescent2, 0.015 + 1.5 * 0.46 / 6, true},
    {kImageMoonWaxingCrescent3, 0.015 + 2.5 * 0.46 / 6, true},
    {kImageMoonWaxingCrescent4, 0.015 + 3.5 * 0.46 / 6, true},
    {kImageMoonWaxingCrescent5, 0.015 + 4.5 * 0.46 / 6, true},
    {kImageMoonWaxingCrescent6, 0.015 + 5.5 * 0.46 / 6, true},
    {kImageMoonFirstQuarter, 0.5, true},
    {kImageMoonWaxingGibbous1, 0.525 + 0.5 * 0.091, true},
    {kImageMoonWaxingGibbous2, 0.525 + 1.5 * 0.091, true},
    {kImageMoonWaxingGibbous3, 0.525 + 2.5 * 0.091, true},
    {kImageMoonWaxingGibbous4, 0.525 + 3.5 * 0.091, true},
    {kImageMoonWaxingGibbous5, 0.525 + 4.5 * 0.091, true},
    {kImageMoonFull, 1.0, true},
    {kImageMoonWaningGibbous5, 0.525 + 4.5 * 0.091, false},
    {kImageMoonWaningGibbous4, 0.525 + 3.5 * 0.091, false},
    {kImageMoonWaningGibbous3, 0.525 + 2.5 * 0.091, false},
    {kImageMoonWaningGibbous2, 0.525 + 1.5 * 0.091, false},
    {kImageMoonWaningGibbous1, 0.525 + 0.5 * 0.091, false},
    {kImageMoonLastQuarter, 0.5, false},
    {kImageMoonWaningCrescent4, 0.015 + 3.5 * 0.115, false},
    {kImageMoonWaningCrescent3, 0.015 + 2.5 * 0.115, false},
    {kImageMoonWaningCrescent2, 0.015 + 1.5 * 0.115, false},
    {kImageMoonWaningCrescent1, 0.015 + 0.5 * 0.115, false},
};

// --- Camera view: the arrow toward a body off screen --------------------------
inline constexpr char kImageSunArrow[] = "sun_arrow";              // 100 x 35, points right (+x)
inline constexpr char kImageSunArrowBackground[] = "sun_arrow_bg"; // 105 x 105 disc
inline constexpr char kImageMoonArrow[] = "moon_arrow";
inline constexpr char kImageMoonArrowBackground[] = "moon_arrow_bg";

// --- Sun/moon switch ----------------------------------------------------------
inline constexpr char kImageSunSelectedIcon[] = "sun_selected_icon";
inline constexpr char kImageMoonSelectedIcon[] = "moon_selected_icon";

// --- Module icons in blue (the back icon of the ephemeris pages) -------------
inline constexpr char kImageARIconBlue[] = "ar_icon_blue";
inline constexpr char kImageMapBlue[] = "map_blue";
inline constexpr char kImageStreetViewBlue[] = "street_view_blue";
inline constexpr char kImageShadowBlue[] = "shadow_blue";

// --- Map view: badges at the ends of the rise and set lines ------------------
inline constexpr char kImageSunriseGlyph[] = "sunrise_glyph";
inline constexpr char kImageSunsetGlyph[] = "sunset_glyph";

// --- Reminder bells -----------------------------------------------------------
inline constexpr char kImageAlertOnBlue[] = "alert_on_blue";
inline constexpr char kImageAlertOffBlue[] = "alert_off_blue";
inline constexpr char kImageAlertOnWhite[] = "alert_on_white";
inline constexpr char kImageAlertOffGray[] = "alert_off_gray";

// --- Disclosure chevrons and the menu button ---------------------------------
inline constexpr char kImageDisclosureChevronRight[] = "disclosure_chevron_right";
inline constexpr char kImageDisclosureChevronDown[] = "disclosure_chevron_down";
inline constexpr char kImageRevealIcon[] = "reveal-icon";

// --- Record button (named like the platform's symbols the screen asks for) ---
inline constexpr char kImageRecordCircle[] = "record.circle";          // idle
inline constexpr char kImageRecordCircleFill[] = "record.circle.fill"; // recording

// Every picture the screens' code names.
inline constexpr const char* kNamedImages[] = {
    kImageSun,
    kImageMinorSun,
    kImageMinorMoon,
    kImageMoonNew,
    kImageMoonWaxingCrescent1,
    kImageMoonWaxingCrescent2,
    kImageMoonWaxingCrescent3,
    kImageMoonWaxingCrescent4,
    kImageMoonWaxingCrescent5,
    kImageMoonWaxingCrescent6,
    kImageMoonFirstQuarter,
    kImageMoonWaxingGibbous1,
    kImageMoonWaxingGibbous2,
    kImageMoonWaxingGibbous3,
    kImageMoonWaxingGibbous4,
    kImageMoonWaxingGibbous5,
    kImageMoonFull,
    kImageMoonWaningGibbous1,
    kImageMoonWaningGibbous2,
    kImageMoonWaningGibbous3,
    kImageMoonWaningGibbous4,
    kImageMoonWaningGibbous5,
    kImageMoonLastQuarter,
    kImageMoonWaningCrescent1,
    kImageMoonWaningCrescent2,
    kImageMoonWaningCrescent3,
    kImageMoonWaningCrescent4,
    kImageSunArrow,
    kImageSunArrowBackground,
    kImageMoonArrow,
    kImageMoonArrowBackground,
    kImageSunSelectedIcon,
    kImageMoonSelectedIcon,
    kImageARIconBlue,
    kImageMapBlue,
    kImageStreetViewBlue,
    kImageShadowBlue,
    kImageSunriseGlyph,
    kImageSunsetGlyph,
    kImageAlertOnBlue,
    kImageAlertOffBlue,
    kImageAlertOnWhite,
    kImageAlertOffGray,
    kImageDisclosureChevronRight,
    kImageDisclosureChevronDown,
    kImageRevealIcon,
    kImageRecordCircle,
    kImageRecordCircleFill,
};

// --- Pictures for the scene layouts -------------------------------------------
// Line glyphs in white (on navy) and blue (selected / lit), for the menu rows,
// buttons and headers of the screens.
inline constexpr char kImageARIconWhite[] = "ar_icon_white";
inline constexpr char kImageMapWhite[] = "map_white";
inline constexpr char kImageStreetViewWhite[] = "street_view_white";
inline constexpr char kImageShadowWhite[] = "shadow_white";
inline constexpr char kImageCalendarWhite[] = "calendar_white";
inline constexpr char kImageCalendarBlue[] = "calendar_blue";
inline constexpr char kImageNotificationsWhite[] = "notifications_white";
inline constexpr char kImageNotificationsBlue[] = "notifications_blue";
inline constexpr char kImageFeedbackWhite[] = "feedback_white";
inline constexpr char kImageSettingsWhite[] = "settings_white";
inline constexpr char kImageRateWhite[] = "rate_white";
inline constexpr char kImageTutorialWhite[] = "tutorial_white";
inline constexpr char kImageLocationArrowOff[] = "location_arrow_off";         // not following the device
inline constexpr char kImageLocationArrowOn[] = "location_arrow_on";           // lit: following the device
inline constexpr char kImageChevronLeftWhite[] = "chevron_left_white";         // one day back
inline constexpr char kImageChevronRightWhite[] = "chevron_right_white";       // one day forward
inline constexpr char kImageNowWhite[] = "now_white";                          // jump to the current time
inline constexpr char kImageDetailsWhite[] = "details_white";                  // open the ephemeris page
inline constexpr char kImageOverlaySettingsWhite[] = "overlay_settings_white"; // display switches
inline constexpr char kImageZoomWhite[] = "zoom_white";                        // switch camera lens
inline constexpr char kImageScreenshotWhite[] = "screenshot_white";
inline constexpr char kImageCalibrateWhite[] = "calibrate_white";
inline constexpr char kImageCompassWhite[] = "compass_white"; // map follows north
inline constexpr char kImageCompassBlue[] = "compass_blue";   // map turns with the heading
inline constexpr char kImageCloseWhite[] = "close_white";
inline constexpr char kImageBackWhite[] = "back_white";
inline constexpr char kImageBackBlue[] = "back_blue";
inline constexpr char kImageSearchWhite[] = "search_white";
inline constexpr char kImageBookmarkWhite[] = "bookmark_white"; // save the place
inline constexpr char kImageSavedPlacesWhite[] = "saved_places_white";
inline constexpr char kImageNotesWhite[] = "notes_white";
inline constexpr char kImageCoordinatesWhite[] = "coordinates_white";
inline constexpr char kImageTrashWhite[] = "trash_white";
inline constexpr char kImageCameraDisabled[] = "camera_disabled"; // camera not allowed
// Shadow tool: the object and the shadow it casts (stretch the shadow freely).
inline constexpr char kImageTree[] = "tree_image";
inline constexpr char kImageTreeShadow[] = "tree_shadow_image";

inline constexpr const char* kLayoutImages[] = {
    kImageARIconWhite,
    kImageMapWhite,
    kImageStreetViewWhite,
    kImageShadowWhite,
    kImageCalendarWhite,
    kImageCalendarBlue,
    kImageNotificationsWhite,
    kImageNotificationsBlue,
    kImageFeedbackWhite,
    kImageSettingsWhite,
    kImageRateWhite,
    kImageTutorialWhite,
    kImageLocationArrowOff,
    kImageLocationArrowOn,
    kImageChevronLeftWhite,
    kImageChevronRightWhite,
    kImageNowWhite,
    kImageDetailsWhite,
    kImageOverlaySettingsWhite,
    kImageZoomWhite,
    kImageScreenshotWhite,
    kImageCalibrateWhite,
    kImageCompassWhite,
    kImageCompassBlue,
    kImageCloseWhite,
    kImageBackWhite,
    kImageBackBlue,
    kImageSearchWhite,
    kImageBookmarkWhite,
    kImageSavedPlacesWhite,
    kImageNotesWhite,
    kImageCoordinatesWhite,
    kImageTrashWhite,
    kImageCameraDisabled,
    kImageTree,
    kImageTreeShadow,
};

} // namespace tarvo
