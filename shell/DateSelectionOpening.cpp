/*
 * Opens the day picker from the main storyboard full screen over a screen, after logging the open
 * under the screen's name. The picker is given the screen's delegate and shown instant.
 */
#include "shell/DateSelectionOpening.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Storyboard.h"
#include "services/TRAnalytics.h"
#include "shell/DateSelectionViewController.h"

namespace tarvo {

void presentDateSelection(ViewController* screen, DateSelectionViewControllerDelegate* delegate, Instant shown,
                          const char* screenName)
{
    TRAnalytics::logEvent("Opened_date_selector", screenName);
    auto* picker = Storyboard::named(QString::fromLatin1(kStoryboardMain))
                       ->instantiate<DateSelectionViewController>(QString::fromLatin1(kSceneDateViewController));
    // If the scene cannot be created nothing is shown, though the open has already been logged.
    if (!picker)
        return;
    picker->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    picker->setDelegate(delegate);
    picker->setCurrentDate(shown);
    screen->presentViewController(picker, true);
}

} // namespace tarvo
