#pragma once

#include <QString>

#include <sys/types.h>

// How the log and the user's messages name a user: by the name the system gives, with the id, as
// two users may share a name and a name says nothing of whose a file is on another system.
namespace UserNames {

// "alice (uid 1000)", or "the user of uid 4242" where the system knows no name for the user.
QString named(uid_t user);

} // namespace UserNames
