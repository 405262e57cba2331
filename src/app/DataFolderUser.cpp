#include "app/DataFolderUser.h"

#include "Logging.h"
#include "controls/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataFolderUser {

namespace {

// Who owns what stands at the path, a link judged by itself; none where nothing does.
std::optional<struct stat> ownerOfEntry(const QString& path)
{
    struct stat entry = {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return std::nullopt;
    return entry;
}

// Who owns the folder the path stands in, wherever a link to it leads.
std::optional<struct stat> ownerOfFolderAround(const QString& path)
{
    struct stat folder = {};
    if (::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder) != 0)
        return std::nullopt;
    return folder;
}

// The owner of what was found, with the user's own group and name where the system knows the user.
Owner ownerOf(const struct stat& found, const QString& folder)
{
    Owner owner{found.st_uid, found.st_gid, {}, folder};
    std::vector<char> buffer(16384);
    struct passwd entry = {};
    struct passwd* known = nullptr;
    if (::getpwuid_r(found.st_uid, &entry, buffer.data(), buffer.size(), &known) == 0 && known) {
        owner.group = known->pw_gid;
        owner.name = known->pw_name;
    }
    return owner;
}

// The user as the log and the user's message name them.
QString named(const Owner& owner)
{
    const QString id = QStringLiteral("uid %1").arg(owner.user);
    if (owner.name.isEmpty())
        return QStringLiteral("the user of ") + id;
    return QString::fromLocal8Bit(owner.name) + QStringLiteral(" (") + id + QLatin1Char(')');
}

QString failed(const char* step)
{
    return QLatin1String(step) + QStringLiteral(": ") + qt_error_string(errno);
}

// Whether the run is the owner alone now: every user and group id the owner's, and no way back to
// the superuser's rights (a parent that kept them across the change would let the run take them
// back; the run would then be root again, and ends all the same).
bool isTheOwnerAlone(const Owner& owner)
{
    uid_t real = 0, effective = 0, saved = 0;
    gid_t realGroup = 0, effectiveGroup = 0, savedGroup = 0;
    if (::getresuid(&real, &effective, &saved) != 0 ||
        ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0)
        return false;
    for (const uid_t id : {real, effective, saved})
        if (id != owner.user)
            return false;
    for (const gid_t id : {realGroup, effectiveGroup, savedGroup})
        if (id != owner.group)
            return false;
    return ::setuid(0) != 0;
}

} // namespace

std::optional<Owner> ownerFor(const QString& dataFolder, uid_t runAs)
{
    if (runAs != 0)
        return std::nullopt;
    if (const auto entry = ownerOfEntry(dataFolder); entry && entry->st_uid != 0)
        return ownerOf(*entry, dataFolder);
    if (const auto around = ownerOfFolderAround(dataFolder); around && around->st_uid != 0)
        return ownerOf(*around, QFileInfo(dataFolder).path());
    return std::nullopt;
}

QString become(const Owner& owner)
{
    // The groups go first: only the superuser may set them, and the user ids last, as they take
    // that right away.
    const int groups =
        owner.name.isEmpty() ? ::setgroups(0, nullptr) : ::initgroups(owner.name.constData(), owner.group);
    if (groups != 0)
        return failed("setting its groups");
    if (::setresgid(owner.group, owner.group, owner.group) != 0)
        return failed("setting its group ids");
    if (::setresuid(owner.user, owner.user, owner.user) != 0)
        return failed("setting its user ids");
    if (!isTheOwnerAlone(owner))
        return QStringLiteral("the superuser's rights stay within its reach");
    return {};
}

bool actAsOwnerOf(const QString& dataFolder)
{
    const std::optional<Owner> owner = ownerFor(dataFolder, ::geteuid());
    if (!owner)
        return true;
    const QString why = become(*owner);
    if (why.isEmpty()) {
        qCInfo(lcApp).noquote() << "running as" << named(*owner) << "- the owner of"
                                << QDir::toNativeSeparators(owner->folder) << "- not as the superuser";
        return true;
    }
    qCWarning(lcApp).noquote() << "cannot run as" << named(*owner) << "- the owner of"
                               << QDir::toNativeSeparators(owner->folder) << "-" << why;
    Prompt::show(QStringLiteral("Quarvel cannot run as %1, who owns %2: %3. Start Quarvel as that user.")
                     .arg(named(*owner), QDir::toNativeSeparators(owner->folder), why));
    return false;
}

} // namespace DataFolderUser
