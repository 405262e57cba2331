/*
 * Looks a user up by id in the system's user database, growing the buffer until the entry fits,
 * and builds the name the log shows, with the id beside the name or alone where none is known.
 */
#include "catalogue/UserNames.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <pwd.h>

namespace UserNames {

int withRoom(std::vector<char>& buffer, const std::function<int(char* room, size_t size)>& lookup)
{
    // An empty buffer starts at 16384 bytes; one already sized keeps its size for the first try.
    if (buffer.empty())
        buffer.resize(16384);
    int error = 0;
    // Doubles on each ERANGE, from 16384 to 32768, 65536 and so on, until the lookup says anything
    // else.
    while ((error = lookup(buffer.data(), buffer.size())) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return error;
}

std::optional<Known> known(uid_t user)
{
    std::vector<char> buffer;
    struct passwd entry = {};
    struct passwd* found = nullptr;
    // An entry may hold more than any first guess of its size (a long comment field).
    const int error = withRoom(
        buffer, [&](char* room, size_t size) { return ::getpwuid_r(user, &entry, room, size, &found); });
    // A zero result with nothing found means no such user, treated like a failed lookup.
    if (error != 0 || !found)
        return std::nullopt;
    return Known{found->pw_name, found->pw_gid, found->pw_dir ? found->pw_dir : ""};
}

QString named(uid_t user)
{
    return named(user, known(user));
}

QString named(uid_t user, const std::optional<Known>& entry)
{
    const QString id = QStringLiteral("uid %1").arg(user);
    if (!entry)
        return QStringLiteral("the user of ") + id;
    return QFile::decodeName(entry->name) + QStringLiteral(" (") + id + QLatin1Char(')');
}

} // namespace UserNames
