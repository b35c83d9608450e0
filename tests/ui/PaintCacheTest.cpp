// Kept looks: a label or button painted again and again with nothing changed is laid out once,
// and a change of its text, state or screen ratio paints it anew, looking as painting it afresh does.
#include "platform/ui/Button.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/StaticLabel.h"
#include "platform/ui/UiHarness.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

// The kept label and a plain QLabel get the same text, alignment and size, so any pixel difference
// between their renders comes from the kept picture alone.
TEST(PaintCache, ALabelIsLaidOutOnceUntilItChangesAndLooksAsAPlainLabel) {
    StaticLabel kept;
    QLabel plain;
    // The cast gives the braced list one element type, so a single loop sets up both labels alike.
    for (QLabel* label : {static_cast<QLabel*>(&kept), &plain}) {
        label->setText(QStringLiteral("6:20pm"));
        label->setAlignment(Qt::AlignCenter);
        label->resize(120, 40);
    }
    // textPaints counts how many times the text was laid out, so three renders at the same ratio
    // with nothing changed must count one.
    for (int i = 0; i < 3; ++i)
        UiHarness::render(&kept, 2.0);
    EXPECT_EQ(kept.textPaints(), 1);
    // Rendering the plain label at the same ratio gives the reference for how the kept picture
    // must look.
    EXPECT_EQ(UiHarness::render(&kept, 2.0), UiHarness::render(&plain, 2.0));
    UiHarness::render(&kept, 1.0);
    EXPECT_EQ(kept.textPaints(), 2) << "another ratio";
    kept.setText(QStringLiteral("6:21pm"));
    plain.setText(QStringLiteral("6:21pm"));
    // Both labels get the new text before rendering, so the comparison checks that the relaid
    // picture matches a fresh paint, not just that it changed.
    EXPECT_EQ(UiHarness::render(&kept, 1.0), UiHarness::render(&plain, 1.0));
    EXPECT_EQ(kept.textPaints(), 3) << "a new text";
}

TEST(PaintCache, AButtonRepaintsItsLookOnlyWhenItChanges) {
    Button button(QStringLiteral("Now"));
    button.resize(80, 40);
    // The first render is the reference that a repeat render with nothing changed must reproduce
    // exactly.
    const QImage first = UiHarness::render(&button, 2.0);
    EXPECT_EQ(UiHarness::render(&button, 2.0), first);
    button.setTitle(QStringLiteral("Later"));
    const QImage retitled = UiHarness::render(&button, 2.0);
    EXPECT_NE(retitled, first);
    // A background colour is a change of look too, so the render must differ from the retitled
    // one.
    button.setBackgroundColor(Qt::darkBlue);
    EXPECT_NE(UiHarness::render(&button, 2.0), retitled);
    // While the button is disabled the background goes back to transparent; the check at the end
    // holds only if a transparent background paints as the button's starting one did.
    button.setEnabled(false);
    button.setBackgroundColor(Qt::transparent);
    const QImage disabled = UiHarness::render(&button, 2.0);
    button.setEnabled(true);
    EXPECT_EQ(UiHarness::render(&button, 2.0), retitled) << "back to the look it had";
    EXPECT_NE(disabled, retitled);
}

// Both buttons share one geometry in one window, so their title frames and renders can be compared
// directly.
TEST(PaintCache, AButtonChangedWhileHiddenShowsAsOneChangedInSight) {
    QWidget window;
    window.resize(240, 120);
    auto* hidden = new Button(QStringLiteral("Now"), &window);
    auto* inSight = new Button(QStringLiteral("Now"), &window);
    for (Button* b : {hidden, inSight})
        b->setGeometry(10, 10, 160, 40);
    hidden->hide();
    window.show();
    // Waiting until the second button is visible makes its changes happen in sight, while the
    // first one takes the same changes hidden.
    ASSERT_TRUE(UiHarness::waitUntil([&] { return inSight->isVisible(); }));
    for (Button* b : {hidden, inSight}) {
        b->setTitle(QStringLiteral("Later"));
        b->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-Bold"), 12));
    }
    EXPECT_EQ(hidden->titleFrame(), inSight->titleFrame()) << "asked for while hidden";
    // A second change before showing checks that the hidden button does not show a frame measured
    // for the earlier title.
    hidden->setTitle(QStringLiteral("Much later"));
    inSight->setTitle(QStringLiteral("Much later"));
    hidden->show();
    EXPECT_EQ(hidden->titleFrame(), inSight->titleFrame());
    EXPECT_EQ(UiHarness::render(hidden, 2.0), UiHarness::render(inSight, 2.0));
}

TEST(PaintCache, TheWindowsFirstFrameKeepsNoPictureAndLooksAsTheKeptOne) {
    QWidget window;
    window.resize(200, 80);
    auto* label = new StaticLabel(&window);
    label->setText(QStringLiteral("6:20pm"));
    label->resize(120, 40);
    // Watching starts before the window is shown, so the render just after happens before the
    // first frame.
    FirstFrame::watch(&window);
    const QImage direct = UiHarness::render(label, 2.0);
    EXPECT_EQ(label->textPaints(), 0) << "painted as it is before the first frame";
    window.show();
    // After the first frame has painted, the label keeps its picture from the next paint.
    ASSERT_TRUE(UiHarness::waitUntil([] { return FirstFrame::isPainted(); }));
    EXPECT_EQ(UiHarness::render(label, 2.0), direct);
    EXPECT_EQ(label->textPaints(), 1) << "kept from the first paint after it";
}

} // namespace
} // namespace tarvo
