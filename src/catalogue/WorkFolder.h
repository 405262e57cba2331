#pragma once

#include "catalogue/FileIdentity.h"
#include "catalogue/FolderOutcome.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BookFilling;
class RecursiveDeleter;
class theComic;

// The work folders of books: the child of the data folder's Temp named by a book's row id ("0"
// while a book is imported), holding a copy of the book file and what was unpacked from it.
//
// A work folder is shared by every reader showing that book: readers take it with acquire() and
// give it back with release(), and the folder is deleted only when the last of them lets go.
// While any reader holds it, nothing else empties it: a new load of the same book reuses it.
//
// A load may leave work filling the folder after it returned (the rest of a book's pages unpacked
// behind the first), one BookFilling per row, kept here. While it runs the folder counts as in use:
// another load of the book waits for it to end and reads the folder as it is then, and the last
// reader letting go stops it before the folder goes. Waits on the user-interface thread run a local
// event loop and hold no worker thread: the work they wait for may need it.
//
// Letting go never waits: a reader lets go in its close, and a wait there would run the window's
// own pending handlers (a read's end, a timer) on a window half closed. The filling's stop and the
// folder's removal run on workers of the work folders' own, which the quit waits for
// (waitForWorkers); a load of the book meanwhile waits for the removal to end.
//
// The shares and the marks of folders being prepared are guarded, so loads may run on any thread.
// The slow file work (emptying a folder, copying a book file) runs off the user-interface thread.
class WorkFolder
{
public:
    // How many times a folder removal is tried before it is left for the next start or quit.
    static constexpr int kRemoveTries = 5;

    // The data folder's Temp, created when missing.
    static QString tempFolder();
    // The work folder of a row id (not created).
    static QString pathFor(int rowId);

    // A book's work folder made ready for a load. While it lives, the folder counts as being
    // prepared: every other load of that book is refused it instead of emptying it under this one
    // (a timer may start a load while this one waits for its unpacking).
    class Prepared
    {
    public:
        QString folder;
        QString copy; // the copy of the book file inside the folder; empty when none is made
        // What became of the folder: made afresh (the copy of the book file perhaps missing: a full
        // disk, or a book file that did not open), kept as it is because a reader uses it (the
        // caller reads what is already unpacked there instead of unpacking again), or why not (it
        // could not be made afresh or is being prepared by another load, the book was refused, or
        // the copy was stopped).
        FolderOutcome outcome;

        Prepared() = default;
        Prepared(Prepared&& other) noexcept;
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        Prepared& operator=(Prepared&&) = delete;
        ~Prepared();

    private:
        friend class WorkFolder;
        std::optional<int> m_markedRow; // the row whose folder this one marks as being prepared
    };

    // Whether prepare puts a copy of the book file into a fresh folder.
    enum class BookCopy
    {
        Made,
        None // the loader reads the book file where it lies
    };

    // Makes the book's work folder afresh (an old one emptied and deleted first, within a bounded
    // number of tries) and copies the book file into it under its own name. The folder stays marked
    // as being prepared until the result is gone. A folder still being filled is waited for first.
    // The copy counts only when the book file is the same file, unchanged, before and after it
    // (FileIdentity): one made while the file was rewritten may hold parts of two books. Otherwise
    // it is removed and the book refused (logged): the folder is not ready, and a loader finds no pages.
    // A book whose path holds no regular file (a pipe, a folder, a device) is refused alike, without
    // waiting on what stands there. The copy waits as a tool's run does: the quit is acted on
    // meanwhile, and it and a cancel of the work in the folder (WorkStops) stop the copy, whose
    // part written is removed; the folder is then not ready, and once stopped so, nothing is prepared.
    static Prepared prepare(int rowId, const QString& bookFile, BookCopy copy = BookCopy::Made);
    // The same for the load of a book record, whose copy counts only when the book file is still the
    // one that load began with (theComic::Load::fileAsBegan), so a load that goes on to a copy after
    // an opening of the file (the early unpack that refused it) reads the file as it was then, or
    // nothing. The copy is the load's: a later loader of the same load finds the folder emptied of
    // all but it (theComic::Load::copy), and the book is copied once per load. What became of the
    // folder is kept in the record (theComic::folderOutcome): what the last loader to make it afresh
    // met, a refusal of the book, or why the folder could not be made.
    static Prepared prepare(theComic& book);
    // Empties a prepared folder of all but the copy of the book file, for another reader to unpack
    // the same copy afresh: a second copy would write the whole book again. True when nothing else
    // is left; else the log says that the folder could not be emptied.
    static bool keepOnlyTheCopy(const Prepared& work);
    static bool keepOnlyTheCopy(const Prepared& work, const RecursiveDeleter& deleter);
    // Copies a book file into a folder kept as it is that lacks the copy, as prepare copies it: only
    // a regular file, never waited on, as a new file, off the user-interface thread, stopped by the
    // quit, and kept only when the book file stood unchanged throughout. A file that cannot be
    // copied leaves no copy.
    // Made when the copy is there; else what stood in the way, and why.
    static FolderOutcome copyBook(const QString& bookFile, const QString& copy);

    // Work filling the row's folder from now on. Registered while the folder is still marked as
    // being prepared. While a WorkStops::Stop lives, the work is stopped as it starts, as
    // stopFilling stops it: a load that got past its last look at the stop starts nothing that
    // runs on past it.
    static void startFilling(int rowId, std::shared_ptr<BookFilling> filling);
    // The work filling the row's folder; null when none is under way.
    static std::shared_ptr<BookFilling> filling(int rowId);
    // Returns once a page file of the row's book is on disk or never will be; true when it is
    // there. A row that nothing fills has nothing to wait for. The book's pages may change while
    // it waits: the file's name is taken by value.
    static bool waitForPage(int rowId, QString file);
    // Returns once nothing fills the row's folder any more (at once when nothing does).
    static void waitForFilling(int rowId);
    // The filling of the row's folder has ended (called by the work itself).
    static void endFilling(int rowId);
    // Stops every filling still running, on a worker (quitting empties Temp next, once
    // waitForWorkers has returned). A filling that starts later runs on unless a WorkStops::Stop
    // lives by then: the quit stops its work through CatalogueQuit, which keeps that order.
    static void stopFilling();

    // Deletes a folder tree, trying a bounded number of times (off the user-interface thread, as
    // a big book's folder takes a while); true once it is gone. Never follows a link out of the
    // folder.
    static bool removeFolder(const QString& folder);
    static bool removeFolder(const QString& folder, const RecursiveDeleter& deleter);

    // Readers' share of a work folder.
    static void acquire(int rowId);
    // Gives a share back and returns at once. The last one given back has the folder removed on a
    // worker (its filling stopped first), unless a load is preparing it anew meanwhile or it is being
    // removed already; returns whether it did. A folder left after the bounded tries is logged and
    // stays for the next start or quit to remove with Temp.
    static bool release(int rowId);
    // The folder of a row that nobody holds, removed as release removes it (for a reader that never
    // took a share); whether its removal was begun.
    static bool removeUnheld(int rowId);
    static int users(int rowId);
    // Blocks until no stop or removal that release, removeUnheld or stopFilling began runs: the
    // quit, before Temp goes.
    static void waitForWorkers();

private:
    // Removes the row's folder on a worker once its filling has stopped; the row is marked as being
    // removed until then. Called with the shared state's lock held.
    static void removeLater(int rowId, std::shared_ptr<BookFilling> filling);
    // Returns once nothing fills or removes the row's folder.
    static void waitUntilSettled(int rowId);
    // Asks the fillings to stop at once and stops them on a worker that waitForWorkers waits for.
    static void stopOnAWorker(QList<std::shared_ptr<BookFilling>> fillings);
    // prepare, the copy counting only when the book file is also the one given, when one is; the
    // load's own copy, when it made one already, kept in place of a new one.
    static Prepared prepareFor(int rowId, const QString& bookFile, BookCopy copy,
                               const std::optional<FileIdentity>& asLoadBegan, const QString& loadsCopy);
};
