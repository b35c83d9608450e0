#pragma once
// The tutorial overlay the steps share: the walkthrough overlay with the help bubble, the skip
// path, and the eight step-completion flags of the standard preference store.
//
// A step: when Walkthrough::isRunning() is false, make a CustomWalkthroughView, set its dim
// colour (black at alpha 0.8), make the screen its skipTutorialDelegate and Walkthrough::start it;
// then cut the step's holes in Walkthrough::runningOverlay(), set the bubble's text with
// helpLabel()->setText(...), and give the bubble its frame (300 wide) and centre.
#include "platform/ui/DelegatePointer.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "shell/SkipTutorialDelegate.h"

#include <QPointer>
#include <array>

namespace tarvo {

class WalkthroughLabelView;

class CustomWalkthroughView : public WalkthroughOverlay {
    Q_OBJECT
public:
    CustomWalkthroughView();

    // The bubble, made on first use and then kept.
    WalkthroughLabelView* helpLabel();
    void setHelpLabel(WalkthroughLabelView* label);
    // Not owned; a delegate that is a QObject is forgotten when it is destroyed.
    SkipTutorialDelegate* skipTutorialDelegate() const;
    void setSkipTutorialDelegate(SkipTutorialDelegate* delegate);

    // Logs "Skip_tutorial_tapped", then asks the delegate (when there is one) to skip.
    void skipTutorial();
    void escapePressed() override { skipTutorial(); }

    // The keys of the eight flags.
    static const char* TRLocationWalkthroughCompleteKey() { return "locationWalkthroughComplete"; }
    static const char* TRDateWalkthroughCompleteKey() { return "dateWalkthroughComplete"; }
    static const char* TRSunMoonWalkthroughCompleteKey() { return "sunMoonWalkthroughComplete"; }
    static const char* TRHamburgerWalkthroughCompleteKey() { return "hamburgerWalkthroughComplete"; }
    static const char* TRSliderWalkthroughCompleteKey() { return "sliderWalkthroughComplete"; }
    static const char* TRIncrementWalkthroughCompleteKey() { return "incrementWalkthroughComplete"; }
    static const char* TRNowWalkthroughCompleteKey() { return "nowWalkthroughComplete"; }
    static const char* TRMapWalkthroughCompleteKey() { return "mapWalkthroughComplete"; }

    // The eight keys in the order skips and restarts write them: location, date, sunMoon,
    // hamburger, slider, increment, now, map.
    static std::array<const char*, 8> TRWalkthroughCompleteKeys();
    // Writes all eight flags (YES for a skip, NO for a restart) in that order.
    static void setAllWalkthroughFlags(bool complete);
    static bool isComplete(const char* key);
    static void setComplete(const char* key, bool complete);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<WalkthroughLabelView> helpLabel_;
    DelegatePointer<SkipTutorialDelegate> delegate_;
};

} // namespace tarvo
