#include "zip/ArchiveRewrite.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyPiece = 1 << 20;

// The permissions a new file gets: read and write for all, less the process's file-creation mask
// (read from the kernel, since setting the mask to learn it would race with other threads).
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Umask:"))
            return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

bool syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

ArchiveRewrite::ArchiveRewrite(fs::path file) : archive(std::move(file)) {}

ArchiveRewrite::~ArchiveRewrite()
{
    discard();
}

std::unique_ptr<PosixFile> ArchiveRewrite::createCopy(fs::path& path) const
{
    const fs::path folder = archive.has_parent_path() ? archive.parent_path() : fs::path(".");
    auto copy = PosixFile::createTemporary(folder, "." + archive.filename().string() + ".", path);
    if (!copy)
        return nullptr;
    struct stat st
    {
    };
    ::fchmod(copy->descriptor(), ::stat(archive.c_str(), &st) == 0 ? (st.st_mode & 07777) : newFileMode());
    return copy;
}

void ArchiveRewrite::use(const fs::path& path)
{
    if (path != temporary)
        discard();
    temporary = path;
}

void ArchiveRewrite::remove(const fs::path& path)
{
    if (!path.empty())
        ::unlink(path.c_str());
}

bool ArchiveRewrite::commit(PosixFile& copy)
{
    if (!active() || !copy.sync())
        return false;
    if (::rename(temporary.c_str(), archive.c_str()) != 0)
        return false;
    temporary.clear();
    copy.seal();
    // The rename is the change; a failure to put it on the disk leaves it to the file system.
    syncFolder(archive.has_parent_path() ? archive.parent_path() : fs::path("."));
    return true;
}

void ArchiveRewrite::discard()
{
    remove(temporary);
    temporary.clear();
}

bool ArchiveRewrite::copyBytes(const RandomAccessFile& from, int64_t fromOffset, RandomAccessFile& to,
                               int64_t toOffset, int64_t length)
{
    const auto* in = dynamic_cast<const PosixFile*>(&from);
    auto* out = dynamic_cast<PosixFile*>(&to);
    if (in && out && length > 0 && out->setLength(std::max(out->length(), toOffset))) {
        // The kernel copies without the bytes passing through here (and may share them on file
        // systems that can).
        loff_t src = fromOffset;
        loff_t dst = toOffset;
        int64_t left = length;
        while (left > 0) {
            const ssize_t n = ::copy_file_range(in->descriptor(), &src, out->descriptor(), &dst,
                                                static_cast<size_t>(left), 0);
            if (n <= 0)
                break;
            left -= n;
        }
        if (left == 0)
            return out->setLength(std::max(out->length(), toOffset + length));
        fromOffset = src;
        toOffset = dst;
        length = left;
    }
    std::string buffer(static_cast<std::size_t>(std::min<int64_t>(std::max<int64_t>(length, 0), kCopyPiece)),
                       '\0');
    while (length > 0) {
        const auto piece = static_cast<std::size_t>(std::min<int64_t>(length, kCopyPiece));
        if (from.readAt(fromOffset, buffer.data(), piece) != piece ||
            !to.writeAt(toOffset, buffer.data(), piece))
            return false;
        fromOffset += static_cast<int64_t>(piece);
        toOffset += static_cast<int64_t>(piece);
        length -= static_cast<int64_t>(piece);
    }
    return true;
}
