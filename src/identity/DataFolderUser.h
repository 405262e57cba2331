#pragma once

#include "identity/Accounts.h"
#include "identity/MountTable.h"
#include "identity/WayWalk.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

// A run as the superuser in another user's data folder (su, or sudo keeping HOME) is that user for
// the whole run, from before it opens anything there. Whoever owns the data folder can change at any
// moment what its names lead to: a link put where a page, a cover, the preferences, the library or
// the lock is written. The superuser would write through such a link anywhere on the machine, and so
// would every outside tool it starts; as the owner, the run reaches only what the owner may, and
// what it makes is the owner's because the owner makes it. A run of any other user, and one whose
// way to its data folder no one but the superuser may change, stays as it is.
//
// The same holds for whoever may change any name on the way (DataFolderWay). So the run decides
// once, first of all, before the toolkit is made (which reads files of HOME and reaches the
// display): from the way alone, it stays the superuser, becomes the one user who may change the
// way, or refuses to run where more than one may, or everyone. The data folder, Temp, Covers and
// the rest are made later by name, on that judged way and with the identity the decision gave: the
// decision covers them, and none is judged again.
namespace DataFolderUser {

// The user whose identity a run takes.
struct Owner
{
    uid_t user = 0;
    // The user's own group, or where the system knows no such user, the group of the name on the
    // way that the user owns.
    gid_t group = 0;
    // The user's name as the system spells it; empty where it knows none.
    QByteArray name;
    // The name on the way the user owns, or else may write.
    QString folder;
    bool ownsTheFolder = true;
};

// What a run does about its data folder's way: one value.
struct Decision
{
    enum class Kind
    {
        // The run stays who it is: it is no superuser's, or no one else may change the way.
        Stays,
        // The run becomes the owner.
        Becomes,
        // The run must not start; `why` says why, in the words the user is told.
        Refuses,
    };
    Kind kind = Kind::Stays;
    Owner owner;
    QString why;
    // The walk of the way that was judged, where one was (HOME is made one where it led); none where
    // nothing was decided, or the mount table could not be read.
    std::optional<WayWalk> walked = {};
};

// What a run of the machine's own user namespace whose effective user is `runAs` does about the way
// to its data folder (the bytes the system walks). Nothing is decided unless the run is the
// superuser's. Nobody else may change the way: the run stays. Exactly one user may, and the run can
// be that user without the superuser's group (neither the user's own group nor one of the user's
// groups, nor for a user the system knows no name for, the group of the name the user owns): the
// run becomes that user. Everyone may, two users may, holders of a group no one can name may (a
// group of the superuser's among them, as a user whose own group it is holds it unlisted), a user
// no one can name may have mounted a file system on the way, the mount table cannot be read, the
// way loops or starts at a current folder the system cannot name, or the run would keep the
// superuser's group: it refuses.
Decision decide(const QByteArray& dataFolder, uid_t runAs, const Accounts& accounts = Accounts::system(),
                const MountTable& mounts = MountTable::system());

// Takes the owner's identity for good: the owner's supplementary groups (none where the system
// knows no name for the user), then the group ids, then the user ids, each real, effective and
// saved, so that no outside tool the run starts is the superuser, and nothing can take the
// superuser's rights back. Every thread of the process changes with it. Why it could not (in the
// system's words where the system refused, or where the run is not the owner alone after it);
// empty when it did.
QString become(const Owner& owner);

// Shows the user why the run cannot go on.
using Tell = std::function<void(const QString& why)>;

// Takes HOME (HomeVariable), decides for the run on the way to its data folder as HOME's given
// bytes lead to it (above), makes HOME one where that judged walk led, then acts on the decision
// and logs it. None, once the log has said why and `tell` has been called with the same words,
// when the run must end without touching the data folder; else what the run did: it stays, or it
// is the owner now.
std::optional<Decision> actAsOwnerOf(const Tell& tell);

// Why a run that became the owner ends before it starts: as the owner, it reaches no display (its
// key is the superuser's, or the owner has none). Whom it runs as, which display, what to do.
QString cannotReachTheDisplay(const Owner& owner, const Accounts& accounts = Accounts::system());

} // namespace DataFolderUser
