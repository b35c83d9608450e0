#pragma once
// Turning small pictures (labels, markers) by an angle, smoothly and on the calling thread alone:
// Qt's own transformed drawing hands rows of such small pictures to a thread pool, which costs many
// times the work itself.
#include "platform/core/Angles.h"
#include <QImage>

namespace tarvo {

// Turned pictures (views and labels) turn in whole degrees: a turned copy is made once per degree
// and reused, which a hand-held device's small tremor does not upset, and a label or marker half a
// degree off its exact angle does not show.
inline constexpr double kImageTurnStep = kRadiansPerDegree;

// The step for an angle, keeping the current step while the angle stays within three quarters of
// a step of it; 0 for a non-finite angle.
long imageTurnStepFor(double radians, long currentStep);

// The picture turned by `radians` (clockwise on screen) about its centre, bilinear, in a picture just
// large enough to hold it, with the same device pixel ratio. The turned picture's centre is the
// original's. Any format is taken; the result is premultiplied ARGB32.
QImage turnedImage(const QImage& picture, double radians);

} // namespace tarvo
