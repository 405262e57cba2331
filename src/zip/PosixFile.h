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

    int64_t length() const override { return m_length; }
    std::size_t readAt(int64_t offset, void* into, std::size_t count) const override;

private:
    PosixFile(int fd, int64_t length) : m_fd(fd), m_length(length) {}

    int m_fd;
    int64_t m_length;
};
