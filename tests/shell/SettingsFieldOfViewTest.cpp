// The settings page's field-of-view box: the wheel scrolls the page over it until it is focused,
// and its step buttons show their arrows.
#include "platform/ui/UiHarness.h"
#include "shell/SettingsViewController.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QWheelEvent>
#include <utility>
#include <vector>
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

    // The step buttons show arrows: white triangles, the up one widening downwards and the down one
    // widening upwards, not white blocks.
    const QImage picture = UiHarness::render(box, 2.0);
    const auto whiteRuns = [&](const QRect& area) { // the width of white in each row that has any
        std::vector<int> runs;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int n = 0;
            for (int x = area.left(); x <= area.right(); ++x)
                n += QColor(picture.pixel(x, y)).lightness() > 200;
            if (n > 0)
                runs.push_back(n);
        }
        return runs;
    };
    const int half = picture.height() / 2;
    const std::vector<int> up = whiteRuns(QRect(picture.width() - 40, 2, 36, half - 2));
    const std::vector<int> down = whiteRuns(QRect(picture.width() - 40, half, 36, half - 2));
    for (const auto& [runs, name] : {std::pair{up, "up"}, std::pair{down, "down"}}) {
        SCOPED_TRACE(name);
        ASSERT_GE(runs.size(), 4u);
        EXPECT_LT(runs.size(), static_cast<std::size_t>(half) / 2); // a small mark, not the button
    }
    EXPECT_LT(up.front() * 2, up.back());
    EXPECT_GT(down.front(), down.back() * 2);
    UiHarness::grab(box, UiHarness::grabDirectory() + QStringLiteral("/settings-field-of-view-box.png"));
}

} // namespace
