#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A run as the superuser in another user's data folder (su, or sudo keeping HOME) is that user for
// the whole run, from before it opens anything there. Whoever owns the data folder can change at any
// moment what its names lead to: a link put where a page, a cover, the preferences, the library or
// the lock is written. The superuser would write through such a link anywhere on the machine, and so
// would every outside tool it starts; as the owner, the run reaches only what the owner may, and
// what it makes is the owner's because the owner makes it. A run of any other user, and one whose
// whole way to its data folder is the superuser's own, stays as it is.
//
// The same holds for whoever owns any name on the way, from `/` down to the data folder, through
// every link: they can put another folder, or a link, in place of the names below theirs. So the
// decision judges every name on the way once, at the start, before anything there is made: the run
// is the one other owner, or refuses to run at all where two users own names on the way, or others
// may write a folder there. The data folder, Temp, Covers and the rest are made later by name, on
// that judged way and with the identity the decision gave: the decision covers them, and none is
// judged again.
namespace DataFolderUser {

// The user whose identity a run takes.
struct Owner
{
    uid_t user = 0;
    // The user's own group, or the owned folder's where the system knows no such user.
    gid_t group = 0;
    // The user's name as the system spells it; empty where it knows none.
    QByteArray name;
    // The name on the way that user owns.
    QString folder;
};

// What a run does about its data folder's way: one value.
struct Decision
{
    enum class Kind
    {
        // The run stays who it is.
        Stays,
        // The run becomes the owner.
        Becomes,
        // The run must not start; `why` says why, in the words the user is told.
        Refuses,
    };
    Kind kind = Kind::Stays;
    Owner owner;
    QString why;
};

// What a run whose effective user is `runAs` does about the way to its data folder, walked as the
// system walks it (DataFolderWay). Nothing is decided unless the run is the superuser's. The one
// user besides the superuser who owns names on the way is the owner, tied to the last such name.
// The run refuses where a folder on the way is open to others, where two users own names on it,
// where its links loop, and where it would keep the superuser's group as the owner: the folder's
// where the system knows no name for the user, the user's own, or one of the groups the system
// gives the user.
Decision decide(const QString& dataFolder, uid_t runAs);

// Takes the owner's identity for good: the owner's supplementary groups (none where the system
// knows no name for the user), then the group ids, then the user ids, each real, effective and
// saved, so that no outside tool the run starts is the superuser, and nothing can take the
// superuser's rights back. Every thread of the process changes with it. Why it could not (in the
// system's words where the system refused, or where the run is not the owner alone after it);
// empty when it did.
QString become(const Owner& owner);

// Decides for the run (above), acts on it and logs it. False, once the user is told why and the log
// says it in the same words, when the run must end without touching the data folder.
bool actAsOwnerOf(const QString& dataFolder);

} // namespace DataFolderUser
