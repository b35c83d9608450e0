#pragma once
// Small pieces shared by the year calendar and the shadow tool: the zone of a place's address, the
// toolbar buttons and the sun/moon switch, the usage-event screen names and the moon's phase
// pictures as pixmaps.
#include "astronomy/SkyObject.h"
#include "platform/core/TimeZone.h"

#include <QPixmap>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace tarvo {

class Button;
class TRLocation;

namespace eventscreens {

inline constexpr const char* kCalendarScreenName = "Calendar_view";
inline constexpr const char* kShadowScreenName = "Shadow_view";

// The zone of the place's address once the lookup has found it; nullopt before (or without one).
std::optional<TimeZone> addressTimeZone(const std::shared_ptr<TRLocation>& place);

// A square toolbar button showing a white glyph of the catalogue (blue while pressed).
Button* makeGlyphButton(const char* imageName, const QString& accessibleName, QWidget* parent);
// The sun/moon switch: the pill picture of the body shown.
Button* makeSunMoonSwitch(QWidget* parent);
void showBodyOnSwitch(Button* sunMoonSwitch, SkyObjectType type);
// A new body of that kind.
std::shared_ptr<SkyObject> makeSkyObject(SkyObjectType type);

// A phase picture of the catalogue at `side` points, kept once made.
QPixmap phasePixmap(const QString& name, int side);

} // namespace eventscreens
} // namespace tarvo
