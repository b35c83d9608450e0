#pragma once
// Short eased animations of the interface. Every duration is multiplied by a global scale; at
// scale 0 (what tests and the screen grabs set) an animation applies its end state and runs its
// completion at once, inside the call.
#include <QColor>
#include <QEasingCurve>
#include <functional>

class QObject;
class QWidget;

namespace tarvo {

class Animation {
public:
    static double durationScale();
    // Also read once from the environment variable TARVO_ANIMATION_SCALE at first use.
    static void setDurationScale(double scale);
    // `seconds` scaled, in whole milliseconds (0 for a non-positive or non-finite result).
    static int scaledMilliseconds(double seconds);

    // Calls `step` with the eased progress from 0 to 1 over `seconds`, then `done`. The animation
    // stops without calling `done` when `owner` is destroyed first.
    static void run(QObject* owner, double seconds, std::function<void(double progress)> step,
                    std::function<void()> done = {}, QEasingCurve curve = QEasingCurve(QEasingCurve::OutCubic));

    // The whole-widget opacity, 0 to 1 (1 removes the opacity effect so renders stay crisp).
    static double alpha(const QWidget* widget);
    static void setAlpha(QWidget* widget, double alpha);

    // Fades `widget` from its current opacity to `toAlpha`, eased out.
    static void fade(QWidget* widget, double toAlpha, double seconds, std::function<void()> done = {});

    // Fades `from` out and `to` in over the same time; `from` is hidden at the end.
    static void crossDissolve(QWidget* from, QWidget* to, double seconds, std::function<void()> done = {});
};

} // namespace tarvo
