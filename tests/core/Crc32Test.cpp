// The data files' checksum: equal to zlib's CRC-32 whatever the length, the alignment or where a
// sum is carried on, so files written with zlib's are read back and vice versa.
#include "platform/core/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace tarvo {
namespace {

std::uint32_t zlibCrc(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(::crc32_z(crc, data, static_cast<z_size_t>(size)));
}

std::vector<unsigned char> randomBytes(std::size_t size) {
    std::mt19937 random(20261215);
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

TEST(Crc32, EqualsZlibsAtEveryLengthAndAlignment) {
    const auto bytes = randomBytes(5000);
    // around the 64-byte start of folding and its 16-byte steps, and long runs
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 1000, 4096, 4903};
    for (std::size_t offset = 0; offset < 4; ++offset) {
        for (std::size_t size : sizes) {
            EXPECT_EQ(crc32(0, bytes.data() + offset, size), zlibCrc(0, bytes.data() + offset, size))
                << size << " bytes at offset " << offset;
        }
    }
    const std::vector<unsigned char> ones(300, 0xFF);
    EXPECT_EQ(crc32(0, ones.data(), ones.size()), zlibCrc(0, ones.data(), ones.size()));
    EXPECT_EQ(crc32(0, "123456789", 9), 0xCBF43926u); // the check value of the standard
}

TEST(Crc32, CarriesOnAcrossPieces) {
    const auto bytes = randomBytes(3000);
    const std::uint32_t whole = zlibCrc(0, bytes.data(), bytes.size());
    for (std::size_t cut : {1u, 37u, 64u, 200u, 2999u}) {
        const std::uint32_t first = crc32(0, bytes.data(), cut);
        EXPECT_EQ(crc32(first, bytes.data() + cut, bytes.size() - cut), whole) << "cut at " << cut;
    }
}

TEST(Crc32, TheChecksumFieldCountsAsZero) {
    auto bytes = randomBytes(1000);
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::uint32_t sum = crc32WithFieldZeroed(view, 28);
    bytes[28] ^= 0x5A; // whatever the field holds
    EXPECT_EQ(crc32WithFieldZeroed(view, 28), sum);
    bytes[28] = bytes[29] = bytes[30] = bytes[31] = 0;
    EXPECT_EQ(sum, zlibCrc(0, bytes.data(), bytes.size()));
    bytes[500] ^= 1; // any other byte counts
    EXPECT_NE(crc32WithFieldZeroed(view, 28), sum);
    // too short to hold the field: summed as it is
    EXPECT_EQ(crc32WithFieldZeroed(view.substr(0, 30), 28), zlibCrc(0, bytes.data(), 30));
}

} // namespace
} // namespace tarvo
