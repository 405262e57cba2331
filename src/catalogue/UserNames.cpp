#include "catalogue/UserNames.h"

#include <QFile>

#include <vector>

#include <pwd.h>

namespace UserNames {

QString named(uid_t user)
{
    const QString id = QStringLiteral("uid %1").arg(user);
    std::vector<char> buffer(16384);
    struct passwd entry = {};
    struct passwd* known = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &known) != 0 || !known)
        return QStringLiteral("the user of ") + id;
    return QFile::decodeName(known->pw_name) + QStringLiteral(" (") + id + QLatin1Char(')');
}

} // namespace UserNames
