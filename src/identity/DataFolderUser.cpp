#include "identity/DataFolderUser.h"

#include "Logging.h"
#include "catalogue/UserNames.h"
#include "identity/DataFolderWay.h"
#include "identity/HomeVariable.h"
#include "identity/OwnEnvironment.h"
#include "identity/ShownName.h"
#include "identity/UserNamespace.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <grp.h>
#include <unistd.h>

namespace DataFolderUser {

namespace {

// The user as the words name them.
QString userNamed(uid_t user, const Accounts& accounts)
{
    return ShownName::of(accounts.named(user));
}

// The run stays who it is.
Decision stays()
{
    return Decision{Decision::Kind::Stays, {}, {}};
}

Decision refusal(const QString& why)
{
    return Decision{Decision::Kind::Refuses, {}, why};
}

// The words of a refusal for what others may do on the way.
QString refusedWay(const QString& dataFolder, const QString& what)
{
    return QStringLiteral("Quarvel cannot run as the superuser with its data folder at %1: %2")
        .arg(ShownName::of(dataFolder), what);
}

// A folder everyone may write. A sticky one (as /tmp) is shared by design: its mode is no one's to
// change, and only the name missing in it can be mended.
QString writtenByEveryone(const QString& dataFolder, const DataFolderWay::UnnamedWriters& open)
{
    const QString folder = ShownName::of(open.name);
    if (!open.missingInIt.isEmpty()) {
        return refusedWay(dataFolder,
                          QStringLiteral("%1 is not there, and anyone may put it there, as everyone "
                                         "may write %2. Make %1 first, as the user who will own "
                                         "it, or start Quarvel with another HOME.")
                              .arg(ShownName::of(open.missingInIt), folder));
    }
    const QString mend = open.sticky
                             ? QStringLiteral("Start Quarvel as another user or with another HOME.")
                             : QStringLiteral("Make %1 writable by its owner alone, or start Quarvel as "
                                              "another user or with another HOME.")
                                   .arg(folder);
    return refusedWay(dataFolder,
                      QStringLiteral("others may write %1, on the way to it. %2").arg(folder, mend));
}

QString changedByTwo(const QString& dataFolder, const DataFolderWay::Changer& one,
                     const DataFolderWay::Changer& other, const Accounts& accounts)
{
    return refusedWay(dataFolder,
                      QStringLiteral("more than one user may change the way to it: %1 may change %2, "
                                     "and %3 may change %4. Start Quarvel as the user whose data "
                                     "folder it is, or with another HOME.")
                          .arg(userNamed(one.user, accounts), ShownName::of(one.where()),
                               userNamed(other.user, accounts), ShownName::of(other.where())));
}

// "group staff (gid 50)", or "the group of gid 4302" where the system knows no such group.
QString groupNamed(gid_t group, const Accounts& accounts)
{
    const QString id = QStringLiteral("gid %1").arg(group);
    const std::optional<Accounts::Group> entry = accounts.group(group);
    if (!entry)
        return QStringLiteral("the group of ") + id;
    return QStringLiteral("group ") + ShownName::of(entry->name) + QStringLiteral(" (") + id +
           QLatin1Char(')');
}

// The words of a refusal for a group whose holders no one can name: why no one can, and what to do,
// each naming the folder as %2.
QString writtenByAGroup(const QString& dataFolder, const DataFolderWay::UnnamedWriters& grouped,
                        const QString& whyUnnamed, const QString& mend, const Accounts& accounts)
{
    return refusedWay(dataFolder, (QStringLiteral("whoever holds %1 may write %2, on the way to it, "
                                                  "and no one can name them all: ") +
                                   whyUnnamed + QStringLiteral(". ") + mend)
                                      .arg(groupNamed(grouped.group, accounts), ShownName::of(grouped.name)));
}

QString writtenByAnyonesGroup(const QString& dataFolder, const DataFolderWay::UnnamedWriters& grouped,
                              const Accounts& accounts)
{
    return writtenByAGroup(dataFolder, grouped,
                           QStringLiteral("only a group that bears a user's name, is that user's own and "
                                          "lists no one else is one user's"),
                           QStringLiteral("Make %2 writable by its owner alone, or start Quarvel as the user "
                                          "whose data folder it is, or with another HOME."),
                           accounts);
}

QString writtenBySuperusersGroup(const QString& dataFolder, const DataFolderWay::UnnamedWriters& grouped,
                                 const Accounts& accounts)
{
    return writtenByAGroup(
        dataFolder, grouped,
        QStringLiteral("a group of the superuser's is held, with no entry listing them, by any user whose "
                       "own group it is, or whom a second entry of its id lists"),
        QStringLiteral("Make %2 writable by its owner alone, or start Quarvel with another HOME."), accounts);
}

QString onAnUnknownMount(const QString& dataFolder, const DataFolderWay::UnnamedWriters& mount)
{
    return refusedWay(dataFolder,
                      QStringLiteral("%1 is on a file system that a user may have mounted (%2 on %3), and "
                                     "the system does not say which user. Start Quarvel as the user "
                                     "whose data folder it is, or with another HOME.")
                          .arg(ShownName::of(mount.name), ShownName::of(mount.mounter.type),
                               ShownName::of(mount.mounter.point)));
}

// The words of a refusal for writers no one can name, by their kind.
QString writtenByTheUnnamed(const QString& dataFolder, const DataFolderWay::UnnamedWriters& writers,
                            const Accounts& accounts)
{
    switch (writers.kind) {
    case DataFolderWay::UnnamedWriters::Kind::Everyone:
        return writtenByEveryone(dataFolder, writers);
    case DataFolderWay::UnnamedWriters::Kind::Mounter:
        return onAnUnknownMount(dataFolder, writers);
    case DataFolderWay::UnnamedWriters::Kind::GroupHolders:
        return writtenByAnyonesGroup(dataFolder, writers, accounts);
    case DataFolderWay::UnnamedWriters::Kind::SuperusersGroup:
        return writtenBySuperusersGroup(dataFolder, writers, accounts);
    }
    return {};
}

QString mountsUnknown(const QString& dataFolder, const MountTable& mounts)
{
    return refusedWay(dataFolder,
                      QStringLiteral("who mounted the file systems on the way to it cannot be known, as the "
                                     "system's mount table could not be read (%1). Start Quarvel as the "
                                     "user whose data folder it is, or with another HOME.")
                          .arg(mounts.why()));
}

// Why the way cannot be judged, as the walk could not follow it to its end; empty where it could.
QString unwalked(const QString& dataFolder, const WayWalk& walk)
{
    switch (walk.end()) {
    case WayWalk::End::Loops:
        return refusedWay(dataFolder, QStringLiteral("the way to it leads through more links than the system "
                                                     "follows. Start Quarvel with another HOME."));
    case WayWalk::End::FromAnUnnamedFolder:
        return refusedWay(
            dataFolder, QStringLiteral("the way to it starts at the current folder, which the system cannot "
                                       "name. Start Quarvel from another folder, or with a HOME that starts "
                                       "with /."));
    case WayWalk::End::Reached:
    case WayWalk::End::Missing:
    case WayWalk::End::BelowAFile:
    case WayWalk::End::Changed:
        break;
    }
    return {};
}

// The one user who may change the way, as the run would become them.
Owner ownerFrom(const DataFolderWay::Changer& changer, const Accounts& accounts)
{
    Owner owner;
    owner.user = changer.user;
    owner.folder = changer.where();
    owner.ownsTheFolder = !changer.owned.isEmpty();
    if (const std::optional<UserNames::Known> known = accounts.user(changer.user)) {
        owner.name = known->name;
        owner.group = known->group;
    } else {
        owner.group = changer.ownedGroup;
    }
    return owner;
}

// Why the run cannot be the owner without keeping the superuser's group, or any group at all; empty
// where it can. A process in that group reaches all that group may, wherever the owner's links lead
// it.
QString whyNoGroupButTheSuperusers(const Owner& owner, const Accounts& accounts)
{
    if (owner.name.isEmpty() && !owner.ownsTheFolder)
        return QStringLiteral("the system knows no name for that user, nor a group to run in");
    if (owner.group == 0 && owner.name.isEmpty())
        return QStringLiteral("its group would be the superuser's, as the system knows no name for that user "
                              "and the folder's group is the superuser's");
    if (owner.group == 0)
        return QStringLiteral("its own group is the superuser's");
    if (!owner.name.isEmpty()) {
        const std::vector<gid_t> groups = accounts.groupsOf({owner.name, owner.group});
        if (std::find(groups.begin(), groups.end(), gid_t(0)) != groups.end())
            return QStringLiteral("the superuser's group is one of its groups");
    }
    return {};
}

// The owner, and how the owner is tied to the way: "alice (uid 1000), who owns /home/alice", or
// "..., who may change /srv/books".
QString theOwner(const Owner& owner, const Accounts& accounts)
{
    return userNamed(owner.user, accounts) +
           (owner.ownsTheFolder ? QStringLiteral(", who owns ") : QStringLiteral(", who may change ")) +
           ShownName::of(owner.folder);
}

QString cannotBe(const Owner& owner, const QString& why, const Accounts& accounts)
{
    return QStringLiteral("Quarvel cannot run as %1: %2. Start Quarvel as that user.")
        .arg(theOwner(owner, accounts), why);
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

void refuse(const QString& why, const Tell& tell)
{
    // The log's first line reads the toolkit's logging rules from HOME: not from the refused way's.
    OwnEnvironment::use();
    qCWarning(lcIdentity).noquote() << why;
    tell(why);
}

// What the way judged gives the run.
Decision onTheWay(const DataFolderWay& way, const QString& dataFolder, const Accounts& accounts)
{
    if (const QString why = unwalked(dataFolder, way.walk()); !why.isEmpty())
        return refusal(why);
    if (way.unnamedWriters())
        return refusal(writtenByTheUnnamed(dataFolder, *way.unnamedWriters(), accounts));
    const std::vector<DataFolderWay::Changer>& changers = way.changers();
    if (changers.empty())
        return stays();
    if (changers.size() > 1)
        return refusal(changedByTwo(dataFolder, changers[0], changers[1], accounts));
    const Owner owner = ownerFrom(changers.front(), accounts);
    if (const QString why = whyNoGroupButTheSuperusers(owner, accounts); !why.isEmpty())
        return refusal(cannotBe(owner, why, accounts));
    return Decision{Decision::Kind::Becomes, owner, {}};
}

} // namespace

Decision decide(const QByteArray& folder, uid_t runAs, const Accounts& accounts, const MountTable& mounts)
{
    if (runAs != 0)
        return stays();
    const QString dataFolder = QFile::decodeName(folder);
    if (!mounts.why().isEmpty())
        return refusal(mountsUnknown(dataFolder, mounts));
    const DataFolderWay way(folder, accounts, mounts);
    Decision decision = onTheWay(way, dataFolder, accounts);
    decision.walked = way.walk();
    return decision;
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

std::optional<Decision> actAsOwnerOf(const Tell& tell)
{
    if (const QString why = HomeVariable::take(); !why.isEmpty()) {
        refuse(why, tell);
        return std::nullopt;
    }
    const Accounts& accounts = Accounts::system();
    // Only the machine's own superuser decides: that of any other user namespace is some user, with
    // no more rights than that user, and runs as any run does.
    const Decision decision = UserNamespace::isTheMachines()
                                  ? decide(HomeVariable::dataFolderWay(), ::geteuid(), accounts)
                                  : stays();
    if (decision.kind == Decision::Kind::Refuses) {
        refuse(decision.why, tell);
        return std::nullopt;
    }
    // HOME is made one where the walk judged led, so that what was judged is what HOME names.
    const QString homeWhy =
        decision.walked ? HomeVariable::makeOne(*decision.walked) : HomeVariable::makeOne();
    if (!homeWhy.isEmpty()) {
        refuse(homeWhy, tell);
        return std::nullopt;
    }
    if (decision.kind == Decision::Kind::Stays)
        return decision;
    const Owner& owner = decision.owner;
    if (const QString why = become(owner); !why.isEmpty()) {
        refuse(cannotBe(owner, why, accounts), tell);
        return std::nullopt;
    }
    qCInfo(lcIdentity).noquote()
        << QStringLiteral("running as %1, not as the superuser").arg(theOwner(owner, accounts));
    return decision;
}

QString cannotReachTheDisplay(const Owner& owner, const Accounts& accounts)
{
    const QByteArray display = qgetenv("DISPLAY");
    const QString which = display.isEmpty() ? QStringLiteral("any display, as DISPLAY names none")
                                            : QStringLiteral("the display %1").arg(ShownName::of(display));
    return QStringLiteral("Quarvel runs as %1, and as that user it cannot reach %2. Start Quarvel as "
                          "that user, or let that user reach the display.")
        .arg(theOwner(owner, accounts), which);
}

} // namespace DataFolderUser
