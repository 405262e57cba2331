#pragma once

#include "Platform.h"

#include <QString>

#include <functional>

class QImage;
class theComic;

// The import of book files into the library: each file's row and cover, the welcome book of a new
// library, and what the import tells as it goes.
namespace modDB {

// The welcome book a new library imports: Welcome.cbz beside the program, unless a test has
// pointed the import at another file (an empty path restores it).
QString welcomeBook();
void setWelcomeBook(const QString& path);
// Imports the welcome book through the import window, when the file is there.
void importWelcomeBook();

// What an import tells as it goes, each left empty to tell nothing: the book's progress through
// its steps (2 to 7), a line for the import log, a book stored with its cover picture, and a file
// that could not be imported (after its error line).
struct ImportSteps
{
    std::function<void(int step)> progress;
    std::function<void(const QString& line)> log;
    std::function<void(const theComic& book, const QImage& cover)> stored;
    std::function<void()> failed;
};
// The log line of a file the import cannot open, named as the log shows it.
QString openErrorLine(const QString& fileName);

// The import of one book file, run by the import window for each file of its list. A file whose
// path is already in the library is skipped without a word while its cover file reads; when that
// file is gone or no longer reads, the cover is made anew from the book, the row kept as it is,
// and the log gets a line. Any other file gets its row and its cover together, or neither, and a
// line in the log. AddBookToDBFromFile is the twin for text books, whose cover shows their name.
void AddComicToDBFromFile(const QString& file, Platform platform = kBuildPlatform,
                          const ImportSteps& steps = {});
void AddBookToDBFromFile(const QString& file, Platform platform = kBuildPlatform,
                         const ImportSteps& steps = {});
// The work folder of the book the import is at: every outside tool of its load and of its search
// for a cover runs there, and no other work does.
QString bookInProgressFolder();
// Starts reading the cover of a book the import comes to next, when it will need one, so that the
// reading overlaps the import of the book before it.
void readCoverAhead(const QString& file, Platform platform = kBuildPlatform);

} // namespace modDB
