#pragma once

#include <QByteArray>

#include <sys/types.h>

// The user that a user id of this run is in the user namespace above the run's. In the machine's
// own namespace every id is itself. In one that a user made (unshare -r, a rootless container), its
// superuser is that user, with no more rights than that user has: the machine's files of other
// users show there as the overflow id, and no change of identity there reaches beyond the user.
namespace UserNamespace {

// From the run's user id map, as the system gives it in /proc/<pid>/uid_map: lines of the first id
// inside, the first outside and how many. An id the map does not give, or a map that cannot be
// read, is taken as itself.
uid_t outside(uid_t inside, const QByteArray& uidMap);

// The same from this run's own map.
uid_t outside(uid_t inside);

} // namespace UserNamespace
