#pragma once

#include "identity/Accounts.h"
#include "identity/MountTable.h"
#include "identity/WayWalk.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include <sys/types.h>

// Who besides the superuser may change the way to a folder. Whoever may change a name on it can put
// another folder, or a link, in that name's place at any moment, and so lead whatever the run later
// opens or makes by that way wherever they like.
//
// The way is walked as the system walks it (WayWalk). Judged are each name's owner (and where the
// name is on a file system a user mounted, that user) and, for each folder the walk looks into,
// everyone who may write it: everyone where its mode says so, the users its ACL names, and the
// holders of each group that may write it (by the mode's group bits, or the ACL's owning or named
// groups). A group counts as one user only where the databases prove it is that user's alone
// (Accounts::soleHolder), and that user is not the superuser; any other group's holders no one can
// name, and such a folder is told apart. A sticky folder leaves each name in it to that name's
// owner: where the name the walk looks for stands there, the folder's writers cannot move it and
// count for nothing, and the name is judged in turn; where it is missing, any of them may put it
// there. The folder at the end counts its writers always, as what the run makes in it later is
// missing now.
class DataFolderWay : private WayWalk::Steps
{
public:
    // One user who may change the way, and where.
    struct Changer
    {
        uid_t user = 0;
        // The last name on the walk the user owns; empty where the user owns none and may only
        // write one.
        QString owned;
        // The group to run in for that name, where the system knows no name for the user: the
        // name's group, or the group its file system was mounted with.
        gid_t ownedGroup = 0;
        // The last name on the walk the user may write.
        QString written;

        // The name that tells where the user can change the way: the one owned, else the one written.
        QString where() const { return owned.isEmpty() ? written : owned; }
    };

    // Writers of the way that no one can name, as the walk finds them, in one value: everyone, the
    // holders of a group, or whoever mounted a file system. A new such finding is one more kind
    // here, never one more field of the way.
    struct UnnamedWriters
    {
        // In the order the decision tells of them, where the way has more than one kind.
        enum class Kind
        {
            // Everyone may write the folder, and so change the name below it.
            Everyone,
            // The name is on a file system a user may have mounted, the system not saying which.
            Mounter,
            // A group may write the folder whose holders no one can name.
            GroupHolders,
            // A group of the superuser's may write the folder. The run would stay the superuser for
            // whoever holds it, and no entry need list them: a user whose own group it is, or one
            // a second entry of its id lists. (A user's private group is that user's, whoever else
            // holds it: the run becomes that user, with no rights but that user's.)
            SuperusersGroup,
        };
        Kind kind = Kind::Everyone;
        // The folder they may write; for a mounter, the name on the file system.
        QString name;
        // Everyone: the folder is shared by design, as /tmp is: each name in it is its owner's.
        bool sticky = false;
        // Everyone, where the folder is sticky and the way goes on below it: the name there, which is
        // missing, and anyone may put there. Empty otherwise.
        QString missingInIt = {};
        // GroupHolders, SuperusersGroup: the group.
        gid_t group = 0;
        // Mounter: the file system's mount.
        MountTable::Mounter mounter = {};
    };

    DataFolderWay(const QByteArray& folder, const Accounts& accounts, const MountTable& mounts);

    // Every user besides the superuser who may change a name on the way, in the order the walk met
    // them.
    const std::vector<Changer>& changers() const { return m_changers; }
    // Writers no one can name: of the kinds found, the one first in Kind's order, as the walk first
    // found it; none where there are none.
    const std::optional<UnnamedWriters>& unnamedWriters() const { return m_unnamedWriters; }
    // The walk judged: where the way led, and whether it was walked whole (not where it loops, or
    // starts at a current folder the system cannot name).
    const WayWalk& walk() const { return *m_walk; }

private:
    // The name stands: its owner may change it.
    void stands(const QByteArray& name, const struct stat& entry) override;
    // The walk looks into the folder for a name: who may write the folder may change that name.
    void looksInto(const QByteArray& folder, const struct stat& entry, const QByteArray& name,
                   bool nameStands) override;
    void ownedBy(uid_t user, const QByteArray& name, gid_t group);
    void writtenByGroup(gid_t group, const QByteArray& folder);
    void found(UnnamedWriters writers);
    Changer& changer(uid_t user);

    const Accounts& m_accounts;
    const MountTable& m_mounts;
    std::vector<Changer> m_changers;
    std::optional<UnnamedWriters> m_unnamedWriters;
    std::optional<WayWalk> m_walk;
};
