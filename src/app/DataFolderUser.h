#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// A run as the superuser in another user's data folder (su, or sudo keeping HOME) is that user for
// the whole run, from before it opens anything there. Whoever owns the data folder can change at any
// moment what its names lead to: a link put where a page, a cover, the preferences, the library or
// the lock is written. The superuser would write through such a link anywhere on the machine, and so
// would every outside tool it starts; as the owner, the run reaches only what the owner may, and
// what it makes is the owner's because the owner makes it. A run of any other user, and one in the
// superuser's own data folder, stays as it is.
namespace DataFolderUser {

// The user whose identity a run takes.
struct Owner
{
    uid_t user = 0;
    // The user's own group, or the owned folder's where the system knows no such user.
    gid_t group = 0;
    // The user's name as the system spells it; empty where it knows none.
    QByteArray name;
    // The folder that user owns: the data folder, or the one it stands in.
    QString folder;
};

// Whose identity a run whose effective user is `runAs` takes for the data folder: the data folder's
// owner (a link there judged by itself), or, where the data folder is the superuser's or is not
// there yet, the owner of the folder it stands in, who can put another in its place. None unless
// the run is the superuser's and that owner is another user.
std::optional<Owner> ownerFor(const QString& dataFolder, uid_t runAs);

// Takes the owner's identity for good: the owner's supplementary groups (none where the system
// knows no name for the user), then the group ids, then the user ids, each real, effective and
// saved, so that no outside tool the run starts is the superuser, and nothing can take the
// superuser's rights back. Every thread of the process changes with it. Why it could not, in the
// system's words; empty when it did.
QString become(const Owner& owner);

// Makes the run its data folder owner's where it must (above), and logs it. False, once the user is
// told why, when it cannot: the run must then end without touching the folder.
bool actAsOwnerOf(const QString& dataFolder);

} // namespace DataFolderUser
