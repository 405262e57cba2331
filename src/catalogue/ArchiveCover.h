#pragma once

#include "catalogue/FileIdentity.h"
#include "catalogue/ZipFirstPage.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// The cover of a ZIP book made from its first page read straight from the archive (ZipFirstPage),
// on a worker thread while the caller's window goes on. The import asks ahead for the books it comes
// to next, so that reading them, one a core, overlaps storing the current one; asking for a book
// then takes what was read. Each cover read ahead holds its decoded picture until it is taken, so
// no more than mostHeld() are read or held at once.
//
// Readings are found by the book's path, but a path may name another file by the time its book is
// stored: a reading keeps the file's identity as it was before the reading began, and is taken
// only while the path still names that file; otherwise the book is read again.
class ArchiveCover
{
public:
    // The cover's longer side.
    static constexpr int kSide = 200;

    struct Result
    {
        ZipFirstPage::Outcome outcome = ZipFirstPage::Outcome::Refused;
        // The cover: the first page that decodes, at the size the whole page would give it.
        QImage cover;
        // The cover written ahead as a JPEG cover file (Covers), or empty.
        QString coverFile;
        QString reason; // why the archive was refused
        // The book file as it stood before it was read; none when nothing could be read there.
        std::optional<FileIdentity> identity;
    };

    // How many covers may be read ahead or held at once: one a core the machine runs, within
    // bounds; never fewer than two (the book being stored and the next one).
    static int mostHeld();
    // Starts reading the book's cover, unless it is being read already or mostHeld() are.
    static void readAhead(const QString& bookFile);
    // The book's cover: the one read ahead, once it is there and while the book file is still the
    // one it was read from, or else one read now. A book file that changes while it is read now is
    // refused, and left to the unpacking path. Waits in a local event loop.
    static Result read(const QString& bookFile);
    // Waits for the covers still being read and drops them with their files.
    static void forgetReadAhead();

    // Tests change a book file between its reading ahead and its store: called with the book's
    // file once its cover read ahead is there, before read() takes it. None by default.
    static void setBeforeTakingReadAhead(std::function<void(const QString& bookFile)> act);
};
