#include "catalogue/FileIdentity.h"

#include "catalogue/NativePath.h"

#include <sys/stat.h>

namespace {
int64_t nanoseconds(const timespec& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(NativePath::fromQString(path).c_str(), &st) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.m_device = st.st_dev;
    identity.m_inode = st.st_ino;
    identity.m_size = st.st_size;
    // The change time is kept too: a tool that writes a file in place may set its modification time
    // back, but nothing sets the change time.
    identity.m_modifiedNs = nanoseconds(st.st_mtim);
    identity.m_changedNs = nanoseconds(st.st_ctim);
    return identity;
}
