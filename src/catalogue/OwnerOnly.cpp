/*
 * Makes folders and files with their owner-only modes set at creation.
 */
#include "catalogue/OwnerOnly.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnly {

namespace {
constexpr mode_t kFolderMode = 0700;
} // namespace

bool makeFolder(const QString& path)
{
    return ::mkdir(QFile::encodeName(path).constData(), kFolderMode) == 0;
}

bool makeFile(const QString& path)
{
    // O_EXCL with O_CREAT fails on anything at the path, a dangling link included. The file is
    // closed at once and left empty.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

} // namespace OwnerOnly
