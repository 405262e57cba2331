#pragma once

#include "catalogue/FileIdentity.h"
#include "catalogue/FolderOutcome.h"

#include <QString>

#include <functional>
#include <optional>

// The copy of a book file into its work folder, for the loaders to unpack. Only a regular file is
// copied, never waited on, as a new file (never one through a link), in chunks between which the
// quit and a cancel of the work in the folder stop it (WorkStops); it is kept only when the book
// file stood unchanged throughout (FileIdentity). Safe on any thread.
class BookFileCopy
{
public:
    // How much of a book file its copy sends at a time: a hundred-megabyte book takes a few dozen
    // calls to the system.
    static constexpr qint64 kChunkBytes = qint64(4) << 20;

    // Copies the book file when it is still the one the load began with (where the load tells
    // which), and keeps the copy when the file stood unchanged throughout: a copy made while the
    // file was rewritten in place may hold parts of two books, and one of another file than the load
    // began with gives pages of a book that load never opened. A load gains nothing by copying
    // again: a file's change time only moves on, so the file is never again the one it began with.
    // Nothing at the book's path is waited on: anything but a regular file there (a pipe, a folder,
    // a device) is no book for any loader, refused as such before any change is looked at. A file
    // that cannot be copied leaves no copy to unpack. What became of the copy: made, failed, the
    // book file not opened (it is gone, or the system refuses it: the book's fault, not the copy's),
    // the book refused, or stopped, as the program quits or the work in its folder is cancelled.
    static FolderOutcome make(const QString& bookFile, const QString& copy,
                              const std::optional<FileIdentity>& asLoadBegan);

    // Tests hold the copy of a book file before each chunk it sends, to change the file meanwhile.
    // None by default; a worker still running runs the call it took (TestHook).
    static void setBeforeEachChunk(std::function<void()> hold);
};
