#pragma once
// Turning small pictures (labels, markers) by an angle, smoothly and on the calling thread alone:
// Qt's own transformed drawing hands rows of such small pictures to a thread pool, which costs many
// times the work itself.
#include <QImage>

namespace tarvo {

// The picture turned by `radians` (clockwise on screen) about its centre, bilinear, in a picture just
// large enough to hold it, with the same device pixel ratio. The turned picture's centre is the
// original's. Any format is taken; the result is premultiplied ARGB32.
QImage turnedImage(const QImage& picture, double radians);

} // namespace tarvo
