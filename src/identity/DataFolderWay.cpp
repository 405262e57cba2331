/*
 * Judges the way to a folder from WayWalk's callbacks: the walk is made in the constructor with
 * this object as its steps, so the findings are complete once construction ends. Each standing
 * name reports its owner and, through the mount table, who mounted its file system; each folder
 * looked into reports who may write it. Every writer ends up either as a Changer, merged by uid,
 * or as an UnnamedWriters finding.
 */
#include "identity/DataFolderWay.h"

#include "identity/WriteAccess.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace {

QString decoded(const QByteArray& name)
{
    return QFile::decodeName(name);
}

} // namespace

DataFolderWay::DataFolderWay(const QByteArray& folder, const Accounts& accounts, const MountTable& mounts)
    : m_accounts(accounts), m_mounts(mounts)
{
    // m_changers and m_unnamedWriters are declared before m_walk, so they already exist when the
    // walk calls back into stands and looksInto.
    m_walk.emplace(folder, static_cast<WayWalk::Steps&>(*this));
}

void DataFolderWay::stands(const QByteArray& name, const struct stat& entry)
{
    ownedBy(entry.st_uid, name, entry.st_gid);
    const MountTable::Mounter mounter = m_mounts.mounterOf(entry.st_dev);
    switch (mounter.kind) {
    case MountTable::Mounter::Kind::System:
        break;
    // The user who mounted the file system counts as a second owner of the name, with the mount's
    // group as that owner's group.
    case MountTable::Mounter::Kind::User:
        ownedBy(mounter.user, name, mounter.group);
        break;
    case MountTable::Mounter::Kind::Unknown:
        found({.kind = UnnamedWriters::Kind::Mounter, .name = decoded(name), .mounter = mounter});
        break;
    }
}

void DataFolderWay::looksInto(const QByteArray& folder, const struct stat& entry, const QByteArray& name,
                              bool nameStands)
{
    const bool sticky = entry.st_mode & S_ISVTX;
    // A name that stands in a sticky folder cannot be moved by the folder's writers, so only its
    // own owner counts, through stands.
    if (nameStands && sticky)
        return;
    const WriteAccess access = WriteAccess::of(folder, entry);
    if (access.everyone) {
        const QString missing = sticky && !nameStands ? decoded(name) : QString();
        found({.kind = UnnamedWriters::Kind::Everyone,
               .name = decoded(folder),
               .sticky = sticky,
               .missingInIt = missing});
    }
    for (const uid_t writer : access.users)
        if (writer != 0)
            changer(writer).written = decoded(folder);
    if (access.itsGroup)
        writtenByGroup(entry.st_gid, folder);
    for (const gid_t group : access.groups)
        writtenByGroup(group, folder);
}

void DataFolderWay::ownedBy(uid_t user, const QByteArray& name, gid_t group)
{
    if (user == 0)
        return;
    Changer& owner = changer(user);
    // Later names overwrite earlier ones, so owned ends as the last name on the walk that the user
    // owns.
    owner.owned = decoded(name);
    owner.ownedGroup = group;
}

void DataFolderWay::writtenByGroup(gid_t group, const QByteArray& folder)
{
    const std::optional<uid_t> holder = m_accounts.soleHolder(group);
    if (!holder) {
        found({.kind = UnnamedWriters::Kind::GroupHolders, .name = decoded(folder), .group = group});
        return;
    }
    if (*holder == 0) {
        found({.kind = UnnamedWriters::Kind::SuperusersGroup, .name = decoded(folder), .group = group});
        return;
    }
    changer(*holder).written = decoded(folder);
}

void DataFolderWay::found(UnnamedWriters writers)
{
    // The finding whose kind comes first in Kind's order wins. A tie keeps the earlier finding:
    // Mounter then Everyone keeps Everyone, and a second GroupHolders is dropped.
    if (!m_unnamedWriters || writers.kind < m_unnamedWriters->kind)
        m_unnamedWriters = std::move(writers);
}

DataFolderWay::Changer& DataFolderWay::changer(uid_t user)
{
    const auto known = std::find_if(m_changers.begin(), m_changers.end(),
                                    [user](const Changer& c) { return c.user == user; });
    if (known != m_changers.end())
        return *known;
    // The returned reference holds only until the next call adds a user, since push_back may move
    // the vector.
    m_changers.push_back(Changer{user, {}, 0, {}});
    return m_changers.back();
}
