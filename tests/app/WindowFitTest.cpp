// The first window fits the screen it opens on: the phone's size where there is room, else the
// screen's free area with the phone's proportions where they fit, and the camera screen laid out
// to that window (the camera fills it, the header and the time panel stay on it). CTest runs the
// real-window case under Xvfb on 1280x1024 and 2560x1600 screens at pixel ratios 1 and 2.
#include "app/FirstScreen.h"
#include "app/WindowFit.h"
#include "camera/ARViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "platform/ui/UiHarness.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(WindowFit, ThePhoneWhereThereIsRoomElseTheFreeAreaWithThePhonesProportions) {
    const QMargins frame(4, 30, 4, 4);
    struct Case {
        QRect available;
        QSize expected;
    };
    const Case cases[] = {
        {{0, 0, 1280, 1024}, {390, 844}}, // room for the phone
        {{0, 0, 1280, 800}, {354, 766}},  // 2560x1600 at ratio 2: the phone's proportions
        {{0, 0, 640, 512}, {320, 478}},   // 1280x1024 at ratio 2: no narrower than the narrowest phone
        {{0, 0, 300, 400}, {292, 366}},   // a screen smaller than any phone: all of it
        {{100, 50, 1280, 900}, {390, 844}},
    };
    for (const Case& c : cases) {
        const QSize size = fittedWindowSize(c.available, frame);
        EXPECT_EQ(size, c.expected) << c.available.width() << "x" << c.available.height();
        EXPECT_LE(size.width() + 8, c.available.width());
        EXPECT_LE(size.height() + 34, c.available.height());
    }
}

// The first window as the program opens it, on the screen of this run.
TEST(WindowFit, TheFirstWindowAndItsScreenStayOnTheScreen) {
    PhoneWindow window;
    window.setRootViewController(makeFirstScreen());
    fitWindowToScreen(&window);
    window.show();
    const QRect available = window.screen()->availableGeometry();
    // a window manager frames the window and may move it: wait for it to settle
    UiHarness::waitUntil([&] { return available.contains(window.frameGeometry()); }, 3000);
    UiHarness::settle();
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << "frame " << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
    auto* camera = window.findChild<ARViewController*>();
    ASSERT_NE(camera, nullptr);
    const QRect content(window.contentArea()->mapTo(&window, QPoint()), window.contentArea()->size());
    auto inWindow = [&](const QWidget* w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
    // the camera fills the content; its header and the time panel lie within the window
    EXPECT_TRUE(inWindow(camera->arView()).contains(content)) << "the camera does not fill the window";
    const QRect windowRect = window.rect();
    for (QWidget* part :
         {static_cast<QWidget*>(camera->timeSlider()), static_cast<QWidget*>(camera->selectedDateButton())}) {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(windowRect.contains(inWindow(part))) << part->objectName().toStdString();
    }
    if (auto* header = camera->findChild<QWidget*>(QStringLiteral("headerContainer"))) {
        EXPECT_TRUE(windowRect.contains(inWindow(header)));
    }
}

} // namespace
} // namespace tarvo
