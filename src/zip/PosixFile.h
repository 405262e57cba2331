#pragma once

#include "zip/RandomAccessFile.h"

#include <filesystem>
#include <memory>

// A regular file on disk: an archive opened for reading, or the temporary copy an archive is
// changed in, which takes writes until it is sealed.
class PosixFile : public RandomAccessFile
{
public:
    // Null when the path cannot be opened or is not a regular file.
    static std::unique_ptr<PosixFile> openForReading(const std::filesystem::path& path);
    // A new empty file, readable and writable, with a name of its own in `folder` that starts with
    // `prefix`; null when the folder takes no new file. `created` receives its path.
    static std::unique_ptr<PosixFile> createTemporary(const std::filesystem::path& folder,
                                                      const std::string& prefix,
                                                      std::filesystem::path& created);
    ~PosixFile() override;

    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    int64_t length() const override { return size; }
    std::size_t readAt(int64_t offset, void* into, std::size_t count) const override;
    bool writeAt(int64_t offset, const void* from, std::size_t count) override;
    bool setLength(int64_t length) override;
    bool sync() override;

    // From now on the file refuses every write.
    void seal() { writable = false; }
    int descriptor() const { return fd; }

private:
    PosixFile(int fd, int64_t length, bool writable) : fd(fd), size(length), writable(writable) {}

    int fd;
    int64_t size;
    bool writable;
};
