#pragma once

#include "zip/RandomAccessFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The open archive stream: a position over a random-access file, read and written in little-endian
// order as ZIP records are. Reads never go outside the file: a read at the end returns fewer bytes,
// and the integer reads count missing bytes as zero. A write that does not reach the file leaves the
// position where it was and is remembered (writeFailed), so a whole series of writes is checked once.
class BinaryStream
{
public:
    explicit BinaryStream(std::unique_ptr<RandomAccessFile> source) : file(std::move(source)) {}

    int64_t length() const { return file->length(); }
    int64_t position() const { return cursor; }
    void setPosition(int64_t position) { cursor = position; }
    void skip(int64_t count) { cursor += count; }
    bool eof() const { return cursor >= length(); }

    // Reads up to `count` bytes from the position and moves past them.
    std::string read(std::size_t count);
    std::size_t read(void* into, std::size_t count);
    uint16_t readUInt16();
    int16_t readInt16() { return static_cast<int16_t>(readUInt16()); }
    uint32_t readUInt32();
    int32_t readInt32() { return static_cast<int32_t>(readUInt32()); }

    // Writes at the position and moves past the bytes written.
    bool write(std::string_view bytes);
    bool writeUInt16(uint16_t value);
    bool writeUInt32(uint32_t value);
    // Cuts the file at `length`.
    bool setLength(int64_t length);
    bool writeFailed() const { return failed; }
    void clearWriteFailure() { failed = false; }

    RandomAccessFile& source() { return *file; }

private:
    std::unique_ptr<RandomAccessFile> file;
    int64_t cursor = 0;
    bool failed = false;
};
