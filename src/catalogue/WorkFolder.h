#pragma once

#include <QString>

class RecursiveDeleter;

// The work folders of books: the child of the data folder's Temp named by a book's row id ("0"
// while a book is imported), holding a copy of the book file and what was unpacked from it.
//
// A work folder is shared by every reader showing that book: readers take it with acquire() and
// give it back with release(), and the folder is deleted only when the last of them lets go.
// While any reader holds it, nothing else empties it: a new load of the same book reuses it.
class WorkFolder
{
public:
    // How many times a folder removal is tried before it is left for the next start or quit.
    static constexpr int kRemoveTries = 5;

    // The data folder's Temp, created when missing.
    static QString tempFolder();
    // The work folder of a row id (not created).
    static QString pathFor(int rowId);

    struct Prepared
    {
        QString folder;
        QString copy; // the copy of the book file inside the folder
        // False when the folder is in use by a reader and was kept as it is: the caller reads what
        // is already unpacked there instead of unpacking again.
        bool fresh = true;
        // False when the folder could not be made afresh.
        bool ok = false;
    };

    // Makes the book's work folder afresh (an old one emptied and deleted first, within a bounded
    // number of tries) and copies the book file into it under its own name.
    static Prepared prepare(int rowId, const QString& bookFile);

    // Deletes a folder tree, trying a bounded number of times; true once it is gone. Never
    // follows a link out of the folder.
    static bool removeFolder(const QString& folder);
    static bool removeFolder(const QString& folder, const RecursiveDeleter& deleter);

    // Readers' share of a work folder.
    static void acquire(int rowId);
    // Gives a share back; deletes the folder when it was the last one. Returns whether the folder
    // is gone (false while others still hold it).
    static bool release(int rowId);
    static int users(int rowId);
};
