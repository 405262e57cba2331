/*
 * Reads a file whole with raw open and read calls, non-blocking and without taking a controlling
 * terminal.
 */
#include "identity/SystemText.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace SystemText {

QByteArray read(const char* path, QString& why)
{
    const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0) {
        why = QLatin1String(path) + QStringLiteral(": ") + qt_error_string(errno);
        return {};
    }
    QByteArray text;
    char room[16384];
    ssize_t got = 0;
    // Loops until read returns 0 at the end, or an error; on error the partial text is dropped and
    // why says so.
    while ((got = ::read(file, room, sizeof room)) > 0)
        text.append(room, got);
    if (got < 0) {
        why = QLatin1String(path) + QStringLiteral(": ") + qt_error_string(errno);
        text.clear();
    }
    ::close(file);
    return text;
}

} // namespace SystemText
