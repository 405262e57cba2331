#pragma once

#include "Platform.h"
#include "catalogue/ComicPtr.h"

#include <QString>

class RecursiveDeleter;

// Book files: opening a book file into its work folder by format and platform section, through the
// loaders each section runs for a file's extension. The RAR, PDF and text loaders are here; the
// ZIP loaders (ZipLoaders.h), the page walk, the unpacking tools, GhostScript and the PDF tools
// have headers of their own.
namespace modComicHandler {

// Every loader takes the record and the import flag (which changes nothing) and returns the same
// record with the pages it found appended.
using Loader = ComicPtr (*)(ComicPtr comic, bool importFlag);

// Which loaders a book file gets in a platform section, chosen by its extension.
struct LoaderChoice
{
    Loader first = nullptr;
    Loader fallback = nullptr; // run once when the first leaves the book without pages
    Loader rescue = nullptr;   // run last, when the fallback leaves it without pages too
    int bookType = 0;
};
// Null first loader when the section has none for the extension.
LoaderChoice loadersFor(const QString& bookFile, Platform platform = kBuildPlatform);

// Opens the book file into its work folder and returns the record with its pages and book type,
// or null when the section has no loader for the file's extension (or the record has no file).
ComicPtr LoadComicFile(ComicPtr comic, bool importFlag, Platform platform = kBuildPlatform);
// LoadComicFile for a reader, given the book's stored bookmark: a ZIP book that the program's own
// ZIP library loads opens as soon as the page the reader shows first is on disk, the rest unpacking
// behind it (ZipPageUnpack); the same pages and work folder come of it. Any other book is loaded
// whole. A book left without pages because its work folder, or the copy of its file there, could
// not be made says why in a message box, as one too large for its disk does.
ComicPtr LoadComicFileToRead(ComicPtr comic, int bookmark, Platform platform = kBuildPlatform);

// The RAR loaders, each on its section's unrar.
ComicPtr LoadComicFileCBRLinux(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFileCBRMac(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFileCBRWin(ComicPtr comic, bool importFlag);
// The PDF loaders: one placeholder page per page of the book, rendered when first shown.
ComicPtr LoadComicFilePDFLinux(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFilePDFWin(ComicPtr comic, bool importFlag);

// The text-book loader: sets the type only; the text reader reads the file itself.
ComicPtr LoadComicFileTXTLinux(ComicPtr comic, bool importFlag);

// Removes the import's work folder, Temp/0, within a bounded number of passes; what cannot be removed
// is logged as a warning.
void CleanUpTempZero();
void CleanUpTempZero(const RecursiveDeleter& deleter);

} // namespace modComicHandler
