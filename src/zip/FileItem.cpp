/*
 * Answers questions about items on disk through std::filesystem, stat and statx, and turns file
 * times into ZIP date fields in local time. Most queries report failure as false, zero or an empty
 * optional. dataLength differs, because fs::file_size throws when the size cannot be read.
 */
#include "zip/FileItem.h"

#include "zip/ForkHandle.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace FileItem {

namespace {

std::optional<ZipRecords::ZipDateTime> localDate(std::time_t t)
{
    std::tm fields{};
    if (!localtime_r(&t, &fields))
        return std::nullopt;
    return ZipRecords::ZipDateTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                                   fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

// The item without a trailing separator, so that its name and folder are its own.
fs::path plain(const fs::path& item)
{
    // A path ending in a separator, such as "a/b/", has an empty filename, so its parent "a/b" is
    // used instead. A path with no parent is kept as it is.
    return item.has_filename() || !item.has_parent_path() ? item : item.parent_path();
}

} // namespace

bool isFolder(const fs::path& item)
{
    std::error_code ec;
    return fs::is_directory(item, ec);
}

bool isAlias(const fs::path& item)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(plain(item), ec));
}

int64_t dataLength(const fs::path& item)
{
    return static_cast<int64_t>(fs::file_size(item));
}

int64_t resourceForkLength(const fs::path& item)
{
    ForkHandle fork(ForkHandle::Fork::Resource);
    int32_t length = 0;
    if (fork.open(item, ForkHandle::Access::Read) != 0 ||
        fork.services().resourceForkLength(fork.referenceNumber(), length) != 0)
        return 0;
    return length;
}

std::optional<ZipRecords::ZipDateTime> modificationDate(const fs::path& item)
{
    struct stat st
    {
    };
    if (::stat(item.c_str(), &st) != 0)
        return std::nullopt;
    return localDate(st.st_mtime);
}

std::optional<ZipRecords::ZipDateTime> creationDate(const fs::path& item)
{
    struct statx sx
    {
    };
    // The birth time is used only when the file system reports it in the mask; otherwise the
    // modification date takes its place.
    if (::statx(AT_FDCWD, item.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return localDate(static_cast<std::time_t>(sx.stx_btime.tv_sec));
    return modificationDate(item);
}

bool isLocked(const fs::path& item)
{
    std::error_code ec;
    const fs::file_status st = fs::status(item, ec);
    // An item counts as locked when it exists and the owner's write bit is clear; the bits for
    // group and others are not checked.
    return fs::exists(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool isVisible(const fs::path& item)
{
    return !name(item).starts_with(".");
}

std::string name(const fs::path& item)
{
    return plain(item).filename().string();
}

bool sameFolder(const fs::path& a, const fs::path& b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    const fs::path folderA = plain(a).has_parent_path() ? plain(a).parent_path() : fs::path(".");
    const fs::path folderB = plain(b).has_parent_path() ? plain(b).parent_path() : fs::path(".");
    // Two folders match when their device and inode numbers are equal, so two different paths to
    // one folder compare equal. A failed stat on either folder gives false.
    return ::stat(folderA.c_str(), &sa) == 0 && ::stat(folderB.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::vector<fs::path> children(const fs::path& folder)
{
    std::vector<fs::path> items;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        items.push_back(it->path());
    std::sort(items.begin(), items.end(), [](const fs::path& x, const fs::path& y) {
        // Sorts by the bytes of the file name alone, so the result does not depend on the order
        // the directory lists in. A listing error ends the loop early and returns the items found
        // so far.
        return x.filename().native() < y.filename().native();
    });
    return items;
}

} // namespace FileItem
