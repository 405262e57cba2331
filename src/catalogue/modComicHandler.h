#pragma once

#include "Platform.h"

#include <QString>
#include <QStringList>

#include <memory>

class theComic;

// Book files: opening a book file into its work folder by format and platform section, the page
// walk, and finding GhostScript.
namespace modComicHandler {

// Whether GhostScript was found, and the program to run for it.
extern bool GhostScriptExists;
extern QString GhostScriptCMDExe;

// Looks for GhostScript at its fixed Windows install path. It runs on every platform; where that
// path names no file, GhostScriptExists stays false and nothing is reported.
void FindGhostScriptFileWindows();

// Tells the user that reading PDF books needs GhostScript (a question through Prompt), offering
// its download page.
void NoGhostScriptMessage();

using ComicPtr = std::shared_ptr<theComic>;
// Every loader takes the record and the import flag (which changes nothing) and returns the same
// record with the pages it found appended.
using Loader = ComicPtr (*)(ComicPtr comic, bool importFlag);

// Which loaders a book file gets in a platform section, chosen by its extension.
struct LoaderChoice
{
    Loader first = nullptr;
    Loader fallback = nullptr; // run once when the first leaves the book without pages
    int bookType = 0;
};
// Null first loader when the section has none for the extension.
LoaderChoice loadersFor(const QString& bookFile, Platform platform = kBuildPlatform);

// Opens the book file into its work folder and returns the record with its pages and book type,
// or null when the section has no loader for the file's extension (or the record has no file).
ComicPtr LoadComicFile(ComicPtr comic, bool importFlag, Platform platform = kBuildPlatform);

// The page walk: adds every .jpg, .gif, .png and .bmp regular file under the item as a page,
// folders in name order, depth first. A link is followed only to a target inside the book's work
// folder, a broken link is skipped, and a folder is never walked twice.
ComicPtr LoadComicLooperLinux(ComicPtr comic, bool importFlag, const QString& item);

// The archive loaders.
ComicPtr LoadComicFileCBZLinux(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFileCBRLinux(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFileCBRMac(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFileCBRWin(ComicPtr comic, bool importFlag);
// The Mac OS X and Windows sections' ZIP loader, on the program's own ZIP library.
ComicPtr LoadComicFileCBZWin(ComicPtr comic, bool importFlag);

// The PDF loaders: one placeholder page per page of the book, rendered when first shown.
ComicPtr LoadComicFilePDFLinux(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFilePDFWin(ComicPtr comic, bool importFlag);
// The page count in pdfinfo's output, read from its own "Pages:" line only; 0 when there is none.
int pdfinfoPageCount(const QByteArray& output);
// GhostScript's arguments for rendering one page of the book file into a 150 dpi JPEG file. The
// output name is passed as GhostScript reads it: "%d" there stands for the page number and "%%" for
// a plain "%".
QStringList ghostScriptArguments(int page, const QString& output, const QString& bookFile);
// The page count in GhostScript's answer to a request for a page past the end; 0 when none.
int ghostScriptPageCount(const QByteArray& output);

// The text-book loader: sets the type only; the text reader reads the file itself.
ComicPtr LoadComicFileTXTLinux(ComicPtr comic, bool importFlag);

// Removes the import's work folder, Temp/0, within a bounded number of passes.
void CleanUpTempZero();

} // namespace modComicHandler
