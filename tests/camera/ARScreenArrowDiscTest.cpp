// The arrow's disc in a phone-sized window and in a low one (320 x 478, the first window at ratio 2
// on a 1280 x 1024 screen): with a level device the horizon and its compass letters cross the middle
// of the screen, and the disc, raised above the bottom panel, must not cover them.
#include "ARScreenTestSupport.h"
#include "platform/ui/Button.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::ScreenBench;

QRectF rectOnScreen(const QWidget& widget, const QRectF& rect, const QWidget& screen) {
    return rect.translated(widget.mapTo(&screen, QPoint(0, 0)));
}

TEST(ARScreenArrowDisc, ALowWindowKeepsTheDiscClearOfTheCompassLettersAndThePanel) {
    test::allOverlaysOn();
    const struct {
        QSize window;
        bool low;
    } cases[] = {{PhoneWindow::defaultSize(), false}, {{320, 478}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width()) + "x" + std::to_string(c.window.height()));
        // Madrid at midsummer noon: the sun stands high in the south and its night path stays far
        // below the northern horizon, so a level device looking north shows the arrow and the "N"
        ScreenBench bench(true, test::placeIn("Europe/Madrid", 40.4168, -3.7038), false);
        bench.window = UiHarness::showInWindow(bench.screen, c.window);
        // (as the program lowers the window's least size to fit a small screen)
        bench.window->setMinimumSize(PhoneWindow::kMinimumWidth, 478);
        bench.window->resize(c.window);
        UiHarness::settle();
        bench.device->setPose({0, 0, 0});
        bench.showFrames(4);
        ARView& view = bench.view();
        const ARViewController& screen = *bench.screen;
        ASSERT_FALSE(view.arrowView()->isHidden());
        view.arDrawingView()->grab();

        const QRectF disc = rectOnScreen(view, view.arrowBackground()->frame(), screen);
        const QRectF shown = view.visibleRect();
        if (!c.low) {
            // as it always stood: 105 points, 0.67 of the way down the middle
            EXPECT_EQ(view.arrowBackground()->frame(),
                      QRectF(shown.center().x() - 52.5, shown.top() + 0.67 * shown.height() - 52.5, 105, 105));
            EXPECT_EQ(view.arrowView()->size(), QSizeF(100, 35));
            continue;
        }
        EXPECT_LT(disc.width(), 105);
        EXPECT_EQ(disc.width(), disc.height());
        EXPECT_NEAR(disc.center().x(), screen.width() / 2.0, 0.5);
        // the arrow shrinks with its disc and fits on it
        EXPECT_NEAR(view.arrowView()->size().width(), 100 * disc.width() / 105, 1e-9);
        EXPECT_NEAR(view.arrowView()->size().height(), 35 * disc.width() / 105, 1e-9);

        // above the panel, below the calibration pill
        const QWidget* panel = screen.decrementDateButton()->parentWidget();
        EXPECT_LE(disc.bottom(), panel->geometry().top());
        const QLabel* pill = screen.calibrationOffsetLabel();
        EXPECT_FALSE(disc.intersects(rectOnScreen(*pill, QRectF(pill->rect()), screen)));

        // and clear of the "N" where the overlay drew it
        const QPointF north = view.getViewLocationOfHorizontalCoordinate(HorizontalCoordinate(0, 0), false);
        const QRectF* letter = nullptr;
        for (const QRectF& drawn : view.arDrawingView()->drawnLabelRects()) {
            if (drawn.contains(north))
                letter = &drawn;
        }
        ASSERT_NE(letter, nullptr);
        EXPECT_FALSE(disc.intersects(rectOnScreen(view, *letter, screen)));
    }
}

} // namespace
} // namespace tarvo
