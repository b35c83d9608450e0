// The settings page's field-of-view box: the wheel scrolls the page over it until it is focused,
// and its step buttons show their arrows.
#include "platform/ui/UiHarness.h"
#include "shell/SettingsViewController.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

void wheelOver(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(w, &wheel);
}

TEST(SettingsPage, TheFieldOfViewBoxTakesTheWheelOnlyWhenFocusedAndDrawsItsArrows) {
    auto* page = new SettingsViewController;
    auto window = UiHarness::showInWindow(page);
    QDoubleSpinBox* box = page->fieldOfViewBox();
    box->setValue(50);
    ASSERT_FALSE(box->hasFocus());
    wheelOver(box);
    EXPECT_DOUBLE_EQ(box->value(), 50);             // the page scrolls instead
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus); // the wheel does not take the focus either
    box->setFocus();
    wheelOver(box);
    EXPECT_DOUBLE_EQ(box->value(), 51);

    // the step buttons show white arrows on their own colour, not empty squares
    const QImage picture = UiHarness::render(box, 2.0);
    const QRect upButton(picture.width() - 36, 4, 32, picture.height() / 2 - 6);
    int white = 0;
    for (int y = upButton.top(); y <= upButton.bottom(); ++y)
        for (int x = upButton.left(); x <= upButton.right(); ++x)
            if (QColor(picture.pixel(x, y)).lightness() > 200)
                ++white;
    EXPECT_GT(white, 8);
    UiHarness::grab(box, UiHarness::grabDirectory() + QStringLiteral("/settings-field-of-view-box.png"));
}

} // namespace
