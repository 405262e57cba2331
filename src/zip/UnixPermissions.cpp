/*
 * Reads and changes the modes of extracted items. Reading follows links through stat. Changing
 * opens the item without following a link, checks that it is a regular file, and applies fchmod to
 * that same descriptor, with the new mode passed through safeMode.
 */
#include "zip/UnixPermissions.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UnixPermissions {

namespace {
constexpr int32_t kNotAFile = -43;
}

int32_t getUnixPermissionsFromFile(const std::filesystem::path& item, int32_t& mode)
{
    struct stat st
    {
    };
    if (::stat(item.c_str(), &st) != 0)
        return kNotAFile;
    mode = static_cast<int32_t>(st.st_mode & 0xFFFF);
    return 0;
}

int32_t updateUnixPermissions(const std::filesystem::path& item, int32_t keepMask, int32_t added)
{
    // Opened without following a link, so the mode lands on the file that was checked.
    const int fd = ::open(item.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return kNotAFile;
    struct stat st
    {
    };
    int32_t result = kNotAFile;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // E.g. keepMask 0 with added 0755 gives 0755, which safeMode keeps, while added 04000
        // alone becomes 0600.
        const uint32_t mode =
            (static_cast<uint32_t>(added) | (static_cast<uint32_t>(keepMask) & st.st_mode)) & 0xFFFF;
        result = ::fchmod(fd, safeMode(mode)) == 0 ? 0 : -errno;
    }
    ::close(fd);
    return result;
}

} // namespace UnixPermissions
