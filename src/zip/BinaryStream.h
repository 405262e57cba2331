#pragma once

#include "zip/RandomAccessFile.h"

#include <cstdint>
#include <memory>
#include <string>

// The open archive stream: a position over a random-access file, read in little-endian order as
// ZIP records are. Reads never go outside the file: a read at the end returns fewer bytes, and the
// integer reads count missing bytes as zero.
class BinaryStream
{
public:
    explicit BinaryStream(std::unique_ptr<RandomAccessFile> file) : file(std::move(file)) {}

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

private:
    std::unique_ptr<RandomAccessFile> file;
    int64_t cursor = 0;
};
