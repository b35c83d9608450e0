// Kept looks: a label or button painted again and again with nothing changed is laid out once,
// and a change of its text, state or screen ratio paints it anew, looking as painting it afresh does.
#include "platform/ui/Button.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/StaticLabel.h"
#include "platform/ui/UiHarness.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(PaintCache, ALabelIsLaidOutOnceUntilItChangesAndLooksAsAPlainLabel) {
    StaticLabel kept;
    QLabel plain;
    for (QLabel* label : {static_cast<QLabel*>(&kept), &plain}) {
        label->setText(QStringLiteral("6:20pm"));
        label->setAlignment(Qt::AlignCenter);
        label->resize(120, 40);
    }
    for (int i = 0; i < 3; ++i)
        UiHarness::render(&kept, 2.0);
    EXPECT_EQ(kept.textPaints(), 1);
    EXPECT_EQ(UiHarness::render(&kept, 2.0), UiHarness::render(&plain, 2.0));
    UiHarness::render(&kept, 1.0);
    EXPECT_EQ(kept.textPaints(), 2) << "another ratio";
    kept.setText(QStringLiteral("6:21pm"));
    plain.setText(QStringLiteral("6:21pm"));
    EXPECT_EQ(UiHarness::render(&kept, 1.0), UiHarness::render(&plain, 1.0));
    EXPECT_EQ(kept.textPaints(), 3) << "a new text";
}

TEST(PaintCache, AButtonRepaintsItsLookOnlyWhenItChanges) {
    Button button(QStringLiteral("Now"));
    button.resize(80, 40);
    const QImage first = UiHarness::render(&button, 2.0);
    EXPECT_EQ(UiHarness::render(&button, 2.0), first);
    button.setTitle(QStringLiteral("Later"));
    const QImage retitled = UiHarness::render(&button, 2.0);
    EXPECT_NE(retitled, first);
    button.setBackgroundColor(Qt::darkBlue);
    EXPECT_NE(UiHarness::render(&button, 2.0), retitled);
    button.setEnabled(false);
    button.setBackgroundColor(Qt::transparent);
    const QImage disabled = UiHarness::render(&button, 2.0);
    button.setEnabled(true);
    EXPECT_EQ(UiHarness::render(&button, 2.0), retitled) << "back to the look it had";
    EXPECT_NE(disabled, retitled);
}

TEST(PaintCache, TheWindowsFirstFrameKeepsNoPictureAndLooksAsTheKeptOne) {
    QWidget window;
    window.resize(200, 80);
    auto* label = new StaticLabel(&window);
    label->setText(QStringLiteral("6:20pm"));
    label->resize(120, 40);
    FirstFrame::watch(&window);
    const QImage direct = UiHarness::render(label, 2.0);
    EXPECT_EQ(label->textPaints(), 0) << "painted as it is before the first frame";
    window.show();
    ASSERT_TRUE(UiHarness::waitUntil([] { return FirstFrame::isPainted(); }));
    EXPECT_EQ(UiHarness::render(label, 2.0), direct);
    EXPECT_EQ(label->textPaints(), 1) << "kept from the first paint after it";
}

} // namespace
} // namespace tarvo
