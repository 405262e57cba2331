#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include <sys/types.h>

// How the log and the user's messages name a user: by the name the system gives, with the id, as
// two users may share a name and a name says nothing of whose a file is on another system.
namespace UserNames {

// What the system knows of a user: the name it gives the user, the user's own group and HOME.
struct Known
{
    QByteArray name;
    gid_t group = 0;
    QByteArray home = {};
};

// Makes a lookup of the user or group databases (getpwuid_r and its kin) with room enough in the
// buffer: where an entry does not fit, the system says ERANGE, and the lookup is made again with
// twice the room. The lookup's own result.
int withRoom(std::vector<char>& buffer, const std::function<int(char* room, size_t size)>& lookup);

// None where the system knows no such user.
std::optional<Known> known(uid_t user);

// "alice (uid 1000)", or "the user of uid 4242" where the system knows no name for the user.
QString named(uid_t user);

// The same as the entry given names the user (none: no name is known for the user), for a caller
// that asks databases of its own.
QString named(uid_t user, const std::optional<Known>& entry);

} // namespace UserNames
