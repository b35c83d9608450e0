#pragma once
// Names of the application's scenes, table cells and segues. Screens are made
// from the scene registry by these identifiers only; write them nowhere else.
// Plain character arrays, so they convert to QString and std::string alike.

namespace tarvo {

// The storyboard that holds every scene; its initial scene is the side-menu container.
inline constexpr char kStoryboardMain[] = "MainStoryboard";

// Scenes whose identifier is the name of their controller class.
inline constexpr char kSceneARViewController[] = "ARViewController";
inline constexpr char kSceneMapViewController[] = "MapViewController";
inline constexpr char kSceneShadowLengthViewController[] = "ShadowLengthViewController";
inline constexpr char kSceneSolarEphemerisViewController[] = "SolarEphemerisViewController";
inline constexpr char kSceneLunarEphemerisViewController[] = "LunarEphemerisViewController";
inline constexpr char kSceneARSettingsViewController[] = "ARSettingsViewController";
inline constexpr char kSceneMapSettingsViewController[] = "MapSettingsViewController";
inline constexpr char kSceneLocationPopupViewController[] = "LocationPopupViewController";
inline constexpr char kSceneLocationSearchTableViewController[] = "LocationSearchTableViewController";
inline constexpr char kSceneLoadLocationTableViewController[] = "LoadLocationTableViewController";
inline constexpr char kSceneSaveLocationViewController[] = "SaveLocationViewController";
inline constexpr char kSceneCoordinateEntryViewController[] = "CoordinateEntryViewController";
inline constexpr char kSceneNotesViewController[] = "NotesViewController";
inline constexpr char kSceneNotificationSignUpViewController[] = "NotificationSignUpViewController";
inline constexpr char kSceneNonDailyNotificationSignUpViewController[] = "NonDailyNotificationSignUpViewController";

// Scenes named otherwise (controller class in the comment).
inline constexpr char kSceneStreetViewViewController[] = "StreetViewViewController"; // TRSVViewController
inline constexpr char kSceneSVSettingsViewController[] = "SVSettingsViewController"; // TRSVSettingsViewController
inline constexpr char kSceneDateViewController[] = "DateViewController";             // DateSelectionViewController
// A container with a navigation stack around CalendarViewController.
inline constexpr char kSceneCalendarContainerViewController[] = "CalendarContainerViewController";
// NotificationsOverviewContainerViewController embedding NotificationsOverviewTableViewController.
inline constexpr char kSceneNotificationsOverviewContainerVC[] = "NotificationsOverviewContainerVC";
inline constexpr char kSceneWhatsNewViewController[] = "WhatsNewViewController"; // plain TRPopupViewController
// The side menu, the rear screen of the first screen (the side-menu container).
inline constexpr char kSceneNavigationMenuTableViewController[] = "NavigationMenuTableViewController";
// The application's settings page (what every "Go To Settings" opens).
inline constexpr char kSceneSettingsViewController[] = "SettingsViewController";

inline constexpr const char* kAllSceneIdentifiers[] = {
    kSceneARViewController,
    kSceneMapViewController,
    kSceneShadowLengthViewController,
    kSceneSolarEphemerisViewController,
    kSceneLunarEphemerisViewController,
    kSceneARSettingsViewController,
    kSceneMapSettingsViewController,
    kSceneLocationPopupViewController,
    kSceneLocationSearchTableViewController,
    kSceneLoadLocationTableViewController,
    kSceneSaveLocationViewController,
    kSceneCoordinateEntryViewController,
    kSceneNotesViewController,
    kSceneNotificationSignUpViewController,
    kSceneNonDailyNotificationSignUpViewController,
    kSceneStreetViewViewController,
    kSceneSVSettingsViewController,
    kSceneDateViewController,
    kSceneCalendarContainerViewController,
    kSceneNotificationsOverviewContainerVC,
    kSceneWhatsNewViewController,
    kSceneNavigationMenuTableViewController,
    kSceneSettingsViewController,
};

// Reusable table cells (cell class in the comment).
inline constexpr char kCellSearchCompletion[] = "SearchCompletionCell"; // LocationSearchTableViewCell
inline constexpr char kCellSunCalendarOne[] = "SunCalendarCellOne";     // SunCalendarCell
inline constexpr char kCellSunCalendarTwo[] = "SunCalendarCellTwo";     // SunCalendarCell
inline constexpr char kCellMoonCalendarOne[] = "MoonCalendarCellOne";   // MoonCalendarCell
inline constexpr char kCellMoonCalendarTwo[] = "MoonCalendarCellTwo";   // MoonCalendarCell

inline constexpr const char* kAllCellIdentifiers[] = {
    kCellSearchCompletion, kCellSunCalendarOne, kCellSunCalendarTwo, kCellMoonCalendarOne, kCellMoonCalendarTwo,
};

// The embed segue that gives the camera screen its LocationHeaderViewController.
inline constexpr char kSegueEmbedHeader[] = "TREmbedHeaderSegue";

} // namespace tarvo
