#pragma once

#include "zip/RandomAccessFile.h"

#include <filesystem>
#include <memory>

// A regular file on disk, opened for reading.
class PosixFile : public RandomAccessFile
{
public:
    // Null when the path cannot be opened or is not a regular file.
    static std::unique_ptr<PosixFile> openForReading(const std::filesystem::path& path);
    ~PosixFile() override;

    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    int64_t length() const override { return size; }
    std::size_t readAt(int64_t offset, void* into, std::size_t count) const override;

private:
    PosixFile(int fd, int64_t length) : fd(fd), size(length) {}

    int fd;
    int64_t size;
};
