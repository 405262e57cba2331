// Adding the contents of folders, depth first and files first, and the raw paths of items below a
// folder.
#include "zip/ZipArchive.h"

#include "zip/FileItem.h"
#include "zip/ZipProgressNotifier.h"

#include <limits>

namespace fs = std::filesystem;

namespace {

// The tail is converted to the head's encoding and the separator is appended as bytes: "docs/",
// "sub" and "/" give "docs/sub/".
EncodedText joined(const EncodedText& head, const EncodedText& tail, const std::string& separator = "")
{
    return EncodedText(head.bytes() + tail.convertedTo(head.encoding()).bytes() + separator, head.encoding());
}

// The whole path, without "." or ".." steps, so that walking up it meets the folders it names.
fs::path walkable(const fs::path& item)
{
    fs::path p = fs::absolute(item).lexically_normal();
    // A trailing separator leaves an empty filename after normalizing, so "/a/b/" becomes "/a/b".
    // The root itself is kept.
    return p.has_filename() || p == p.root_path() ? p : p.parent_path();
}

} // namespace

bool ZipArchive::AddFolderContents(const fs::path& folder, const EncodedText& rawPath, int32_t mbMode,
                                   bool followAliases)
{
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    std::string prefix = rawPath.bytes() + "/";
    // Doubled slashes are cut to one: a raw path "docs/" gives the prefix "docs/", not "docs//".
    for (std::size_t at = prefix.find("//"); at != std::string::npos; at = prefix.find("//", at + 1))
        prefix.erase(at, 1);
    return z_addFolder(folder, EncodedText(prefix, rawPath.encoding()), followAliases, mbMode, d->addUnixPerm,
                       false) == 0;
}

int32_t ZipArchive::CalcFolderSize(const fs::path& folder, bool followAliases, int32_t mbMode)
{
    // No names are built when only sizes are counted, so the raw path is left empty.
    return z_addFolder(folder, EncodedText(), followAliases, mbMode, false, true);
}

int32_t ZipArchive::z_addFolder(const fs::path& folder, const EncodedText& rawPath, bool followAliases,
                                int32_t mbMode, bool addUnixPerm, bool sizeOnly)
{
    fs::path current;
    try {
        if (folder.empty()) {
            errmsg = "no folder reference given";
            return -1;
        }
        // Aliases to folders are never followed, so the walk cannot run in circles.
        std::vector<fs::path> files;
        std::vector<fs::path> folders;
        for (const fs::path& item : FileItem::children(folder)) {
            fs::path resolved = item;
            // An alias is skipped when it is not followed, does not resolve, or resolves to a
            // folder.
            if (FileItem::isAlias(item)) {
                std::error_code ec;
                resolved = followAliases ? fs::canonical(item, ec) : fs::path();
                if (ec || resolved.empty() || FileItem::isFolder(resolved))
                    continue;
            }
            (FileItem::isFolder(resolved) ? folders : files).push_back(resolved);
        }

        int64_t total = 0;
        // Every file of this folder is handled before any subfolder is entered, which gives the
        // files-first, depth-first order.
        for (const fs::path& file : files) {
            current = file;
            bool skip = false;
            if (d->monitor)
                d->monitor->ZipFileStarting(file, skip);
            // Skipping at the monitor stops the whole walk, not just this file.
            if (skip)
                return -1;
            const EncodedText name = sizeOnly ? EncodedText() : joined(rawPath, d->cleanName(itemName(file)));
            const int32_t r = z_addItem(file, name, mbMode, addUnixPerm, sizeOnly);
            // When adding, 0 means nothing was added and counts as a failure; when sizing, 0 is a
            // real size. Without a monitor, z_abort stops the walk at the first failure.
            if (r < 0 || (r == 0 && !sizeOnly)) {
                if (z_abort(file, r, errmsg, true))
                    return -1;
                continue;
            }
            total += sizeOnly ? r : 0;
        }
        for (const fs::path& sub : folders) {
            current = sub;
            const EncodedText prefix =
                sizeOnly ? EncodedText() : joined(rawPath, d->cleanName(itemName(sub)), "/");
            const int32_t r = z_addFolder(sub, prefix, followAliases, mbMode, addUnixPerm, sizeOnly);
            // A negative result from a subfolder is passed up through every level.
            if (r < 0)
                return r;
            total += sizeOnly ? r : 0;
        }
        if (!sizeOnly)
            return 0;
        // The total must fit the signed 32-bit sizes of the format; 2^31 bytes already do not.
        return total > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(total);
    } catch (const std::exception& e) {
        // current names the item being worked on, or is empty if the failure came before any item.
        // The walk cannot continue after this.
        z_abort(current, -1, "Unexpected error (exception) in 'z_addFolder'", false);
        errdetail.note(errmsg, e);
        return -1;
    }
}

bool ZipArchive::z_abort(const fs::path& item, int32_t code, const std::string& msg, bool canContinue)
{
    errmsg = msg;
    bool abort = false;
    if (d->monitor)
        d->monitor->ZipFileError(item, code, msg, abort);
    else
        abort = true;
    // With canContinue false the result is true whatever the monitor says. Without a monitor it is
    // true as well.
    return !canContinue || abort;
}

EncodedText ZipArchive::RawPath(const fs::path& root, const fs::path& item) const
{
    if (!FileItem::isFolder(root))
        return {};
    std::vector<EncodedText> names;
    // Walks up from the item until it meets root: root /u/docs and item /u/docs/a/b.txt give
    // "a/b.txt". Reaching the filesystem root first gives "", and an item equal to root gives ""
    // as well.
    for (fs::path current = walkable(item);;) {
        if (z_sameFolderItem(current, root))
            break;
        const fs::path parent = current.parent_path();
        if (parent.empty() || parent == current)
            return {};
        names.insert(names.begin(), itemName(current));
        current = parent;
    }
    return RawPath(names);
}

EncodedText ZipArchive::RawPath(const std::vector<EncodedText>& components) const
{
    // The first component's encoding is used for all of them; with no components, the platform
    // default is used.
    const TextEncoding encoding =
        components.empty() ? d->platform().defaultTextEncoding() : components.front().encoding();
    std::string path;
    for (const EncodedText& component : components)
        path += "/" + d->cleanName(component).convertedTo(encoding).bytes();
    // Each component is cleaned of separators and prefixed with "/", then the first "/" is
    // dropped: {"a","b"} gives "a/b".
    return EncodedText(path.empty() ? path : path.substr(1), encoding);
}

bool ZipArchive::IsValidName(const EncodedText& name) const
{
    // Valid only when cleaning changes nothing: no "/" anywhere, and on MacOSX no "\" either.
    return d->cleanName(name).sameText(name);
}

bool ZipArchive::z_sameFolderItem(const fs::path& a, const fs::path& b) const
{
    // Both paths are normalized first, and the names are compared as text.
    return FileItem::sameFolder(walkable(a), walkable(b)) &&
           itemName(walkable(a)).sameText(itemName(walkable(b)));
}
