#pragma once

#include "catalogue/UserNames.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include <sys/types.h>

// What the system's user and group databases say, as a superuser run's decision about its data
// folder asks it: who a user is, and whose a group is. Each answer is looked up by id or by name
// (whose a group is, by both: the group by its id, then the user by the group's name): nothing is
// listed whole, as a directory service may list nothing, or take long to list all, while
// it answers each lookup. The system's own by default; a test gives its own, so that a group's
// entry is what the test says whatever the machine's are.
class Accounts
{
public:
    // A group's entry: its name and the users it lists as its members.
    struct Group
    {
        QByteArray name;
        std::vector<QByteArray> members;
    };
    // A user's id and own group, as the entry of the user's name gives them.
    struct Named
    {
        uid_t user = 0;
        gid_t group = 0;
    };

    virtual ~Accounts() = default;

    // The user's name, own group and HOME; none where the system knows no such user.
    virtual std::optional<UserNames::Known> user(uid_t user) const;
    // The user of that name; none where the system knows no such user.
    virtual std::optional<Named> userNamed(const QByteArray& name) const;
    // The group's entry (where two entries share the id, the one the system answers with); none
    // where the system knows no such group.
    virtual std::optional<Group> group(gid_t group) const;
    // The groups the system gives a user it knows, the user's own among them.
    virtual std::vector<gid_t> groupsOf(const UserNames::Known& user) const;

    // The user as words name them, by these databases: "alice (uid 1000)", or "the user of uid 4242"
    // where they know no such user.
    QString named(uid_t user) const;

    // The one user who holds the group, where that can be proved from the databases: the group is
    // the user's private one, bearing the user's name, the user's own group, listing no other
    // member. None for any other group: anyone may hold it (a member the databases name only in a
    // list that cannot be read whole, a second entry of the same id, a service or a container's
    // user given it with no entry at all), and no one can name them all. Even a private group may be
    // held unlisted (by another user whose own group it is, or a second entry of its id): it is the
    // user's in that a run that becomes the user has no rights but the user's, whoever holds it.
    std::optional<uid_t> soleHolder(gid_t group) const;

    // The system's databases.
    static const Accounts& system();
};
