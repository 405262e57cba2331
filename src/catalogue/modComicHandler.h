#pragma once

#include "Platform.h"
#include "catalogue/GhostScript.h"
#include "catalogue/PageWalk.h"
#include "catalogue/UnpackTools.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QWidget;
class theComic;
struct ToolResult;

// Book files: opening a book file into its work folder by format and platform section (the page
// walk, the unpacking tools and GhostScript have headers of their own, included here), and
// converting and exporting books for e-book reader devices.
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
// whole.
ComicPtr LoadComicFileToRead(ComicPtr comic, int bookmark, Platform platform = kBuildPlatform);

// The archive loaders.
// The Linux section's ZIP loader: the program's own ZIP library, as in the other sections but
// without a word to the user; when the library refuses the archive (or one of its members), the
// unzip tool unpacks it afresh. A member whose data goes on past its declared size is damage, not
// a refusal: the book keeps the pages before it and goes to no tool.
ComicPtr LoadComicFileCBZLinux(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFileCBRLinux(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFileCBRMac(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFileCBRWin(ComicPtr comic, bool importFlag);
// The Mac OS X and Windows sections' ZIP loader, on the program's own ZIP library.
ComicPtr LoadComicFileCBZWin(ComicPtr comic, bool importFlag);
// Tests hold the whole-book unpack of either ZIP loader on its worker before it extracts anything.
// Set only while no load runs; none by default.
void setBeforeZipLibraryUnpack(std::function<void()> hold);

// The PDF loaders: one placeholder page per page of the book, rendered when first shown.
ComicPtr LoadComicFilePDFLinux(ComicPtr comic, bool importFlag);
ComicPtr LoadComicFilePDFWin(ComicPtr comic, bool importFlag);
// The page count in pdfinfo's output, read from its own "Pages:" line only; 0 when there is none.
int pdfinfoPageCount(const QByteArray& output);

// The text-book loader: sets the type only; the text reader reads the file itself.
ComicPtr LoadComicFileTXTLinux(ComicPtr comic, bool importFlag);

// Removes the import's work folder, Temp/0, within a bounded number of passes.
void CleanUpTempZero();

// Runs pdftotext on a PDF file, writing the text to the file named. Left to itself pdftotext only
// replaces a lower-case ".pdf", and "Book.PDF" would come out as "Book.PDF.txt".
ToolResult runPdfToText(const QString& pdf, const QString& textFile, const QString& workingFolder);

// A name as a file name on a device: "/" and NUL, and the other characters that a device's FAT
// file system refuses (control characters and \ : * ? " < > |), become "_".
QString deviceFileName(const QString& name);

// What a conversion for a device made.
struct DeviceFile
{
    QString file;    // the converted book, named for the device; empty when the conversion failed
    QString failure; // why it failed, for the user; empty when it worked
    QString scratch; // the conversion's own folder inside the book's work folder; empty when none
};

// Conversions of a book record read without its pages, for e-book reader devices. Each works in
// the book's work folder and writes its files into a scratch folder of its own there, so a reader
// showing pages from that folder keeps them as they are.
// A PDF book as plain text (for a Kindle), named by textFileNameOf.
DeviceFile ConvertPDFToText(const ComicPtr& book);
// A RAR or ZIP comic as one greyscale PDF named after the book's library name: the pages, in file
// name order, greyed and brought to three quarters of their size by mogrify, at 288 dots per inch.
// The book's Pages hold the pages found, sorted.
DeviceFile ConvertComicCBRToPDF(const ComicPtr& book);
DeviceFile ConvertComicCBZToPDF(const ComicPtr& book);

// Exports of one book record, read without its pages, to a device's books folder, under the
// progress window frmSync: a Kindle gets PDF books as text and text books as they are, into the
// folder's "documents"; a Sony PR505 gets RAR and ZIP comics as greyscale PDF files and PDF and
// text books as they are. Other books go nowhere. A copy replaces an older one of the same name
// only once it is whole; a failed conversion or copy leaves nothing on the device and is told to
// the user. The book's work folder is removed afterwards, unless a reader shows pages from it.
// The Kindle export shows the busy indicator given while it works.
void CopyComicToKindle(const ComicPtr& book, const QString& device, QWidget* progSync = nullptr);
void CopyComicToSonyPR505(const ComicPtr& book, const QString& device);

} // namespace modComicHandler
