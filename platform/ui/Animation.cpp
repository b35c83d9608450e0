/*
 * Implements the interface's eased animations. A process-wide duration scale, read from the
 * environment on first use or set later, converts each requested duration to milliseconds. run
 * drives a QVariantAnimation from 0 to 1. When the scaled time is zero or there is no owner, run
 * applies the end step and the completion inside the call instead. Opacity is carried by a
 * QGraphicsOpacityEffect that setAlpha adds below 1 and removes at 1. fade and crossDissolve build
 * on run and setAlpha, holding QPointers so that a destroyed widget is skipped in the steps.
 */
#include "platform/ui/Animation.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvo {

namespace {

// The scale is a function-local static, so the environment is parsed once, on the first call of
// any method that reads or sets the scale.
double& scaleStorage() {
    static double scale = [] {
        if (const char* env = std::getenv("TARVO_ANIMATION_SCALE")) {
            char* end = nullptr;
            const double v = std::strtod(env, &end);
            // Only a parsed, finite, non-negative number is taken. Text that does not start with a
            // number leaves end equal to env and falls back to 1.0. A value of 0 is accepted and
            // makes every animation immediate.
            if (end != env && std::isfinite(v) && v >= 0)
                return v;
        }
        return 1.0;
    }();
    return scale;
}

} // namespace

double Animation::durationScale() { return scaleStorage(); }

// A negative, NaN or infinite scale becomes 0, which turns animation off rather than restoring the
// default of 1.
void Animation::setDurationScale(double scale) { scaleStorage() = (std::isfinite(scale) && scale > 0) ? scale : 0.0; }

int Animation::scaledMilliseconds(double seconds) {
    const double ms = seconds * durationScale() * 1000.0;
    if (!std::isfinite(ms) || ms <= 0)
        return 0;
    // Capped at one minute. At scale 2, 0.3 seconds gives 600 ms; 100 seconds at scale 1 gives
    // 60000 ms.
    return static_cast<int>(std::min(ms, 60000.0));
}

void Animation::run(QObject* owner, double seconds, std::function<void(double)> step, std::function<void()> done,
                    QEasingCurve curve) {
    const int ms = scaledMilliseconds(seconds);
    // On the immediate path, step sees only the final progress 1.0, and done runs before run
    // returns.
    if (ms == 0 || owner == nullptr) {
        if (step)
            step(1.0);
        if (done)
            done();
        return;
    }
    // Parented to owner, so destroying owner destroys the animation and its connections, and done
    // then never runs.
    auto* anim = new QVariantAnimation(owner);
    anim->setDuration(ms);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(curve);
    if (step) {
        // The connection's context is the animation itself, so the step lambda is disconnected
        // when the animation is deleted.
        QObject::connect(anim, &QVariantAnimation::valueChanged, anim,
                         [step](const QVariant& v) { step(v.toDouble()); });
    }
    QObject::connect(anim, &QVariantAnimation::finished, anim, [anim, done = std::move(done)] {
        // deleteLater rather than delete, because the animation is still inside its own finished
        // emission.
        anim->deleteLater();
        if (done)
            done();
    });
    anim->start();
}

double Animation::alpha(const QWidget* widget) {
    if (!widget)
        return 0.0;
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        return effect->opacity();
    return 1.0;
}

void Animation::setAlpha(QWidget* widget, double alpha) {
    if (!widget)
        return;
    // NaN or infinity counts as fully opaque; any other value is clamped into 0 to 1.
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // At full opacity the effect is removed, so alpha() reports 1 because no effect is present.
    if (alpha >= 1.0) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

void Animation::fade(QWidget* widget, double toAlpha, double seconds, std::function<void()> done) {
    if (!widget) {
        if (done)
            done();
        return;
    }
    // The start opacity is taken now. A fade from 0.3 towards 1 steps through 0.3 + 0.7·t.
    const double from = alpha(widget);
    QPointer<QWidget> guard(widget);
    run(
        widget, seconds,
        [guard, from, toAlpha](double t) {
            if (guard)
                setAlpha(guard, from + (toAlpha - from) * t);
        },
        std::move(done));
}

void Animation::crossDissolve(QWidget* from, QWidget* to, double seconds, std::function<void()> done) {
    QPointer<QWidget> f(from), t(to);
    if (t) {
        // to is made transparent and raised before the first step, so it never appears at full
        // opacity before fading in.
        setAlpha(t, 0.0);
        t->show();
        t->raise();
    }
    // The animation is owned by to when present, else by from; with both null, run takes the
    // immediate path.
    QObject* owner = t ? static_cast<QObject*>(t) : static_cast<QObject*>(f);
    run(
        owner, seconds,
        [f, t](double p) {
            if (f)
                setAlpha(f, 1.0 - p);
            if (t)
                setAlpha(t, p);
        },
        [f, t, done = std::move(done)] {
            // from ends hidden but with its opacity reset to 1, so showing it later needs no alpha
            // reset.
            if (f) {
                f->hide();
                setAlpha(f, 1.0);
            }
            if (t)
                setAlpha(t, 1.0);
            if (done)
                done();
        });
}

} // namespace tarvo
