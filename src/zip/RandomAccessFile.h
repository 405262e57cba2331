#pragma once

#include <cstddef>
#include <cstdint>

// Bytes that can be read at any offset: an archive file on disk, or an archive held in memory
// (tests and fuzzing).
class RandomAccessFile
{
public:
    virtual ~RandomAccessFile() = default;

    virtual int64_t length() const = 0;
    // Copies up to `count` bytes from `offset` into `into` and returns how many were copied: fewer
    // at the end of the file, 0 at or beyond it, and 0 for an offset below 0.
    virtual std::size_t readAt(int64_t offset, void* into, std::size_t count) const = 0;
};
