/*
 * Declares ByteBuffer. All its typed getters and setters go through readUnsigned, writeUnsigned or
 * a plain copy, and each of those calls check first, so one range test guards every access. The
 * byte order is a field that can change at any time and applies only to later calls.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fixed-size block of bytes read and written as integers in one byte order: ZIP records are
// little-endian, MacBinary and AppleDouble headers big-endian. Every access is bounds-checked and
// throws std::out_of_range instead of touching memory outside the block.
class ByteBuffer
{
public:
    enum class Order
    {
        LittleEndian,
        BigEndian
    };

    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size, Order order = Order::LittleEndian);
    ByteBuffer(std::string_view bytes, Order order);

    std::size_t size() const { return content.size(); }
    Order order() const { return byteOrder; }
    void setOrder(Order order) { byteOrder = order; }

    uint8_t* data() { return content.data(); }
    const uint8_t* data() const { return content.data(); }

    uint8_t byteAt(std::size_t offset) const { return static_cast<uint8_t>(readUnsigned(offset, 1)); }
    uint16_t uint16At(std::size_t offset) const { return static_cast<uint16_t>(readUnsigned(offset, 2)); }
    int16_t int16At(std::size_t offset) const { return static_cast<int16_t>(uint16At(offset)); }
    uint32_t uint32At(std::size_t offset) const { return readUnsigned(offset, 4); }
    int32_t int32At(std::size_t offset) const { return static_cast<int32_t>(uint32At(offset)); }
    std::string stringAt(std::size_t offset, std::size_t length) const;

    void setByteAt(std::size_t offset, uint8_t value);
    void setUInt16At(std::size_t offset, uint16_t value);
    void setUInt32At(std::size_t offset, uint32_t value);
    void setStringAt(std::size_t offset, std::string_view bytes);

    // Compares the content and the byte order together, so equal bytes labelled with different
    // orders are unequal.
    bool operator==(const ByteBuffer& other) const = default;

private:
    void check(std::size_t offset, std::size_t length) const
    {
        // The test is written as length > size - offset once offset ≤ size is known, so offset +
        // length can never overflow. An offset equal to the size with length 0 passes.
        if (offset > content.size() || length > content.size() - offset)
            outOfRange();
    }
    [[noreturn]] static void outOfRange();
    uint32_t readUnsigned(std::size_t offset, std::size_t width) const
    {
        check(offset, width);
        uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Builds the value most significant byte first, shifting left at each step.
            // Little-endian therefore starts at the last byte, so 34 12 at offset 0 reads as
            // 0x1234.
            const std::size_t at = byteOrder == Order::LittleEndian ? offset + width - 1 - i : offset + i;
            value = (value << 8) | content[at];
        }
        return value;
    }
    void writeUnsigned(std::size_t offset, std::size_t width, uint32_t value);

    std::vector<uint8_t> content;
    Order byteOrder = Order::LittleEndian;
};
