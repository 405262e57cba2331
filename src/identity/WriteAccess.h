#pragma once

#include <QByteArray>

#include <vector>

#include <sys/stat.h>

// Who besides its owner may write what stands at a name: its mode's bits, and its access ACL, whose
// entries for named users and groups the mode does not show (its group bits then only bound them).
// A link's own mode means nothing and a link has no ACL: nobody but its owner changes a link.
struct WriteAccess
{
    // Everyone may write it.
    bool everyone = false;
    // The members of its group may.
    bool itsGroup = false;
    // The users and the groups its ACL lets write it.
    std::vector<uid_t> users;
    std::vector<gid_t> groups;

    // Judged from what lstat found at the name, and the name's ACL as it stands now.
    static WriteAccess of(const QByteArray& name, const struct stat& entry);
};
