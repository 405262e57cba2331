#include "catalogue/UserNames.h"

#include <QFile>

#include <vector>

#include <pwd.h>

namespace UserNames {

std::optional<Known> known(uid_t user)
{
    std::vector<char> buffer(16384);
    struct passwd entry = {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return Known{found->pw_name, found->pw_gid};
}

QString named(uid_t user)
{
    const QString id = QStringLiteral("uid %1").arg(user);
    const std::optional<Known> entry = known(user);
    if (!entry)
        return QStringLiteral("the user of ") + id;
    return QFile::decodeName(entry->name) + QStringLiteral(" (") + id + QLatin1Char(')');
}

} // namespace UserNames
