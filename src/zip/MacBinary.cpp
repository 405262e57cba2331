/*
 * Recognizes MacBinary headers and builds one from an AppleDouble companion. level works on a
 * big-endian copy. It rejects the header unless its fixed zero bytes, fork lengths and name length
 * fit, then grades it by its CRC-16, its signature and its minimum reader version. fromAppleDouble
 * checks the companion's magic, version and two descriptors, which are the Finder information and
 * then the resource fork. It copies the Finder fields into their MacBinary places and returns
 * where the resource fork starts.
 */
#include "zip/MacBinary.h"

#include "zip/MacTime.h"
#include "zip/ZipChecksums.h"

namespace MacBinary {

namespace {

constexpr uint32_t kMacBinaryIII = 0x6D42494E; // "mBIN"
constexpr uint8_t kNewestReadableVersion = 130;
constexpr uint8_t kLongestMacBinaryIName = 31;
constexpr uint8_t kLongestName = 63;

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kAppleDoubleVersion = 0x00020000;
constexpr int16_t kDescriptorCount = 2;
constexpr uint32_t kFinderInfoId = 9;
constexpr int32_t kFinderInfoLength = 32;
constexpr uint32_t kRsrcForkId = 2;
constexpr uint32_t kFinderInfoUsed = 26; // type to location and folder, then script and flags

bool isCandidate(const ByteBuffer& h)
{
    const uint8_t nameLength = h.byteAt(kNameLength);
    return h.byteAt(0) == 0 && h.byteAt(82) == 0 && h.uint16At(126) == 0 && h.int32At(kDataForkLength) >= 0 &&
           h.int32At(kRsrcForkLength) >= 0 && nameLength >= 1 && nameLength <= kLongestName;
}

} // namespace

int32_t level(const ByteBuffer& header, bool supportMB1)
{
    // A copy, so setting the byte order leaves the caller's buffer as it was.
    ByteBuffer h = header;
    h.setOrder(ByteBuffer::Order::BigEndian);
    if (h.size() < kHeaderSize || !isCandidate(h))
        return 0;
    if (crc(h, kCrc) == h.uint16At(kCrc)) {
        if (h.uint32At(kSignature) != kMacBinaryIII)
            return 2;
        return h.byteAt(kMinimumVersion) <= kNewestReadableVersion ? 3 : 4;
    }
    return supportMB1 && h.byteAt(kNameLength) <= kLongestMacBinaryIName ? 1 : 0;
}

int32_t crc(const ByteBuffer& buffer, int32_t n)
{
    return ZipChecksums::crc16(0, buffer.stringAt(0, static_cast<std::size_t>(n)));
}

int32_t resourceForkOffset(const ByteBuffer& header)
{
    const uint32_t dataLength = header.uint32At(kDataForkLength);
    // Adding 255 and clearing the low seven bits gives 128 plus the data length rounded up to 128:
    // 0 bytes give 128, 1 to 128 bytes give 256, and 129 bytes give 384.
    return static_cast<int32_t>((dataLength + 255) & 0xFFFFFF80u);
}

bool fromAppleDouble(std::string_view data, std::optional<int64_t> unixModificationTime,
                     int32_t utcOffsetMinutes, ByteBuffer& mbHdr, int32_t& rsrcOffset)
{
    // Reset first, so a rejected companion still leaves a zeroed header.
    mbHdr = ByteBuffer(kHeaderSize, ByteBuffer::Order::BigEndian);
    if (data.size() < kAppleDoubleHeaderSize)
        return false;
    const ByteBuffer ad(data, ByteBuffer::Order::BigEndian);
    if (ad.uint32At(0) != kAppleDoubleMagic || ad.uint32At(4) != kAppleDoubleVersion ||
        ad.int16At(24) != kDescriptorCount || ad.uint32At(26) != kFinderInfoId ||
        ad.int32At(34) < kFinderInfoLength || ad.uint32At(38) != kRsrcForkId)
        return false;
    // The Finder information must lie within the bytes given, wherever its descriptor points.
    const uint32_t f = ad.uint32At(30);
    // Example: with 82 bytes and the Finder information at 50, 32 bytes remain, enough for the 26
    // used; at 60 only 22 remain, and the companion is rejected.
    if (f > ad.size() || ad.size() - f < kFinderInfoUsed)
        return false;

    mbHdr.setStringAt(kFileType, ad.stringAt(f, 16));
    mbHdr.setByteAt(kScript, ad.byteAt(f + 24));
    mbHdr.setByteAt(kExtendedFlags, ad.byteAt(f + 25));
    // The second byte of the copied flags lands at 74. MacBinary keeps that low byte at 101, so it
    // moves there and offset 74 is cleared.
    mbHdr.setByteAt(kFinderFlagsLow, mbHdr.byteAt(kFinderFlagsHigh + 1));
    mbHdr.setByteAt(kFinderFlagsHigh + 1, 0);
    if (unixModificationTime) {
        const uint32_t t = MacTime::macSecondsFromUnix(*unixModificationTime, utcOffsetMinutes);
        mbHdr.setUInt32At(kCreationDate, t);
        mbHdr.setUInt32At(kModificationDate, t);
    }
    // The second descriptor, whose id is at 38, holds the resource fork's offset at 42 and its
    // length at 46.
    rsrcOffset = ad.int32At(42);
    mbHdr.setUInt32At(kRsrcForkLength, ad.uint32At(46));
    return true;
}

} // namespace MacBinary
