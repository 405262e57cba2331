#pragma once

#include "zip/ByteBuffer.h"
#include "zip/MacBinary.h"

#include <string>

// Mac headers for tests, built byte by byte.
namespace MacFixtures {

// The CRC-16 of MacBinary II headers (XMODEM: polynomial 0x1021, most significant bit first, from
// 0), bit by bit: the fixtures' own, independent of the library's table-driven routine.
inline uint16_t xmodemCrc16(const std::string& bytes)
{
    uint16_t crc = 0;
    for (const unsigned char c : bytes) {
        crc ^= static_cast<uint16_t>(c << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Puts a correct CRC into a MacBinary header.
inline void resign(ByteBuffer& h)
{
    h.setUInt16At(MacBinary::kCrc, xmodemCrc16(h.stringAt(0, MacBinary::kCrc)));
}

// A MacBinary II header with the given name, Finder type and creator, and fork lengths.
inline ByteBuffer macBinaryII(uint32_t dataLength, uint32_t rsrcLength, const std::string& name = "name",
                              const std::string& typeCreator = "JPEGogle")
{
    ByteBuffer h(MacBinary::kHeaderSize, ByteBuffer::Order::BigEndian);
    h.setByteAt(MacBinary::kNameLength, static_cast<uint8_t>(name.size()));
    h.setStringAt(2, name);
    h.setStringAt(MacBinary::kFileType, typeCreator);
    h.setUInt32At(MacBinary::kDataForkLength, dataLength);
    h.setUInt32At(MacBinary::kRsrcForkLength, rsrcLength);
    resign(h);
    return h;
}

// The first 82 bytes of an AppleDouble companion, its Finder information (type and creator
// "JPEGogle", the given flags, script 0x81, extended flags 0x04) right behind the descriptors.
inline std::string appleDouble(uint16_t finderFlags, uint32_t rsrcOffset, uint32_t rsrcLength)
{
    ByteBuffer ad(MacBinary::kAppleDoubleHeaderSize, ByteBuffer::Order::BigEndian);
    ad.setUInt32At(0, 0x00051607);
    ad.setUInt32At(4, 0x00020000);
    ad.setUInt16At(24, 2);
    ad.setUInt32At(26, 9);
    ad.setUInt32At(30, 50);
    ad.setUInt32At(34, 32);
    ad.setUInt32At(38, 2);
    ad.setUInt32At(42, rsrcOffset);
    ad.setUInt32At(46, rsrcLength);
    ad.setStringAt(50, "JPEGogle");
    ad.setUInt16At(58, finderFlags);
    ad.setByteAt(74, 0x81);
    ad.setByteAt(75, 0x04);
    return ad.stringAt(0, ad.size());
}

} // namespace MacFixtures
