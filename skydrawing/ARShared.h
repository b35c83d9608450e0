#pragma once
// What the camera views take from the services, gathered in one place: the shared 24-hour time
// formatter and the time-format preference. Colours, pictures and type faces come from
// platform/ui/TRColors, AssetCatalog and Fonts.
#include "platform/core/TimeZone.h"
#include "services/DateFormatter.h"
#include <optional>

namespace tarvo::ar {

// The shared 24-hour ("HH:mm") formatter, as it is now (callers copy it).
DateFormatter shared24HourTimeFormatter();

// True when the time-format preference asks for the 24-hour clock.
bool prefers24HourTime();

} // namespace tarvo::ar
