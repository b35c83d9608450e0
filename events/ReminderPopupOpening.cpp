/*
 * Builds the sign-up popup for one reminder type and hands it back for the caller to present. The
 * storyboard makes the scene's controller, then the type and the opener's dismiss callback are set
 * on it. Days-before types get the non-daily controller and every other valid type gets the daily
 * one.
 */
#include "events/ReminderPopupOpening.h"

#include "events/NonDailyNotificationSignUpViewController.h"
#include "events/NotificationSignUpViewController.h"
#include "events/TRNotificationType.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Storyboard.h"

namespace tarvo {

namespace {
// Both popup classes take the same two setters, so one template builds either; a failed
// instantiation returns nullptr before either setter runs.
template <class Popup>
TRPopupViewController* makePopup(Storyboard* storyboard, const char* scene, long type,
                                 std::function<void()> dismissCallback) {
    auto* popup = storyboard->instantiate<Popup>(QString::fromLatin1(scene));
    if (!popup)
        return nullptr;
    popup->setNotificationType(type);
    popup->setDismissCallback(std::move(dismissCallback));
    return popup;
}
} // namespace

TRPopupViewController* makeReminderPopup(Storyboard* storyboard, long type, std::function<void()> dismissCallback) {
    // A null storyboard or an invalid type returns nullptr before anything is built.
    if (!storyboard || !isValidNotificationType(type))
        return nullptr;
    if (isDaysBeforeNotificationType(type))
        return makePopup<NonDailyNotificationSignUpViewController>(
            storyboard, kSceneNonDailyNotificationSignUpViewController, type, std::move(dismissCallback));
    return makePopup<NotificationSignUpViewController>(storyboard, kSceneNotificationSignUpViewController, type,
                                                       std::move(dismissCallback));
}

} // namespace tarvo
