#pragma once

#include "catalogue/UserNames.h"

#include <optional>
#include <vector>

#include <sys/types.h>

// What the system's user and group databases say, as a superuser run's decision about its data
// folder asks it: who a user is, and who is in a group. The system's own by default; a test gives
// its own, so that a group's members are what the test says whatever the machine's are.
class Accounts
{
public:
    virtual ~Accounts() = default;

    // The user's name and own group; none where the system knows no such user.
    virtual std::optional<UserNames::Known> user(uid_t user) const;
    // Every user the system puts in the group: those whose own group it is, and those it lists as
    // its members (by a name it knows).
    virtual std::vector<uid_t> members(gid_t group) const;
    // The groups the system gives a user it knows, the user's own among them.
    virtual std::vector<gid_t> groupsOf(const UserNames::Known& user) const;

    // The system's databases.
    static const Accounts& system();
};
