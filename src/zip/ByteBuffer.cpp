/*
 * Holds the constructors, the throwing bounds failure and the writes of ByteBuffer. Each write
 * checks its range before it touches a byte.
 */
#include "zip/ByteBuffer.h"

#include <cstring>
#include <stdexcept>

ByteBuffer::ByteBuffer(std::size_t size, Order order) : content(size, 0), byteOrder(order) {}

ByteBuffer::ByteBuffer(std::string_view bytes, Order order)
    : content(bytes.begin(), bytes.end()), byteOrder(order)
{
}

void ByteBuffer::outOfRange()
{
    throw std::out_of_range("ByteBuffer access outside the buffer");
}

void ByteBuffer::writeUnsigned(std::size_t offset, std::size_t width, uint32_t value)
{
    check(offset, width);
    for (std::size_t i = 0; i < width; ++i) {
        // Byte i holds bits 8i to 8i+7 of the value. Little-endian puts it at offset+i and
        // big-endian at offset+width-1-i, so 0x1234 at width 2 is stored as 34 12 or as 12 34.
        const std::size_t at = byteOrder == Order::LittleEndian ? offset + i : offset + width - 1 - i;
        content[at] = static_cast<uint8_t>(value >> (8 * i));
    }
}

std::string ByteBuffer::stringAt(std::size_t offset, std::size_t length) const
{
    check(offset, length);
    return std::string(reinterpret_cast<const char*>(content.data()) + offset, length);
}

void ByteBuffer::setByteAt(std::size_t offset, uint8_t value)
{
    writeUnsigned(offset, 1, value);
}

void ByteBuffer::setUInt16At(std::size_t offset, uint16_t value)
{
    writeUnsigned(offset, 2, value);
}

void ByteBuffer::setUInt32At(std::size_t offset, uint32_t value)
{
    writeUnsigned(offset, 4, value);
}

void ByteBuffer::setStringAt(std::size_t offset, std::string_view bytes)
{
    check(offset, bytes.size());
    // memcpy is skipped for empty input, whose data pointer may be null.
    if (!bytes.empty())
        std::memcpy(content.data() + offset, bytes.data(), bytes.size());
}
