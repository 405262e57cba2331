#include "catalogue/FolderOwner.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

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

bool makeFolder(const QString& path)
{
    if (!QDir().mkdir(path))
        return false;
    give(path);
    return true;
}

} // namespace FolderOwner
