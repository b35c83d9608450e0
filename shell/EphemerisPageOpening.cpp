/*
 * Builds a solar or lunar ephemeris page from the main storyboard, sets its date and optional back
 * icon, and hands it to a presenting controller or a navigation stack. Presenting and pushing
 * share one construction step, so both fail the same way and return false on a null opener or an
 * unusable scene.
 */
#include "shell/EphemerisPageOpening.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/core/Calendar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiLog.h"
#include "platform/ui/ViewController.h"

namespace tarvo {

// Only the clock fields are replaced and the calendar's year, month and day are kept. A shown
// instant of 23:50 local time therefore becomes 12:00 of that same local day, not of the next or
// the previous one.
Instant noonOfDay(Instant shown, const Calendar& calendar) {
    DateComponents c = calendar.components(shown);
    c.hour = 12;
    c.minute = 0;
    c.second = 0;
    return calendar.dateFromComponents(c);
}

ViewController* makeEphemerisPage(EphemerisPageKind kind, Instant noonOfDay, const QPixmap& backButtonImage) {
    const char* scene =
        kind == EphemerisPageKind::Solar ? kSceneSolarEphemerisViewController : kSceneLunarEphemerisViewController;
    ViewController* vc = Storyboard::named(kStoryboardMain)->instantiateViewControllerWithIdentifier(scene);
    // The storyboard hands back a plain ViewController. A scene whose class does not implement
    // EphemerisPage is rejected here rather than returned with no date set.
    auto* page = dynamic_cast<EphemerisPage*>(vc);
    if (page == nullptr) {
        if (vc != nullptr) {
            qCWarning(lcUi) << "scene" << scene << "is not an ephemeris page";
            // The unusable controller is never returned to a caller, so it is deleted here.
            delete vc;
        }
        return nullptr;
    }
    page->setSelectedDate(noonOfDay);
    // A null pixmap (the default argument) leaves the page's own back button image untouched.
    if (!backButtonImage.isNull()) {
        page->setBackButtonImage(backButtonImage);
    }
    return vc;
}

bool presentEphemerisPage(ViewController* opener, EphemerisPageKind kind, Instant noonOfDay,
                          const QPixmap& backButtonImage) {
    if (opener == nullptr) {
        return false;
    }
    ViewController* vc = makeEphemerisPage(kind, noonOfDay, backButtonImage);
    if (vc == nullptr) {
        return false;
    }
    opener->presentViewController(vc, true);
    return true;
}

bool pushEphemerisPage(NavigationController* navigation, EphemerisPageKind kind, Instant noonOfDay,
                       const QPixmap& backButtonImage) {
    if (navigation == nullptr) {
        return false;
    }
    ViewController* vc = makeEphemerisPage(kind, noonOfDay, backButtonImage);
    if (vc == nullptr) {
        return false;
    }
    navigation->pushViewController(vc, true);
    return true;
}

} // namespace tarvo
