/*
 * Turns a picture by inverse mapping: each destination pixel centre is rotated back into the
 * source in 16.16 fixed point, at one addition per pixel and per row, and read by blending four
 * premultiplied pixels, with those outside the source counted as transparent so the edges fade
 * out. imageTurnStepFor picks the whole-degree step to turn by, with hysteresis so a shaking angle
 * does not ask for a new copy each frame.
 */
#include "skydrawing/ARImageTurn.h"
#include <cmath>
#include <cstdint>

namespace tarvo {

namespace {
// Blends two premultiplied pixels by weight w/256 of b, two channels at a time.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    // The two weights sum to 256, so w = 0 gives a exactly. Red and blue share one word and alpha
    // and green the other; each product fits in 16 bits, so the two channels in a word never
    // overlap.
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w)) & 0xFF00FF00u;
    return rb | ag;
}
} // namespace

QImage turnedImage(const QImage& picture, double radians) {
    // A null picture or a non-finite angle comes back unchanged and is not converted.
    if (picture.isNull() || !std::isfinite(radians))
        return picture;
    const QImage src = picture.format() == QImage::Format_ARGB32_Premultiplied
                           ? picture
                           : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = src.width();
    const int sh = src.height();
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // This is the bounding box of the turned rectangle plus two pixels for the blended edge; at
    // angle 0 a 10×20 picture gives 12×22.
    const int dw = static_cast<int>(std::ceil(std::fabs(sw * c) + std::fabs(sh * s))) + 2;
    const int dh = static_cast<int>(std::ceil(std::fabs(sw * s) + std::fabs(sh * c))) + 2;
    QImage dst(dw, dh, QImage::Format_ARGB32_Premultiplied);
    dst.setDevicePixelRatio(picture.devicePixelRatio());

    // Destination pixel centres mapped back into the source (16.16 fixed point); a pixel at (x, y)
    // of the source is read at its centre (x + 0.5, y + 0.5).
    constexpr double one = 65536.0;
    const double dcx = dw / 2.0, dcy = dh / 2.0, scx = sw / 2.0, scy = sh / 2.0;
    const auto stepX = static_cast<std::int64_t>(std::llround(c * one));
    const auto stepY = static_cast<std::int64_t>(std::llround(-s * one));
    const auto rowX = static_cast<std::int64_t>(std::llround(s * one));
    const auto rowY = static_cast<std::int64_t>(std::llround(c * one));
    const double x0 = 0.5 - dcx, y0 = 0.5 - dcy;
    // This is the source point of destination pixel (0, 0), less 0.5 so that the integer part
    // names the left and top sample of the four.
    std::int64_t startX = static_cast<std::int64_t>(std::llround((c * x0 + s * y0 + scx - 0.5) * one));
    std::int64_t startY = static_cast<std::int64_t>(std::llround((-s * x0 + c * y0 + scy - 0.5) * one));

    const auto* bits = reinterpret_cast<const std::uint32_t*>(src.constBits());
    const qsizetype stride = src.bytesPerLine() / 4;
    auto at = [&](int x, int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= sw || y >= sh)
            return 0;
        return bits[y * stride + x];
    };
    for (int y = 0; y < dh; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(dst.scanLine(y));
        std::int64_t fx = startX;
        std::int64_t fy = startY;
        for (int x = 0; x < dw; ++x, fx += stepX, fy += stepY) {
            // floor division that also holds for the negative values just outside the source
            const int ix = static_cast<int>(fx >> 16);
            const int iy = static_cast<int>(fy >> 16);
            // Index -1 is still read, because its right or lower neighbour lies inside and the
            // fading edge comes from it.
            if (ix < -1 || iy < -1 || ix >= sw || iy >= sh) {
                out[x] = 0;
                continue;
            }
            // The top 8 bits of the 16-bit fraction are the blend weights.
            const auto wx = static_cast<std::uint32_t>((fx >> 8) & 0xFF);
            const auto wy = static_cast<std::uint32_t>((fy >> 8) & 0xFF);
            const std::uint32_t top = mix(at(ix, iy), at(ix + 1, iy), wx);
            const std::uint32_t bottom = mix(at(ix, iy + 1), at(ix + 1, iy + 1), wx);
            out[x] = mix(top, bottom, wy);
        }
        startX += rowX;
        startY += rowY;
    }
    return dst;
}

long imageTurnStepFor(double radians, long currentStep) {
    if (!std::isfinite(radians))
        return 0;
    const double a = std::remainder(radians, 2 * M_PI);
    // The angle is first wrapped to -π ... π. With current step 10, an angle of 10.7° keeps step
    // 10, while 10.8° moves to 11.
    if (std::fabs(a - static_cast<double>(currentStep) * kImageTurnStep) <= 0.75 * kImageTurnStep)
        return currentStep;
    return std::lround(a / kImageTurnStep);
}

} // namespace tarvo
