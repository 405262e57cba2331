#pragma once

#include <cstdint>
#include <string_view>

// The two checksums the library computes: the CRC-32 of ZIP and gzip, and the CRC-16 of MacBinary II
// headers (CCITT polynomial 0x1021, most significant bit first, the XMODEM form).
namespace ZipChecksums {

// Continues a CRC-32 from `previous` over `data`; 0 starts a new sum.
uint32_t crc32(uint32_t previous, std::string_view data);

// Continues a CRC-16 from `previous` over `data`; MacBinary headers start from 0.
uint16_t crc16(uint16_t previous, std::string_view data);

} // namespace ZipChecksums
