#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <sys/stat.h>

// A way walked as the system walks it: from `/` (or for a relative way, the current folder), one
// name at a time, each link followed where it stands (its text walked in its place), and `..` the
// folder above the one the walk is in, however the walk came there. The way is bytes, as the
// system takes them: a name that is not UTF-8 is walked as it is. Nothing is opened: each name is
// looked at with lstat, each link read with readlink. The walk also tells where the way's folder
// led, before its last name (HOME, on the way to the data folder in it), so that one walk both
// judges a way and names where it goes.
class WayWalk
{
public:
    // What the walk meets, told as it meets it.
    class Steps
    {
    public:
        virtual ~Steps() = default;
        // A name that stands, `/` first; a link as itself.
        virtual void stands(const QByteArray& name, const struct stat& entry) = 0;
        // The walk looks into the folder for the name given, which stands there or not; at the end
        // of the way it looks into the last folder for no name (what is made there later).
        virtual void looksInto(const QByteArray& folder, const struct stat& entry, const QByteArray& name,
                               bool nameStands) = 0;
    };

    enum class End
    {
        // Every name of the way stands.
        Reached,
        // A name is missing (missing() and rest() say which, and what the way gives after it).
        Missing,
        // A name that is not a folder has more names after it.
        BelowAFile,
        // More links than the system follows.
        Loops,
        // A name changed while it was walked (a link gone as it was read).
        Changed,
        // The way is relative, and the system cannot name the current folder it starts from (one
        // deeper than the system names, or removed): nothing was walked.
        FromAnUnnamedFolder,
    };

    WayWalk(const QByteArray& way, Steps& steps);

    End end() const { return m_end; }
    // Where the walk came: the last name that stands, named through no link and no `.` or `..`.
    const QByteArray& reached() const { return m_reached; }
    // Where the walk ended Missing: the missing name's place, and the names after it (where the walk
    // had not come to the way's folder, the names up to the way's last name).
    const QByteArray& missing() const { return m_missing; }
    const QByteArrayList& rest() const { return m_rest; }
    // The folder the way's last name is in, where the walk came to it with that name to walk on:
    // named through no link and no `.` or `..`. Empty where the walk ended before, or the way has
    // no name.
    const QByteArray& folder() const { return m_folder; }

    // How many links a way may lead through before it is taken as a loop, as the system counts them.
    static constexpr int kMostLinks = 40;

private:
    void walk(const QByteArray& way, Steps& steps);

    End m_end = End::Changed;
    QByteArray m_reached;
    QByteArray m_missing;
    QByteArrayList m_rest;
    QByteArray m_folder;
};
