#pragma once

#include <QString>

// The hold of one run on the data folder: the kernel's advisory lock on the lock file, taken on a
// descriptor kept open until this goes. The kernel lets go of it when the process ends, however it
// ends, so a held lock always means a running holder, and an unheld lock file means none, whatever
// the file holds: nothing (a crash between making it and writing it), a crashed run's words, junk.
// Such a file is taken over as it is; the file stays in place when the run ends, as deleting it
// could pull it from under a start that has just opened it. A link or an empty folder in the lock
// file's place is removed to make room (a link's target is never touched); anything else there that
// is not a file is not the program's to delete, and blocks. A lock file the user may not write (one
// another user's program left there) is locked all the same, as the lock needs only a descriptor for
// reading; one the user may not even open keeps the run out, naming why. A data folder that may
// not be written and holds no lock file cannot be locked at all.
class DataFolderLock
{
public:
    enum class State
    {
        Taken,       // this run holds the data folder
        Running,     // another running Quarvel holds it
        Blocked,     // something that is not a lock file stands in the lock file's place
        Unopenable,  // the lock file cannot be opened (one the user may not read): detail() says why
        ReadOnly,    // the data folder may not be written (a read-only file system, or a folder the
                     // user may not make the lock file in): detail() says why
        Unavailable, // no lock can be had there otherwise (a missing data folder, a full one, a file
                     // system without locks)
    };

    // Tries to take the lock at the path given, at once, without waiting.
    explicit DataFolderLock(const QString& path);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return m_state; }
    // When the lock is not taken: what the holder wrote of itself, or why no lock could be had.
    QString detail() const { return m_detail; }

private:
    State m_state = State::Unavailable;
    QString m_detail;
    int m_descriptor = -1;
};
