/*
 * Gives the shared walkthrough overlay its help bubble and forwards skips to a delegate it does
 * not own. It also reads and writes the eight step-completion flags in the standard preference
 * store. helpLabel() creates the bubble on first use, and setHelpLabel moves a given bubble into
 * this overlay. resizeEvent keeps the bubble at the same offset from the centre by moving it half
 * the size change.
 */
#include "shell/CustomWalkthroughView.h"

#include "platform/system/PreferenceStore.h"
#include "services/TRAnalytics.h"
#include "shell/WalkthroughLabelView.h"

#include <QResizeEvent>

namespace tarvo {

CustomWalkthroughView::CustomWalkthroughView() : WalkthroughOverlay(nullptr) {
    setObjectName(QStringLiteral("CustomWalkthroughView"));
    setGeometry(0, 0, 0, 0);
    WalkthroughLabelView* bubble = helpLabel();
    bubble->setWalkthroughView(this);
    // The overlay takes mouse events itself instead of letting them pass to the screen beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

WalkthroughLabelView* CustomWalkthroughView::helpLabel() {
    if (!helpLabel_) {
        helpLabel_ = new WalkthroughLabelView(this);
        helpLabel_->setWalkthroughView(this);
        helpLabel_->show();
    }
    return helpLabel_;
}

void CustomWalkthroughView::setHelpLabel(WalkthroughLabelView* label) {
    if (label == helpLabel_)
        return;
    // The old bubble is deleted only when this overlay is its parent. deleteLater defers that
    // until control returns to the event loop.
    if (helpLabel_ && helpLabel_->parentWidget() == this)
        helpLabel_->deleteLater();
    helpLabel_ = label;
    if (label) {
        // Reparenting makes the overlay own the new bubble, so a later replacement deletes it.
        label->setParent(this);
        label->setWalkthroughView(this);
        label->show();
    }
}

SkipTutorialDelegate* CustomWalkthroughView::skipTutorialDelegate() const { return delegate_.get(); }

void CustomWalkthroughView::setSkipTutorialDelegate(SkipTutorialDelegate* delegate) { delegate_.set(delegate); }

void CustomWalkthroughView::skipTutorial() {
    TRAnalytics::logEvent("Skip_tutorial_tapped");
    if (SkipTutorialDelegate* d = skipTutorialDelegate())
        d->skipTutorial();
}

std::array<const char*, 8> CustomWalkthroughView::TRWalkthroughCompleteKeys() {
    return {TRLocationWalkthroughCompleteKey(),  TRDateWalkthroughCompleteKey(),   TRSunMoonWalkthroughCompleteKey(),
            TRHamburgerWalkthroughCompleteKey(), TRSliderWalkthroughCompleteKey(), TRIncrementWalkthroughCompleteKey(),
            TRNowWalkthroughCompleteKey(),       TRMapWalkthroughCompleteKey()};
}

void CustomWalkthroughView::setAllWalkthroughFlags(bool complete) {
    // Keys are written in the order TRWalkthroughCompleteKeys returns them.
    for (const char* key : TRWalkthroughCompleteKeys())
        setComplete(key, complete);
}

bool CustomWalkthroughView::isComplete(const char* key) { return PreferenceStore::standard().boolForKey(key); }

void CustomWalkthroughView::setComplete(const char* key, bool complete) {
    PreferenceStore::standard().setBool(key, complete);
}

void CustomWalkthroughView::resizeEvent(QResizeEvent* event) {
    WalkthroughOverlay::resizeEvent(event);
    // The bubble keeps its place relative to the centre (flexible margins on all four sides).
    if (helpLabel_ && event->oldSize().isValid()) {
        const QSize delta = event->size() - event->oldSize();
        helpLabel_->move(helpLabel_->pos() + QPoint(delta.width() / 2, delta.height() / 2));
    }
}

} // namespace tarvo
