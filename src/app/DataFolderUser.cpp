#include "app/DataFolderUser.h"

#include "Logging.h"
#include "app/DataFolderWay.h"
#include "catalogue/UserNames.h"
#include "controls/Prompt.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <grp.h>
#include <unistd.h>

namespace DataFolderUser {

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The one user who owns names on the way, as the run would become them: with the user's own group
// and name where the system knows the user, else with the group of the name the user owns.
Owner ownerFrom(const DataFolderWay::Changer& changer)
{
    Owner owner{changer.user, changer.ownedGroup, {}, changer.owned};
    if (const std::optional<UserNames::Known> known = UserNames::known(changer.user)) {
        owner.name = known->name;
        owner.group = known->group;
    }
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
        .arg(native(dataFolder), native(openFolder));
}

// Whoever owns a name on the way can put what they like in the place of the names below it, and so
// steer whoever the run would be: two such users leave it no safe owner.
QString changedByTwo(const QString& dataFolder, const DataFolderWay::Changer& one,
                     const DataFolderWay::Changer& other)
{
    return QStringLiteral(
               "Quarvel cannot run as the superuser with its data folder at %1: more than one user "
               "may change the way to it: %2 may change %3, and %4 may change %5. Start Quarvel as "
               "the user whose data folder it is, or with another HOME.")
        .arg(native(dataFolder), UserNames::named(one.user), native(one.owned), UserNames::named(other.user),
             native(other.owned));
}

QString loops(const QString& dataFolder)
{
    return QStringLiteral(
               "Quarvel cannot run as the superuser with its data folder at %1: the way to it leads "
               "through more links than the system follows. Start Quarvel with another HOME.")
        .arg(native(dataFolder));
}

QString cannotBe(const Owner& owner, const QString& why)
{
    return QStringLiteral("Quarvel cannot run as %1, who owns %2: %3. Start Quarvel as that user.")
        .arg(UserNames::named(owner.user), native(owner.folder), why);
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
    const DataFolderWay way(dataFolder);
    if (way.loops())
        return refusal(loops(dataFolder));
    if (!way.openFolder().isEmpty())
        return refusal(refusedWay(dataFolder, way.openFolder()));
    const std::vector<DataFolderWay::Changer>& changers = way.changers();
    if (changers.empty())
        return {};
    if (changers.size() > 1)
        return refusal(changedByTwo(dataFolder, changers[0], changers[1]));
    const Owner owner = ownerFrom(changers.front());
    if (const QString why = whyTheSuperusersGroupStays(owner); !why.isEmpty())
        return refusal(cannotBe(owner, why));
    return Decision{Decision::Kind::Becomes, owner, {}};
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
                            << native(owner.folder) << "- not as the superuser";
    return true;
}

} // namespace DataFolderUser
