#include "catalogue/FolderOwner.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderOwner {

namespace {

// Gives what the superuser made to the owner and group of the folder it is in, through chown (which
// returns 0 when it did, as the system's calls do). Anything made by another user is left alone.
template <typename Chown> void giveMade(const struct stat& made, const QString& path, Chown chown)
{
    struct stat folder = {};
    if (made.st_uid != 0 || ::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder) != 0)
        return;
    if (made.st_uid == folder.st_uid && made.st_gid == folder.st_gid)
        return;
    // The file stays the superuser's, which loses no data: the log says why.
    if (chown(folder.st_uid, folder.st_gid) != 0)
        qCWarning(lcCatalogue) << "cannot give" << path << "to the owner of its folder -"
                               << qt_error_string(errno);
}

// Whom a folder's content is given to, and what of it could not be given, for one line in the log.
struct Giving
{
    uid_t user = 0;
    gid_t group = 0;
    int refused = 0;
    int lastError = 0;

    // What the superuser made that is not the owner's yet.
    bool takes(const struct stat& made) const
    {
        return made.st_uid == 0 && (made.st_uid != user || made.st_gid != group);
    }
    void refuse()
    {
        ++refused;
        lastError = errno;
    }
};

// Whether the folder is another's than this run's, which only the superuser's run may give to.
bool ownedOtherwise(const struct stat& folder)
{
    return geteuid() == 0 && (folder.st_uid != geteuid() || folder.st_gid != getegid());
}

// The names in the open folder. They are read before any is given, and the listing closed, so the
// walk holds one descriptor for each level of folders.
std::vector<std::string> namesIn(int folder, Giving& giving)
{
    std::vector<std::string> names;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!listing) {
        giving.refuse();
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

void giveOpenFolder(int folder, Giving& giving);

// Gives what the open folder holds under the name. A folder is opened without following a link and
// its content given before itself, through what was opened: while it is still the superuser's,
// nobody else can put a link in it, and whatever is renamed meanwhile, the walk stays in the tree.
void giveEntry(int folder, const char* name, Giving& giving)
{
    struct stat made = {};
    if (::fstatat(folder, name, &made, AT_SYMLINK_NOFOLLOW) != 0)
        return; // gone meanwhile
    if (!S_ISDIR(made.st_mode)) {
        if (giving.takes(made) &&
            ::fchownat(folder, name, giving.user, giving.group, AT_SYMLINK_NOFOLLOW) != 0)
            giving.refuse();
        return;
    }
    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) {
        giving.refuse();
        return;
    }
    giveOpenFolder(inner, giving);
    if (::fstat(inner, &made) == 0 && giving.takes(made) && ::fchown(inner, giving.user, giving.group) != 0)
        giving.refuse();
    ::close(inner);
}

// Gives everything in the open folder, at any depth.
void giveOpenFolder(int folder, Giving& giving)
{
    for (const std::string& name : namesIn(folder, giving))
        giveEntry(folder, name.c_str(), giving);
}

} // namespace

void give(int descriptor, const QString& path)
{
    struct stat made = {};
    if (::fstat(descriptor, &made) == 0)
        giveMade(made, path, [&](uid_t user, gid_t group) { return ::fchown(descriptor, user, group); });
}

void give(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat made = {};
    if (::lstat(name.constData(), &made) == 0)
        giveMade(made, path,
                 [&](uid_t user, gid_t group) { return ::lchown(name.constData(), user, group); });
}

void giveContent(const QString& folder)
{
    if (geteuid() != 0)
        return;
    const int opened =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0)
        return;
    struct stat owner = {};
    if (::fstat(opened, &owner) == 0 && ownedOtherwise(owner)) {
        Giving giving{owner.st_uid, owner.st_gid};
        giveOpenFolder(opened, giving);
        // What stays the superuser's loses no data: the log says why.
        if (giving.refused > 0)
            qCWarning(lcCatalogue) << "cannot give" << giving.refused << "items in" << folder
                                   << "to its owner -" << qt_error_string(giving.lastError);
    }
    ::close(opened);
}

bool mayGiveContent(const QString& folder)
{
    struct stat owner = {};
    return geteuid() == 0 && ::stat(QFile::encodeName(folder).constData(), &owner) == 0 &&
           ownedOtherwise(owner);
}

bool makeFolder(const QString& path)
{
    if (!QDir().mkdir(path))
        return false;
    give(path);
    return true;
}

} // namespace FolderOwner
