/*
 * Implements the stream's reads and writes over the file's readAt and writeAt, moving the cursor
 * only by what actually moved. The integer forms are built on the byte forms, and every failed
 * write sets the flag that writeFailed reports.
 */
#include "zip/BinaryStream.h"

std::size_t BinaryStream::read(void* into, std::size_t count)
{
    const std::size_t n = file->readAt(cursor, into, count);
    cursor += static_cast<int64_t>(n);
    return n;
}

std::string BinaryStream::read(std::size_t count)
{
    // Never allocate more than the file can give: a length field may claim anything.
    const int64_t left = length() - cursor;
    if (left <= 0 || cursor < 0)
        return {};
    // Clamps the count to the bytes left. With the cursor at 90 in a 100-byte file and a count of
    // 4000, only 10 bytes are allocated and read.
    if (static_cast<uint64_t>(left) < count)
        count = static_cast<std::size_t>(left);
    std::string bytes(count, '\0');
    bytes.resize(read(bytes.data(), count));
    return bytes;
}

uint16_t BinaryStream::readUInt16()
{
    unsigned char b[2] = {0, 0};
    read(b, sizeof b);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t BinaryStream::readUInt32()
{
    unsigned char b[4] = {0, 0, 0, 0};
    read(b, sizeof b);
    // b[3] is widened before the 24-bit shift, so a top byte of 0x80 or more cannot shift into the
    // sign bit of int.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

bool BinaryStream::write(std::string_view bytes)
{
    if (!file->writeAt(cursor, bytes.data(), bytes.size())) {
        failed = true;
        return false;
    }
    cursor += static_cast<int64_t>(bytes.size());
    return true;
}

bool BinaryStream::writeUInt16(uint16_t value)
{
    const char b[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    return write(std::string_view(b, sizeof b));
}

bool BinaryStream::writeUInt32(uint32_t value)
{
    return writeUInt16(static_cast<uint16_t>(value & 0xFFFF)) &&
           writeUInt16(static_cast<uint16_t>(value >> 16));
}

bool BinaryStream::setLength(int64_t length)
{
    if (file->setLength(length))
        return true;
    failed = true;
    return false;
}
