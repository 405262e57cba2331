/*
 * Wraps a POSIX file descriptor as a RandomAccessFile. openForReading accepts only regular files
 * and records their size once, from fstat. createTemporary makes a new, uniquely named empty file
 * that takes writes. Reads and writes go through pread and pwrite at explicit offsets, so calls
 * share no file position. The cached size grows with writes past the end and follows setLength,
 * and the destructor closes the descriptor.
 */
#include "zip/PosixFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<PosixFile> PosixFile::openForReading(const std::filesystem::path& path)
{
    // Without waiting: a pipe or a device would otherwise hold the open until someone writes to it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st
    {
    };
    // Uses fstat on the open descriptor, not stat on the path, so the check applies to the file
    // actually opened; a folder, pipe or device is closed and refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<PosixFile>(new PosixFile(fd, static_cast<int64_t>(st.st_size), false));
}

std::unique_ptr<PosixFile> PosixFile::createTemporary(const std::filesystem::path& folder,
                                                      const std::string& prefix,
                                                      std::filesystem::path& created)
{
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    // mkostemp fills in the six X characters of `pattern` in place and creates the file
    // exclusively, so `created` is set only after it succeeds.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    created = pattern;
    return std::unique_ptr<PosixFile>(new PosixFile(fd, 0, true));
}

PosixFile::~PosixFile()
{
    ::close(fd);
}

std::size_t PosixFile::readAt(int64_t offset, void* into, std::size_t count) const
{
    if (offset < 0)
        return 0;
    auto* out = static_cast<char*>(into);
    std::size_t done = 0;
    // Loops because pread may return fewer bytes than asked. An interruption by a signal retries,
    // while end of file or another error stops with the count so far.
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool PosixFile::writeAt(int64_t offset, const void* from, std::size_t count)
{
    if (!writable || offset < 0)
        return false;
    const auto* in = static_cast<const char*>(from);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, in + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // The size follows even a partial write; e.g. size 100 and 50 bytes written at offset 90 give
    // 140.
    if (done > 0 && offset + static_cast<int64_t>(done) > size)
        size = offset + static_cast<int64_t>(done);
    return done == count;
}

bool PosixFile::setLength(int64_t length)
{
    if (!writable || length < 0 || ::ftruncate(fd, static_cast<off_t>(length)) != 0)
        return false;
    size = length;
    return true;
}

bool PosixFile::sync()
{
    // A read-only or sealed file never syncs and reports false.
    return writable && ::fsync(fd) == 0;
}
