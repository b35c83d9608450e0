#include "platform/core/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARVO_CRC32_FOLDS 1
#endif

namespace tarvo {

namespace {

std::uint32_t tableCrc32(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(::crc32_z(crc, data, static_cast<z_size_t>(size)));
}

#if TARVO_CRC32_FOLDS

#define TARVO_FOLDING __attribute__((target("pclmul,sse4.1")))

TARVO_FOLDING inline __m128i load(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// `a` carried over the next block(s) and added to `next`: its low and high halves multiplied by
// their constants.
TARVO_FOLDING inline __m128i fold(__m128i a, __m128i constants, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(a, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(a, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// Folding with carry-less multiplies (the method of Gopal et al., "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ", Intel 2009), on the bit-reflected polynomial 0xEDB88320. `state` is
// the running remainder (the CRC inverted); `size` is a multiple of 16 and at least 64.
TARVO_FOLDING std::uint32_t foldedRemainder(std::uint32_t state, const unsigned char* data, std::size_t size) {
    // x^(4*128+32) and x^(4*128-32) mod P, reflected and shifted; then the same for one block of
    // 128 bits; then x^64 mod P; then P and Barrett's mu.
    const __m128i fourBlocks = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i oneBlock = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i toSixtyFour = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i polynomial = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x2 = load(data + 16);
    __m128i x3 = load(data + 32);
    __m128i x4 = load(data + 48);
    data += 64;
    size -= 64;
    while (size >= 64) {
        x1 = fold(x1, fourBlocks, load(data));
        x2 = fold(x2, fourBlocks, load(data + 16));
        x3 = fold(x3, fourBlocks, load(data + 32));
        x4 = fold(x4, fourBlocks, load(data + 48));
        data += 64;
        size -= 64;
    }
    x1 = fold(x1, oneBlock, x2);
    x1 = fold(x1, oneBlock, x3);
    x1 = fold(x1, oneBlock, x4);
    for (; size >= 16; data += 16, size -= 16)
        x1 = fold(x1, oneBlock, load(data));

    // 128 bits to 64, then Barrett's reduction to 32.
    x2 = _mm_clmulepi64_si128(x1, oneBlock, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, low32);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, toSixtyFour, 0x00), x2);
    x2 = _mm_and_si128(x1, low32);
    x2 = _mm_clmulepi64_si128(x2, polynomial, 0x10);
    x2 = _mm_and_si128(x2, low32);
    x2 = _mm_clmulepi64_si128(x2, polynomial, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool processorFolds() {
    static const bool folds = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return folds;
}

#endif

} // namespace

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
#if TARVO_CRC32_FOLDS
    if (size >= 64 && processorFolds()) {
        const std::size_t folded = size & ~std::size_t{15};
        crc = ~foldedRemainder(~crc, bytes, folded);
        bytes += folded;
        size -= folded;
    }
#endif
    return size ? tableCrc32(crc, bytes, size) : crc;
}

std::uint32_t crc32WithFieldZeroed(std::string_view bytes, std::size_t checksumAt) {
    if (bytes.size() < checksumAt + 4)
        return crc32(0, bytes.data(), bytes.size());
    constexpr unsigned char zero[4] = {0, 0, 0, 0};
    std::uint32_t crc = crc32(0, bytes.data(), checksumAt);
    crc = crc32(crc, zero, sizeof zero);
    return crc32(crc, bytes.data() + checksumAt + 4, bytes.size() - checksumAt - 4);
}

} // namespace tarvo
