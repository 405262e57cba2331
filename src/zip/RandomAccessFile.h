#pragma once

#include <cstddef>
#include <cstdint>

// Bytes that can be read at any offset: an archive file on disk, or an archive held in memory
// (tests and fuzzing). A file opened for writing (the copy an archive is changed in) also takes
// writes at any offset; every other refuses them.
class RandomAccessFile
{
public:
    virtual ~RandomAccessFile() = default;

    virtual int64_t length() const = 0;
    // Copies up to `count` bytes from `offset` into `into` and returns how many were copied: fewer
    // at the end of the file, 0 at or beyond it, and 0 for an offset below 0.
    virtual std::size_t readAt(int64_t offset, void* into, std::size_t count) const = 0;

    // Writes all `count` bytes at `offset`; false when they did not all reach the file.
    virtual bool writeAt(int64_t, const void*, std::size_t) { return false; }
    // Cuts or lengthens the file.
    virtual bool setLength(int64_t) { return false; }
    // Puts what was written on the disk.
    virtual bool sync() { return false; }
};
