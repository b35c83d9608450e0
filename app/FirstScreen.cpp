#include "app/FirstScreen.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TRColors.h"
#include "services/TRGeocoding.h"

#include <QPainter>

namespace tarvo {

PlaceholderScreen::PlaceholderScreen(const QString& text, QWidget* parent) : ViewController(parent), text_(text) {
    setObjectName(QStringLiteral("PlaceholderScreen"));
}

void PlaceholderScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colorWithHex(TRPalette::kNavy));
    if (text_.isEmpty())
        return;
    p.setPen(colorWithHex(TRPalette::kMoon));
    p.setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 17));
    p.drawText(rect().adjusted(32, 0, -32, 0), Qt::AlignCenter | Qt::TextWordWrap, text_);
}

namespace {

ViewController* sceneOrNull(const char* identifier) {
    Storyboard* main = Storyboard::named(kStoryboardMain);
    return main->hasScene(identifier) ? main->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}

} // namespace

RevealViewController* makeFirstScreen() {
    // The place's name is part of the first frame: until it is out, the address of a place found
    // is looked up at once (the towns are read since the start) rather than delivered after it.
    TRReverseGeocoding::setAnswersAtOnce(true);
    ViewController* front = sceneOrNull(kSceneARViewController);
    if (front) {
        if (ApplicationDelegate* delegate = ApplicationDelegate::shared(); delegate && !delegate->arViewController())
            delegate->setArViewController(front);
    } else {
        front = new PlaceholderScreen(QStringLiteral("Sky View (the camera screen) is not part of this build."));
    }
    // The menu lies behind the camera screen, unseen until it opens: it is made once the first
    // frame is out (or when it opens first).
    auto* reveal = new RevealViewController(nullptr, front);
    reveal->setRearViewControllerMaker([]() -> ViewController* {
        ViewController* rear = sceneOrNull(kSceneNavigationMenuTableViewController);
        return rear ? rear : new PlaceholderScreen();
    });
    FirstFrame::runAfter(reveal, [reveal] { reveal->makeRearIfNeeded(); });
    FirstFrame::runAfter(nullptr, [] { TRReverseGeocoding::setAnswersAtOnce(false); });
    return reveal;
}

} // namespace tarvo
