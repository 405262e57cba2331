/*
 * Opens the path without waiting and without taking a controlling terminal, then judges its type
 * by fstat on the opened descriptor. Only a regular file's descriptor is handed to the QFile.
 * Every other outcome closes the descriptor and is classed, either by foundBy from the open's
 * errno or by what fstat reports. why() turns that class into a message.
 */
#include "catalogue/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a failed open of the path says stands there.
RegularFile::Found foundBy(int error, RegularFile::Links links)
{
    if (error == ENOENT)
        return RegularFile::Found::Nothing;
    // With O_NOFOLLOW, a link as the last name fails with ELOOP. Where links are followed, ELOOP
    // means a loop of links and falls through to Unreadable.
    if (error == ELOOP && links == RegularFile::Links::Refused)
        return RegularFile::Found::Link;
    // A socket, which no open takes.
    if (error == ENXIO)
        return RegularFile::Found::Other;
    return RegularFile::Found::Unreadable;
}

} // namespace

RegularFile RegularFile::open(QFile& file, const QString& path, QIODevice::OpenMode mode, Links links)
{
    const int flags =
        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refused ? O_NOFOLLOW : 0);
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags);
    if (descriptor < 0) {
        const int error = errno;
        const Found found = foundBy(error, links);
        // Only Unreadable keeps the system's words; why() supplies the text for the other cases.
        return RegularFile(found, found == Found::Unreadable ? qt_error_string(error) : QString());
    }
    struct stat opened = {};
    if (::fstat(descriptor, &opened) != 0) {
        const int error = errno;
        ::close(descriptor);
        return RegularFile(Found::Unreadable, qt_error_string(error));
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return RegularFile(Found::Other);
    }
    // On success the QFile takes over the descriptor through AutoCloseHandle and closes it later.
    // On failure it was never taken, so it is closed here.
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return RegularFile(Found::Unreadable, file.errorString());
    }
    return RegularFile(Found::Regular);
}

QString RegularFile::why() const
{
    switch (m_found) {
    case Found::Regular:
        return {};
    case Found::Nothing:
        return qt_error_string(ENOENT);
    case Found::Other:
    case Found::Link:
        return QStringLiteral("not a regular file");
    case Found::Unreadable:
        break;
    }
    return m_reason;
}
