// Work held behind the first frame: a window that is never painted lets it go after the limit it was
// given, and with no limit (a start being measured) the work waits for the paint however late.
#include "platform/ui/FirstFrame.h"
#include "platform/ui/UiHarness.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(FirstFrame, AWindowNeverPaintedReleasesTheWorkAtItsLimit) {
    QWidget window; // never shown
    FirstFrame::watch(&window, 50);
    int ran = 0;
    FirstFrame::runAfter(nullptr, [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    ASSERT_TRUE(UiHarness::waitUntil([&] { return ran == 1; }));
    EXPECT_TRUE(FirstFrame::isPainted());
}

TEST(FirstFrame, WithoutALimitTheWorkWaitsForThePaint) {
    QWidget window;
    window.resize(100, 100);
    FirstFrame::watch(&window, FirstFrame::kNoDeadline);
    int ran = 0;
    FirstFrame::runAfter(&window, [&] { ++ran; });
    QTest::qWait(FirstFrame::kLatestMilliseconds + 200);
    EXPECT_EQ(ran, 0) << "released before the first paint";
    EXPECT_FALSE(FirstFrame::isPainted());
    window.show();
    ASSERT_TRUE(UiHarness::waitUntil([&] { return ran == 1; }));
}

} // namespace
} // namespace tarvo
