#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include <sys/types.h>

// Who mounted each file system, where a user did. A user may mount a file system of their own
// (FUSE, through the system's helper) on any folder they may write; its program, the user's, then
// answers for every name on it, owners and modes included, and may show each as the superuser's:
// what lstat finds there proves nothing of who may change it.
class MountTable
{
public:
    // Who mounted a file system.
    struct Mounter
    {
        enum class Kind
        {
            // The superuser: what lstat finds on it holds.
            System,
            // A user (`user`): that user answers for every name on it.
            User,
            // A file system that a user may have mounted, with no word of which user.
            Unknown,
        };
        Kind kind = Kind::System;
        uid_t user = 0;
        // The group it was mounted with, the mounting user's own (where the user has no name, the
        // group to run in: the file system's program makes up the groups its names show).
        gid_t group = 0;
        // Where it is mounted, and its type, for the words that name it.
        QByteArray point;
        QByteArray type;
    };

    // From the text of a mount table as the system gives it in /proc/<pid>/mountinfo.
    explicit MountTable(const QByteArray& mountinfo);

    // The mount table of this process, read once.
    static const MountTable& system();

    // Who mounted the file system of the device (a name's st_dev). A device the table does not
    // list is the system's: the table lists every file system a name can be on.
    Mounter mounterOf(dev_t device) const;

    // Why the table could not be read, in the system's words; empty where it was.
    const QString& why() const { return m_why; }

private:
    MountTable() = default;

    struct Mount
    {
        dev_t device = 0;
        Mounter mounter;
    };
    std::vector<Mount> m_mounts;
    QString m_why;
};
