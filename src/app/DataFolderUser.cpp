#include "app/DataFolderUser.h"

#include "Logging.h"
#include "catalogue/UserNames.h"
#include "controls/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataFolderUser {

namespace {

// How many links a way may lead through before it is taken as a loop, as the system counts them.
constexpr int kMostLinks = 40;

// What stands at the name, a link judged by itself; none where nothing does.
std::optional<struct stat> entryAt(const QString& name)
{
    struct stat entry = {};
    if (::lstat(QFile::encodeName(name).constData(), &entry) != 0)
        return std::nullopt;
    return entry;
}

// The names the system walks through to reach the path, deepest first: the path, the folder it
// stands in, and so on up to `/`. A `..` stays a name of its own, as the system walks it too.
QStringList wayUp(const QString& path)
{
    const QString absolute =
        QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList way{QStringLiteral("/")};
    QString name;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        name += QLatin1Char('/') + part;
        way.prepend(name);
    }
    return way;
}

// What the link at the name gives, as written; empty where it is no link.
QString linkText(const QString& name)
{
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t size = ::readlink(QFile::encodeName(name).constData(), text.data(), text.size());
    if (size <= 0 || size_t(size) >= text.size())
        return {};
    return QFile::decodeName(QByteArray(text.data(), size));
}

// Where the deepest name standing on the way leads, the names missing below it added back: every
// link on it followed, or, where it is a link to nothing, to the name that link gives. Empty where
// it leads nowhere.
QString ledTo(const QStringList& way)
{
    const auto standing =
        std::find_if(way.begin(), way.end(), [](const QString& name) { return entryAt(name).has_value(); });
    if (standing == way.end())
        return {};
    const QString missing = way.front().mid(standing->size());
    if (char* real = ::realpath(QFile::encodeName(*standing).constData(), nullptr)) {
        const QString resolved = QFile::decodeName(real);
        std::free(real);
        return resolved + QLatin1Char('/') + missing;
    }
    const QString target = linkText(*standing);
    if (target.isEmpty())
        return {};
    const QString from = QDir::isAbsolutePath(target) ? QString() : QFileInfo(*standing).path();
    return from + QLatin1Char('/') + target + QLatin1Char('/') + missing;
}

// Every way the system may walk to reach the path: as written, then each way a link on it leads
// to, until one leads nowhere new.
std::vector<QStringList> waysTo(const QString& path)
{
    std::vector<QStringList> ways{wayUp(path)};
    for (int link = 0; link < kMostLinks; ++link) {
        const QString next = ledTo(ways.back());
        if (next.isEmpty())
            break;
        const QStringList way = wayUp(next);
        if (std::find(ways.begin(), ways.end(), way) != ways.end())
            break;
        ways.push_back(way);
    }
    return ways;
}

// The user's entry, where the system knows the user.
std::optional<Owner> knownUser(uid_t user)
{
    const std::optional<UserNames::Known> known = UserNames::known(user);
    if (!known)
        return std::nullopt;
    return Owner{user, known->group, known->name, {}};
}

// Whether others than its owner may write what stands there: a link's own mode means nothing.
bool othersMayWrite(const struct stat& entry)
{
    if (S_ISLNK(entry.st_mode))
        return false;
    if (entry.st_mode & S_IWOTH)
        return true;
    const std::optional<Owner> owner = knownUser(entry.st_uid);
    return (entry.st_mode & S_IWGRP) && (!owner || owner->group != entry.st_gid);
}

// The owner of what was found, with the user's own group and name where the system knows the user.
Owner ownerOf(const struct stat& found, const QString& folder)
{
    Owner owner = knownUser(found.st_uid).value_or(Owner{found.st_uid, found.st_gid, {}, {}});
    owner.folder = folder;
    return owner;
}

QString failed(const char* step)
{
    return QLatin1String(step) + QStringLiteral(": ") + qt_error_string(errno);
}

// Whether the run is the owner alone now: every user and group id the owner's, none of its group
// ids (supplementary ones included) the superuser's group, and no way back to the superuser's
// rights (a parent that kept them across the change would let the run take them back; the run would
// then be root again, and ends all the same).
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
        if (id != owner.group || id == 0)
            return false;
    std::vector<gid_t> groups(std::max(::getgroups(0, nullptr), 0));
    if (::getgroups(int(groups.size()), groups.data()) != int(groups.size()) ||
        std::find(groups.begin(), groups.end(), gid_t(0)) != groups.end())
        return false;
    return ::setuid(0) != 0;
}

// The groups the system gives the user, the user's own among them.
std::vector<gid_t> groupsOf(const Owner& owner)
{
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    while (::getgrouplist(owner.name.constData(), owner.group, groups.data(), &count) < 0) {
        groups.resize(std::max<size_t>(size_t(count), groups.size() * 2));
        count = int(groups.size());
    }
    groups.resize(size_t(count));
    return groups;
}

// Why the run would keep the superuser's group as the owner; empty where it would not. A process in
// that group reaches all that group may, wherever the owner's links lead it.
QString whyTheSuperusersGroupStays(const Owner& owner)
{
    if (owner.group == 0 && owner.name.isEmpty())
        return QStringLiteral("its group would be the superuser's, as the system knows no name for that user "
                              "and the folder's group is the superuser's");
    if (owner.group == 0)
        return QStringLiteral("its own group is the superuser's");
    if (!owner.name.isEmpty()) {
        const std::vector<gid_t> groups = groupsOf(owner);
        if (std::find(groups.begin(), groups.end(), gid_t(0)) != groups.end())
            return QStringLiteral("the superuser's group is one of its groups");
    }
    return {};
}

Decision refusal(const QString& why)
{
    return Decision{Decision::Kind::Refuses, {}, why};
}

// Why a run as the superuser cannot go on where others may write a folder on the way to its data
// folder, and what to do.
QString refusedWay(const QString& dataFolder, const QString& openFolder)
{
    return QStringLiteral("Quarvel cannot run as the superuser with its data folder at %1: others may "
                          "write %2, on the way to it. Make %2 writable by its owner alone, or start "
                          "Quarvel as another user or with another HOME.")
        .arg(QDir::toNativeSeparators(dataFolder), QDir::toNativeSeparators(openFolder));
}

// Whoever owns a name on the way can put what they like in the place of the names below it, and so
// steer whoever the run would be: two such users leave it no safe owner.
QString changedByTwo(const QString& dataFolder, const Owner& one, const Owner& other)
{
    return QStringLiteral(
               "Quarvel cannot run as the superuser with its data folder at %1: more than one user "
               "may change the way to it: %2 may change %3, and %4 may change %5. Start Quarvel as "
               "the user whose data folder it is, or with another HOME.")
        .arg(QDir::toNativeSeparators(dataFolder), UserNames::named(one.user),
             QDir::toNativeSeparators(one.folder), UserNames::named(other.user),
             QDir::toNativeSeparators(other.folder));
}

QString cannotBe(const Owner& owner, const QString& why)
{
    return QStringLiteral("Quarvel cannot run as %1, who owns %2: %3. Start Quarvel as that user.")
        .arg(UserNames::named(owner.user), QDir::toNativeSeparators(owner.folder), why);
}

// Tells the user why the run cannot go on, and the log in the same words.
void refuse(const QString& why)
{
    qCWarning(lcApp).noquote() << why;
    Prompt::show(why);
}

} // namespace

Decision decide(const QString& dataFolder, uid_t runAs)
{
    if (runAs != 0)
        return {};
    // Each user besides the superuser who owns a name on the way, with the nearest such name.
    std::vector<Owner> owners;
    QString openFolder;
    for (const QStringList& way : waysTo(dataFolder)) {
        bool belowStands = false;
        for (const QString& name : way) {
            const std::optional<struct stat> entry = entryAt(name);
            if (!entry) {
                belowStands = false; // missing at the bottom: the first that stands judges in its place
                continue;
            }
            const auto known = [&entry](const Owner& owner) { return owner.user == entry->st_uid; };
            if (entry->st_uid != 0 && std::none_of(owners.begin(), owners.end(), known))
                owners.push_back(ownerOf(*entry, name));
            const bool keptByItsStickyBit = (entry->st_mode & S_ISVTX) && belowStands;
            if (openFolder.isEmpty() && othersMayWrite(*entry) && !keptByItsStickyBit)
                openFolder = name;
            belowStands = true;
        }
    }
    if (!openFolder.isEmpty())
        return refusal(refusedWay(dataFolder, openFolder));
    if (owners.empty())
        return {};
    // Named from the top of the way down, as the system walks it.
    if (owners.size() > 1)
        return refusal(changedByTwo(dataFolder, owners.rbegin()[0], owners.rbegin()[1]));
    if (const QString why = whyTheSuperusersGroupStays(owners.front()); !why.isEmpty())
        return refusal(cannotBe(owners.front(), why));
    return Decision{Decision::Kind::Becomes, owners.front(), {}};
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
    const Decision decision = decide(dataFolder, ::geteuid());
    switch (decision.kind) {
    case Decision::Kind::Stays:
        return true;
    case Decision::Kind::Refuses:
        refuse(decision.why);
        return false;
    case Decision::Kind::Becomes:
        break;
    }
    const Owner& owner = decision.owner;
    if (const QString why = become(owner); !why.isEmpty()) {
        refuse(cannotBe(owner, why));
        return false;
    }
    qCInfo(lcApp).noquote() << "running as" << UserNames::named(owner.user) << "- the owner of"
                            << QDir::toNativeSeparators(owner.folder) << "- not as the superuser";
    return true;
}

} // namespace DataFolderUser
