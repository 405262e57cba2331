#include "zip/PosixFile.h"

#include <cerrno>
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
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<PosixFile>(new PosixFile(fd, static_cast<int64_t>(st.st_size)));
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
