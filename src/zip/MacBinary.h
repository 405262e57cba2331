#pragma once

#include "zip/ByteBuffer.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The 128-byte MacBinary header (big-endian) that carries a Mac file's name, Finder information,
// dates and fork lengths, and the AppleDouble header that a companion member carries instead.
namespace MacBinary {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kAppleDoubleHeaderSize = 82;

// Offsets into the header.
constexpr std::size_t kNameLength = 1;
constexpr std::size_t kFileType = 65;
constexpr std::size_t kFileCreator = 69;
constexpr std::size_t kFinderFlagsHigh = 73;
constexpr std::size_t kProtected = 81;
constexpr std::size_t kDataForkLength = 83;
constexpr std::size_t kRsrcForkLength = 87;
constexpr std::size_t kCreationDate = 91;
constexpr std::size_t kModificationDate = 95;
constexpr std::size_t kFinderFlagsLow = 101;
constexpr std::size_t kSignature = 102;
constexpr std::size_t kScript = 106;
constexpr std::size_t kExtendedFlags = 107;
constexpr std::size_t kMinimumVersion = 123;
constexpr std::size_t kCrc = 124;

// 0 not a header, 1 MacBinary I (only with supportMB1), 2 MacBinary II, 3 MacBinary III,
// 4 MacBinary III asking for a reader newer than version 130.
int32_t level(const ByteBuffer& header, bool supportMB1);

// The CRC-16 of bytes 0 to n - 1 (XMODEM form), 0 to 65,535.
int32_t crc(const ByteBuffer& buffer, int32_t n);

// Where the resource fork of a MacBinary member starts: 128 plus the data fork rounded up to 128.
int32_t resourceForkOffset(const ByteBuffer& header);

// Builds a header from the first 82 bytes of an AppleDouble companion: Finder information, the
// resource fork's length and, from the Unix modification time when there is one, both dates.
// Returns false when the header is not one this library reads, or its Finder information lies
// outside the 82 bytes; mbHdr holds a zeroed header even then.
bool fromAppleDouble(std::string_view data, std::optional<int64_t> unixModificationTime,
                     int32_t utcOffsetMinutes, ByteBuffer& mbHdr, int32_t& rsrcOffset);

} // namespace MacBinary
