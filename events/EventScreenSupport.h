#pragma once
// Small pieces shared by the event screens (year calendar, shadow tool, ephemeris pages): the zone
// of a place's address and the calendar and formatters that follow it, notices observed while the
// screen lives, the toolbar buttons and the sun/moon switch, the usage-event screen names and the
// moon's phase pictures as pixmaps.
#include "astronomy/SkyObject.h"
#include "platform/core/TimeZone.h"
#include "platform/system/NotificationCenter.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <memory>
#include <optional>

class QLabel;
class QObject;
class QWidget;

namespace tarvo {

class Button;
class Calendar;
class DateFormatter;
class TRLocation;

namespace eventscreens {

inline constexpr const char* kCalendarScreenName = "Calendar_view";
inline constexpr const char* kShadowScreenName = "Shadow_view";

// A screen's calendar and formatters as they start: the process default zone, the short date
// style and the preferred time format.
void startInDefaultZone(Calendar& calendar, DateFormatter& dateFormatter,
                        std::shared_ptr<DateFormatter>& timeFormatter);
// Moves the calendar and formatters to the zone of the place's address once the lookup has found
// it; false (nothing moved) before. A missing time formatter is passed over.
bool moveToAddressTimeZone(const std::shared_ptr<TRLocation>& place, Calendar& calendar, DateFormatter& dateFormatter,
                           DateFormatter* timeFormatter);

// Runs `action` for each notice named `name` while `screen` lives; ends with the token.
[[nodiscard]] ObservationToken observeWhileAlive(const std::string& name, QObject* screen,
                                                 std::function<void(const Notification&)> action);

// Whether a place's report means the shown place's address has just been found.
bool addressFoundForShownPlace(const std::weak_ptr<TRLocation>& reporter, const std::shared_ptr<TRLocation>& shown);

// A plain-text label in a named face and colour.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& face, double size, const QColor& colour,
                  Qt::Alignment alignment = Qt::AlignCenter);

// The preferred time formatter after a change of the time-format preference, keeping the zone the
// screen had given the previous one.
std::shared_ptr<DateFormatter> preferredTimeFormatterKeepingZone(const std::shared_ptr<DateFormatter>& previous);

// A square toolbar button showing a white glyph of the catalogue (blue while pressed).
Button* makeGlyphButton(const char* imageName, const QString& accessibleName, QWidget* parent);
// The sun/moon switch: the pill picture of the body shown.
Button* makeSunMoonSwitch(QWidget* parent);
void showBodyOnSwitch(Button* sunMoonSwitch, SkyObjectType type);
// A new body of that kind.
std::shared_ptr<SkyObject> makeSkyObject(SkyObjectType type);

} // namespace eventscreens
} // namespace tarvo
