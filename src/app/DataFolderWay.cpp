/*
 * Records who could change the way to the data folder as a walk of that way calls back into it.
 * Each non-root owner of a name on the way, and each non-root user who may write a folder looked
 * into, becomes one changer, keyed by user id. The first folder everyone may write is also kept,
 * along with whether the walk loops.
 */
#include "app/DataFolderWay.h"

#include "app/WriteAccess.h"

#include <QFile>

#include <algorithm>

namespace {

QString decoded(const QByteArray& name)
{
    return QFile::decodeName(name);
}

} // namespace

DataFolderWay::DataFolderWay(const QByteArray& folder, const Accounts& accounts) : m_accounts(accounts)
{
    // The walk calls stands and looksInto on this object while it runs, so every changer is
    // recorded before the constructor returns.
    m_loops = WayWalk(folder, *this).end() == WayWalk::End::Loops;
}

void DataFolderWay::stands(const QByteArray& name, const struct stat& entry)
{
    if (entry.st_uid == 0)
        return;
    Changer& owner = changer(entry.st_uid);
    // A user owning several names keeps the last one the walk reports.
    owner.owned = decoded(name);
    owner.ownedGroup = entry.st_gid;
}

void DataFolderWay::looksInto(const QByteArray& folder, const struct stat& entry, const QByteArray& name,
                              bool nameStands)
{
    const bool sticky = entry.st_mode & S_ISVTX;
    // In a sticky folder others cannot replace a name that already stands there, so its writers
    // cannot change it.
    if (nameStands && sticky)
        return;
    const WriteAccess access = WriteAccess::of(folder, entry);
    if (access.everyone && !m_everyonesFolder) {
        // A sticky folder only lets others take a name that is missing, so that name is kept.
        const QString missing = sticky && !nameStands ? decoded(name) : QString();
        m_everyonesFolder = EveryonesFolder{decoded(folder), sticky, missing};
    }
    std::vector<uid_t> writers = access.users;
    std::vector<gid_t> groups = access.groups;
    if (access.itsGroup)
        groups.push_back(entry.st_gid);
    for (const gid_t group : groups) {
        const std::vector<uid_t> members = m_accounts.members(group);
        writers.insert(writers.end(), members.begin(), members.end());
    }
    // Group members may include the superuser, whose id 0 is skipped like any root owner in
    // stands.
    for (const uid_t writer : writers)
        if (writer != 0)
            changer(writer).written = decoded(folder);
}

DataFolderWay::Changer& DataFolderWay::changer(uid_t user)
{
    const auto known = std::find_if(m_changers.begin(), m_changers.end(),
                                    [user](const Changer& c) { return c.user == user; });
    if (known != m_changers.end())
        return *known;
    // A new user starts with nothing owned or written; the caller fills in what applies.
    m_changers.push_back(Changer{user, {}, 0, {}});
    return m_changers.back();
}
