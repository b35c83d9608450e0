#pragma once
// The colour functions and the palette of the interface.
#include <QColor>
#include <QImage>
#include <cstdint>

namespace tarvo {

// The palette, as 0xRRGGBB.
namespace TRPalette {
inline constexpr std::uint32_t kNavy = 0x0F1C2C;  // screens and menus
inline constexpr std::uint32_t kPanel = 0x1F3B58; // panels, popups, selected rows
inline constexpr std::uint32_t kBlue = 0x2486F8;  // accent and interactive
inline constexpr std::uint32_t kSun = 0xFBE85D;
inline constexpr std::uint32_t kMoon = 0xBEBEBE; // also secondary text
inline constexpr std::uint32_t kEquinox = 0x00FF80;
inline constexpr std::uint32_t kJuneSolstice = 0xE60026;
inline constexpr std::uint32_t kDecemberSolstice = 0x739BD0;
} // namespace TRPalette

// Red ((v >> 16) & 0xFF) / 255, green ((v >> 8) & 0xFF) / 255, blue (v & 0xFF) / 255, alpha 1.
// Bits above the lowest 24 are ignored.
QColor colorWithHex(std::uint32_t value);
// The same channels with `alpha`, clamped to 0..1 (a non-finite alpha gives 1).
QColor colorWithHexAlpha(std::uint32_t value, double alpha);
// A 1 by 1 image filled with `color`.
QImage imageWithColor(const QColor& color);

} // namespace tarvo
