#pragma once
// Opening a day's solar or lunar ephemeris page, the one way every module screen does it: the page
// is made from the scene registry by identifier, handed 12:00 of the day in the opener's calendar
// before it loads, optionally given the opener's icon for its back button, then presented (camera,
// map, panorama, shadow tool) or pushed (year calendar).
#include "platform/core/Instant.h"
#include <QPixmap>

namespace tarvo {

class Calendar;

// 12:00 of the local day on which `shown` falls in `calendar` (the place's zone): what a page is
// opened on. Today at a place far from the computer's zone is the place's own today.
Instant noonOfDay(Instant shown, const Calendar& calendar);

class NavigationController;
class ViewController;

// What both ephemeris pages offer their opener.
class EphemerisPage {
public:
    virtual ~EphemerisPage() = default;
    virtual void setSelectedDate(Instant date) = 0;
    virtual void setBackButtonImage(const QPixmap& image) = 0;
};

enum class EphemerisPageKind { Solar, Lunar };

// Makes the page for `kind` with its date and back-button image set; nullptr (logged) when the
// scene is not registered or is not an ephemeris page.
ViewController* makeEphemerisPage(EphemerisPageKind kind, Instant noonOfDay,
                                  const QPixmap& backButtonImage = QPixmap());

// Make and present over / push onto; false when no page could be made.
bool presentEphemerisPage(ViewController* opener, EphemerisPageKind kind, Instant noonOfDay,
                          const QPixmap& backButtonImage = QPixmap());
bool pushEphemerisPage(NavigationController* navigation, EphemerisPageKind kind, Instant noonOfDay,
                       const QPixmap& backButtonImage = QPixmap());

} // namespace tarvo
