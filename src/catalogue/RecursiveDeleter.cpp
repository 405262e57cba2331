#include "catalogue/RecursiveDeleter.h"

#include "catalogue/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using OpenFolder = std::unique_ptr<DIR, int (*)(DIR*)>;

// Opens the folder named within `at` for reading, never through a link: null where no folder
// stands at the name now, or it cannot be opened.
OpenFolder openFolder(int at, const char* name)
{
    const int descriptor = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* folder = descriptor < 0 ? nullptr : ::fdopendir(descriptor);
    if (descriptor >= 0 && !folder)
        ::close(descriptor);
    return OpenFolder(folder, ::closedir);
}

// The names the open folder holds, read once up front and sorted byte by byte, so the walk is
// bounded by what the folder held and goes from the last item to the first.
std::vector<std::string> childrenOf(DIR* folder)
{
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

RecursiveDeleter::RecursiveDeleter(RemoveOne removeOne) : m_removeOne(std::move(removeOne)) {}

bool RecursiveDeleter::removeEntry(int folder, const std::string& name)
{
    if (::unlinkat(folder, name.c_str(), 0) == 0)
        return true;
    // A folder cannot be unlinked (Linux says EISDIR, other systems EPERM): it goes as a folder,
    // which takes an empty one only.
    return (errno == EISDIR || errno == EPERM) && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

void RecursiveDeleter::run(const fs::path& item) const
{
    if (!item.empty())
        removeItem(AT_FDCWD, item.native());
}

// A folder is emptied through a descriptor of its own before it goes. One that a link or a file
// has taken the place of since the look is not opened, and goes as what it is then.
void RecursiveDeleter::removeItem(int folder, const std::string& name) const
{
    struct stat found = {};
    if (::fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(found.st_mode))
        emptyFolderAt(folder, name.c_str());
    m_removeOne(folder, name);
}

void RecursiveDeleter::emptyFolderAt(int at, const char* name) const
{
    const OpenFolder folder = openFolder(at, name);
    if (!folder)
        return;
    const std::vector<std::string> names = childrenOf(folder.get());
    for (auto child = names.rbegin(); child != names.rend(); ++child)
        removeItem(::dirfd(folder.get()), *child);
}

void RecursiveDeleter::emptyFolder(const fs::path& folder) const
{
    emptyFolderAt(AT_FDCWD, folder.c_str());
}

bool RecursiveDeleter::runWithRetries(const fs::path& item, int tries) const
{
    std::error_code ec;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (!fs::exists(fs::symlink_status(item, ec)))
            return true;
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        run(item);
    }
    return !fs::exists(fs::symlink_status(item, ec));
}

bool RecursiveDeleter::remove(const QString& item, int tries) const
{
    return runWithRetries(NativePath::fromQString(item), tries);
}

void RecursiveDeleter::empty(const QString& folder) const
{
    emptyFolder(NativePath::fromQString(folder));
}
