/*
 * Computes both checksums so they can be continued over successive pieces. CRC-32 is handed to
 * zlib in bounded slices; CRC-16 runs byte by byte through a lookup table built at compile time.
 */
#include "zip/ZipChecksums.h"

#include <array>
#include <zlib.h>

namespace ZipChecksums {

uint32_t crc32(uint32_t previous, std::string_view data)
{
    uLong crc = previous;
    const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
    std::size_t left = data.size();
    // zlib takes a 32-bit length; feed longer strings in slices.
    while (left > 0) {
        // Slices are at most 2^30 bytes, which fits zlib's length type: a string of 2^31 + 5 bytes
        // takes slices of 2^30, 2^30 and 5.
        const uInt slice = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
        crc = ::crc32(crc, bytes, slice);
        bytes += slice;
        left -= slice;
    }
    return static_cast<uint32_t>(crc);
}

namespace {

constexpr std::array<uint16_t, 256> makeCrc16Table()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // Each entry is the CRC of one byte placed in the high bits and shifted through eight
        // rounds of the polynomial.
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr auto kCrc16Table = makeCrc16Table();

} // namespace

uint16_t crc16(uint16_t previous, std::string_view data)
{
    uint16_t crc = previous;
    for (const char c : data)
        crc = static_cast<uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ static_cast<uint8_t>(c)) & 0xFF]);
    return crc;
}

} // namespace ZipChecksums
