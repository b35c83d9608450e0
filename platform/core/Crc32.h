#pragma once
// The CRC-32 of ISO 3309 (zlib's `crc32`), which the program's data files carry to show they arrived
// whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvo {

// The CRC-32 of `size` bytes at `data`, carried on from `crc` (0 to start; the result of the bytes
// before to go on): equal to zlib's crc32_z. A processor with a carry-less multiply folds 64 bytes
// a step, some twenty times quicker than zlib's tables; others use zlib.
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size);

// The CRC-32 of a file that keeps its own checksum in the four bytes at `checksumAt`, those bytes
// counted as zero (a file too short to hold the field is summed as it is).
std::uint32_t crc32WithFieldZeroed(std::string_view bytes, std::size_t checksumAt);

} // namespace tarvo
