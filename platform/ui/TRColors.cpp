/*
 * Turns 0xRRGGBB values into QColor with a clamped alpha, and a colour into a 1 by 1 image.
 */
#include "platform/ui/TRColors.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

QColor colorWithHex(std::uint32_t value) { return colorWithHexAlpha(value, 1.0); }

QColor colorWithHexAlpha(std::uint32_t value, double alpha) {
    if (!std::isfinite(alpha))
        alpha = 1.0;
    QColor c;
    // For 0x2486F8, red is 0x24/255≈0.141, green is 0x86/255≈0.525 and blue is 0xF8/255≈0.973.
    c.setRgbF(static_cast<float>(((value >> 16) & 0xFF) / 255.0), static_cast<float>(((value >> 8) & 0xFF) / 255.0),
              static_cast<float>((value & 0xFF) / 255.0), static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QImage imageWithColor(const QColor& color) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    // An invalid colour fills the pixel with transparent.
    image.fill(color.isValid() ? color : QColor(Qt::transparent));
    return image;
}

} // namespace tarvo
