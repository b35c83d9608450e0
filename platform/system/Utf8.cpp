/*
 * Checks UTF-8 strictly and repairs it byte by byte. utf8SequenceLength decodes one sequence and
 * returns its length, or 0 if it is malformed. isValidUtf8 walks the string with it, and
 * toValidUtf8 uses it again to copy good sequences and replace each bad byte with U+FFFD.
 */
#include "platform/system/Utf8.h"

#include <cstdint>

namespace tarvo {

std::size_t utf8SequenceLength(std::string_view s) {
    if (s.empty())
        return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c < 0x80)
        return 1;
    std::size_t len = 0;
    std::uint32_t cp = 0, min = 0;
    // The lead byte's high bits give the length and its low bits the first payload bits. min is
    // the smallest code point that needs that many bytes.
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else
        return 0;
    // A sequence cut short by the end of s counts as malformed.
    if (s.size() < len)
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Example: C0 80 decodes to 0, below min 0x80, so the overlong form is refused. ED A0 80
    // decodes to 0xD800, a surrogate, and is refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool isValidUtf8(std::string_view s) {
    while (!s.empty()) {
        const std::size_t n = utf8SequenceLength(s);
        if (n == 0)
            return false;
        s.remove_prefix(n);
    }
    return true;
}

std::string toValidUtf8(std::string_view s) {
    // Valid input is copied in one step, skipping the loop below.
    if (isValidUtf8(s))
        return std::string(s);
    std::string out;
    // Each replacement adds three bytes in place of one, so the reserve is only a first guess.
    out.reserve(s.size() + 8);
    while (!s.empty()) {
        const std::size_t n = utf8SequenceLength(s);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a good sequence right after a bad byte survives. For
            // example, FF 41 becomes U+FFFD followed by "A".
            s.remove_prefix(1);
        } else {
            out.append(s.substr(0, n));
            s.remove_prefix(n);
        }
    }
    return out;
}

} // namespace tarvo
