// The camera screen's part of the tutorial (the place, the date, the sun/moon switch and the menu
// button), the what's-new popup after an update, and the presentation overrides that keep the
// tutorial going while popups open and close.
#include "skydrawing/ARScreenArithmetic.h"
#include "camera/ARViewController.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/LocationHeaderViewController.h"
#include "shell/LocationPopupViewController.h"
#include "shell/TRPopupViewController.h"
#include "shell/WalkthroughLabelView.h"

#include <QCoreApplication>
#include <QTimer>

#ifndef TARVO_SHORT_VERSION
#define TARVO_SHORT_VERSION "1.0"
#endif

namespace tarvo {

namespace {

constexpr double kHoleCornerRadius = 5;
constexpr double kBubbleWidth = 300;

const char* const kLocationStepText =
    "Welcome! This brief tutorial will help you make the most of what Tarvo has to offer. Tap the location "
    "header at the top of the screen to begin!";
const char* const kDateStepText =
    "In addition to selecting a location, you can also view the sun/moon path for different dates! Anywhere you "
    "see a light blue date, you can tap it to select a new date. Give it a try now.";
const char* const kSunMoonStepText =
    "The button highlighted below lets you switch from viewing the sun to viewing the moon... and back again! "
    "The image will change to reflect the celestial body you're currently viewing. Check it out!";
const char* const kHamburgerStepText =
    "Great! Now tap the menu button in the top-left corner to explore Tarvo's main navigation menu.";

CustomWalkthroughView* runningCustomOverlay() {
    return qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
}

} // namespace

QString ARViewController::currentShortVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(TARVO_SHORT_VERSION) : version;
}

// Runs the first unfinished tutorial step, checked in the order location, date, sun/moon, menu.
// With all four done it ends a running walkthrough, or offers the what's-new popup when no version
// was stored or the stored one compares lower than the current one.
void ARViewController::handleWalkthrough() {
    PreferenceStore& store = PreferenceStore::standard();
    const std::optional<std::string> stored = store.stringForKey(kLastInstalledVersionKey);
    const std::string current = currentShortVersion().toStdString();

    if (!CustomWalkthroughView::isComplete(CustomWalkthroughView::TRLocationWalkthroughCompleteKey())) {
        walkthroughLocation();
    } else if (!CustomWalkthroughView::isComplete(CustomWalkthroughView::TRDateWalkthroughCompleteKey())) {
        walkthroughDate();
    } else if (!CustomWalkthroughView::isComplete(CustomWalkthroughView::TRSunMoonWalkthroughCompleteKey())) {
        walkthroughSunMoon();
    } else if (!CustomWalkthroughView::isComplete(CustomWalkthroughView::TRHamburgerWalkthroughCompleteKey())) {
        walkthroughHamburger();
    } else if (Walkthrough::isRunning()) {
        Walkthrough::finish(); // whichever screen started it
    } else if (!stored || compareVersionsNumerically(*stored, current) < 0) {
        // When this is called from a dismissal, that dismissal's popup still counts as presented
        // here, so the popup is deferred to the dismissal's completion.
        if (presentedViewController()) {
            // something is still on screen over this one (its dismissal is what called this check):
            // the popup follows once it has gone
            whatsNewPending_ = true;
        } else {
            presentWhatsNew();
        }
    }
    // Stored on every call, so a call that runs a tutorial step or ends the walkthrough also marks
    // the current version as seen.
    store.setString(kLastInstalledVersionKey, current);
}

// The pending flag is cleared before the popup is built, so a scene that fails to instantiate
// leaves nothing pending and shows nothing.
void ARViewController::presentWhatsNew() {
    whatsNewPending_ = false;
    auto* popup = Storyboard::named(QString::fromLatin1(kStoryboardMain))
                      ->instantiate<TRPopupViewController>(QString::fromLatin1(kSceneWhatsNewViewController));
    if (popup)
        popup->presentFromViewController(this, true);
}

// With every step flag set, later handleWalkthrough calls skip all tutorial steps and go on to the
// version check.
void ARViewController::skipTutorial() {
    CustomWalkthroughView::setAllWalkthroughFlags(true);
    Walkthrough::finish();
}

// Builds an overlay only when no walkthrough runs. It then takes whatever overlay runs, and
// walkthroughView_ stays null when that overlay is not a CustomWalkthroughView.
void ARViewController::startWalkthroughIfNeeded() {
    if (!Walkthrough::isRunning()) {
        auto* overlay = new CustomWalkthroughView();
        overlay->setDimColor(QColor(0, 0, 0, 204)); // black at alpha 0.8
        Walkthrough::start(overlay);
    }
    walkthroughView_ = runningCustomOverlay();
    // A step that joins a running walkthrough (after the location popup's own step, whose popup
    // has gone) takes the skip as well, so "Skip Tutorial" always reaches a screen.
    if (walkthroughView_)
        walkthroughView_->setSkipTutorialDelegate(this);
}

// Sizes the bubble to kBubbleWidth by height and places its centre at center. For example, center
// (195, 422) with height 225 gives a top-left of (45, 310) after rounding 309.5.
void ARViewController::showBubble(const QString& text, double height, QPointF center) {
    if (!walkthroughView_)
        return;
    // The bubble is the running overlay's own help label, so each step reuses one label and
    // replaces its text.
    WalkthroughLabelView* bubble = walkthroughView_->helpLabel();
    bubble->setText(text);
    bubble->setGeometry(0, 0, static_cast<int>(kBubbleWidth), static_cast<int>(height));
    bubble->move(static_cast<int>(std::lround(center.x() - kBubbleWidth / 2)),
                 static_cast<int>(std::lround(center.y() - height / 2)));
    bubble->show();
    bubble->raise();
}

void ARViewController::walkthroughLocation() {
    startWalkthroughIfNeeded();
    if (!walkthroughView_)
        return;
    // Without a location header the step cuts no hole and only shows the centred bubble.
    if (locationHeader_)
        walkthroughView_->cutHoles({{locationHeader_->locationButton(), 10, 0, kHoleCornerRadius}});
    showBubble(QString::fromUtf8(kLocationStepText), 225,
               QPointF(walkthroughView_->width() / 2.0, walkthroughView_->height() / 2.0));
}

void ARViewController::walkthroughDate() {
    startWalkthroughIfNeeded();
    if (!walkthroughView_)
        return;
    walkthroughView_->cutHoles({{selectedDateButton_, 0, -5, kHoleCornerRadius}});
    const double h = 250;
    // Puts the bubble's top edge 20 below the top safe-area inset. For example, an inset of 47
    // gives a centre y of 192 and a top edge of 67.
    showBubble(QString::fromUtf8(kDateStepText), h,
               QPointF(walkthroughView_->width() / 2.0, h / 2 + safeAreaInsets().top() + 20));
}

void ARViewController::walkthroughSunMoon() {
    startWalkthroughIfNeeded();
    if (!walkthroughView_)
        return;
    walkthroughView_->cutHoles({{sunMoonSwitch_, 5, 5, kHoleCornerRadius}});
    const double h = 250;
    showBubble(QString::fromUtf8(kSunMoonStepText), h,
               QPointF(walkthroughView_->width() / 2.0, h / 2 + safeAreaInsets().top() + 20));
}

void ARViewController::walkthroughHamburger() {
    // A walkthrough joined from another screen still shows that screen's holes, so they are
    // cleared before this step cuts the menu button's hole.
    if (Walkthrough::isRunning()) {
        walkthroughView_ = runningCustomOverlay();
        prepareForNewWalkthroughScreen();
    }
    startWalkthroughIfNeeded();
    if (!walkthroughView_)
        return;
    if (locationHeader_)
        walkthroughView_->cutHoles({{locationHeader_->revealButton(), 10, 10, kHoleCornerRadius}});
    const double h = 200;
    showBubble(
        QString::fromUtf8(kHamburgerStepText), h,
        QPointF(walkthroughView_->width() / 2.0, walkthroughView_->height() - h / 2 - safeAreaInsets().bottom() - 10));
}

void ARViewController::prepareForNewWalkthroughScreen() {
    if (walkthroughView_)
        walkthroughView_->removeAllHoles();
}

// Clears the step's holes before anything is shown over this screen while a walkthrough runs. A
// location popup also gets a dismiss callback that re-checks the walkthrough; the QPointer keeps
// the callback from reaching a destroyed controller.
void ARViewController::presentViewController(ViewController* vc, bool animated, std::function<void()> completion) {
    if (Walkthrough::isRunning())
        prepareForNewWalkthroughScreen();
    if (auto* popup = qobject_cast<LocationPopupViewController*>(vc)) {
        QPointer<ARViewController> self(this);
        popup->setDismissCallback([self] {
            if (self)
                self->handleWalkthrough();
        });
    }
    ViewController::presentViewController(vc, animated, std::move(completion));
}

void ARViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // Checked before the dismissal starts. The completion then shows a deferred what's-new popup,
    // but only after the caller's own completion has run and only when nothing else is presented
    // by then.
    handleWalkthrough();
    QPointer<ARViewController> self(this);
    ViewController::dismissViewControllerAnimated(animated, [self, completion = std::move(completion)] {
        if (completion)
            completion();
        if (self && self->whatsNewPending_ && !self->presentedViewController())
            self->presentWhatsNew();
    });
}

// Cancelling the date selection counts as finishing the date step, and the help label is shown
// again before the delayed re-check.
void ARViewController::dateSelectionViewControllerDidCancel(DateSelectionViewController*) {
    CustomWalkthroughView::setComplete(CustomWalkthroughView::TRDateWalkthroughCompleteKey(), true);
    if (CustomWalkthroughView* overlay = runningCustomOverlay())
        overlay->helpLabel()->setHidden(false);
    checkWalkthroughSoon();
}

void ARViewController::checkWalkthroughSoon() {
    QPointer<ARViewController> self(this);
    // The half-second delay goes through Animation::scaledMilliseconds. The timer is tied to this
    // object, and self is checked again inside.
    QTimer::singleShot(Animation::scaledMilliseconds(0.5), this, [self] {
        if (!self)
            return;
        // The menu button was used meanwhile (a quick hand): the menu's step runs the walkthrough
        // now, and this late check would end it.
        if (Walkthrough::isRunning() &&
            CustomWalkthroughView::isComplete(CustomWalkthroughView::TRHamburgerWalkthroughCompleteKey()))
            return;
        // The help label is made visible again before the next step is chosen.
        if (CustomWalkthroughView* overlay = runningCustomOverlay())
            overlay->helpLabel()->setHidden(false);
        self->handleWalkthrough();
    });
}

} // namespace tarvo
