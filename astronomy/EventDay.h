#pragma once
// The instant to hand to a day's rise/transit/set and ephemeris queries.
//
// Those queries cover the GMT calendar date of the instant they are given, read as a local date
// in the place's zone. Passing 12:00 local time of the shown day works only for zones within 12
// hours of GMT: at +13 h (Tonga, Kiritimati, New Zealand in summer) local noon is 23:00 GMT of the
// day before. 12:00 GMT of the shown local date names that date in every zone. Every screen that
// asks for a day's events goes through these two functions.
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"

namespace tarvo {

// 12:00 GMT of the civil date year-month-day (astronomical year numbering; fields may roll over).
Instant eventDayInstant(int year, int month, int day);

// 12:00 GMT of the local date on which `shown` falls in `calendar` (the screen's calendar, in the
// place's zone). A non-finite instant is returned unchanged.
Instant eventDayInstant(Instant shown, const Calendar& calendar);

} // namespace tarvo
