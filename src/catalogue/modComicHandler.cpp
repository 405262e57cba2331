#include "catalogue/modComicHandler.h"

#include "Logging.h"
#include "catalogue/BookFiles.h"
#include "catalogue/ExtractionFailure.h"
#include "catalogue/FileIdentity.h"
#include "catalogue/GhostScript.h"
#include "catalogue/PdfTools.h"
#include "catalogue/RecursiveDeleter.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/UnpackSpace.h"
#include "catalogue/UnpackTools.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/WorkStops.h"
#include "catalogue/ZipLoaders.h"
#include "catalogue/ZipPageUnpack.h"
#include "catalogue/theComic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace modComicHandler {

namespace {

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

void addPlaceholderPages(theComic& comic, const QString& folder, int count)
{
    const QDir dir(folder);
    for (int page = 1; page <= count; ++page)
        comic.AddPageFromFile(dir.filePath(QString::number(page) + QStringLiteral(".jpg")));
}

// A PDF book whose tool told no page count, as its run failed, is left without pages, and the log
// says why; a run that the quit or a cancel stopped is told of by the load (stoppedLoad).
ComicPtr withoutPageCount(ComicPtr comic, const ToolResult& run)
{
    if (!run.stopped)
        qCWarning(lcCatalogue).noquote() << "No pages in" << comic->File << "-" << run.reason();
    return comic;
}

// Runs a load with the record holding its book file's identity as the load begins, for every copy
// its loaders make to be checked against (WorkFolder::prepare), and the copy they share; neither
// once the load is over. Only what became of this load's work folder is kept.
template <typename Load> ComicPtr loadAsTheFileStandsNow(const ComicPtr& comic, Load loadIt)
{
    comic->load = {};
    comic->folderOutcome = {};
    comic->load.fileAsBegan = FileIdentity::of(comic->File);
    ComicPtr result = loadIt();
    comic->load = {};
    return result;
}

// Whether the quit, or a cancel of the work in the book's folder, stopped the load: then no further
// loader runs, and the log says so here, once, whatever the stopped work said of itself.
bool stoppedLoad(const theComic& comic)
{
    const WorkStops::Stopping stopping = WorkStops::stoppingFor(WorkFolder::pathFor(comic.dbRowID));
    if (stopping == WorkStops::Stopping::No)
        return false;
    qCInfo(lcCatalogue).noquote() << "Loading" << comic.File << "was stopped" << WorkStops::why(stopping);
    return true;
}

// The section's loaders for the book file in turn: the fallback, then the rescue, while the book
// has no pages and none of them refused it, for its size or for a change of its file, or found that
// its file did not open (each logged once, by the loader that met it), and nothing stopped the load.
ComicPtr loadWhole(ComicPtr comic, bool importFlag, const LoaderChoice& choice)
{
    const int refusedBefore = UnpackSpace::refusals();
    ComicPtr result = choice.first(comic, importFlag);
    for (const Loader next : {choice.fallback, choice.rescue}) {
        if (!result->Pages.empty() || UnpackSpace::refusals() != refusedBefore ||
            result->folderOutcome.endsTheLoad() || stoppedLoad(*result))
            break;
        if (!next)
            continue;
        // The import's folder goes before the next loader, but for the import's own load: the copy
        // of its book there is the next loader's too.
        if (comic->dbRowID != 0)
            CleanUpTempZero();
        result = next(comic, importFlag);
    }
    result->BookType = choice.bookType;
    return result;
}

// A reader's book left without pages because its work folder or its copy could not be made says
// why, as one too large for its disk does; a load that the quit or a cancel stopped has said so.
void tellWhyNothingWasUnpacked(const theComic& comic)
{
    const QString why = comic.folderOutcome.whyNothingToUnpack();
    if (!comic.Pages.empty() || why.isEmpty() ||
        WorkStops::stoppingFor(WorkFolder::pathFor(comic.dbRowID)) != WorkStops::Stopping::No)
        return;
    ExtractionFailure::tell(ExtractionFailure::message(comic.File, why));
}

} // namespace

LoaderChoice loadersFor(const QString& bookFile, Platform platform)
{
    using BookFiles::Format;
    struct Row
    {
        Platform platform;
        Format format;
        Loader first;
        Loader fallback;
        Loader rescue;
    };
    static const Row table[] = {
        {Platform::MacOSX, Format::ZipArchive, LoadComicFileCBZWin, LoadComicFileCBRMac, nullptr},
        {Platform::MacOSX, Format::RarArchive, LoadComicFileCBRMac, LoadComicFileCBZWin, nullptr},
        {Platform::Windows, Format::ZipArchive, LoadComicFileCBZWin, LoadComicFileCBRWin, nullptr},
        {Platform::Windows, Format::RarArchive, LoadComicFileCBRWin, LoadComicFileCBZWin, nullptr},
        {Platform::Windows, Format::Pdf, LoadComicFilePDFWin, nullptr, nullptr},
        {Platform::Linux, Format::ZipArchive, LoadComicFileCBZLinux, LoadComicFileCBRLinux, unpackWithBsdtar},
        {Platform::Linux, Format::RarArchive, LoadComicFileCBRLinux, LoadComicFileCBZLinux, unpackWithBsdtar},
        {Platform::Linux, Format::Pdf, LoadComicFilePDFLinux, nullptr, nullptr},
        {Platform::Linux, Format::Text, LoadComicFileTXTLinux, nullptr, nullptr},
    };
    const Format format = BookFiles::formatOf(bookFile);
    for (const Row& row : table) {
        if (row.platform == platform && row.format == format)
            return {row.first, row.fallback, row.rescue, BookFiles::bookTypeOf(format)};
    }
    return {};
}

ComicPtr LoadComicFile(ComicPtr comic, bool importFlag, Platform platform)
{
    // A record without a book file cannot be opened; its callers treat null as exactly that.
    if (!comic || comic->File.isEmpty())
        return nullptr;
    const LoaderChoice choice = loadersFor(comic->File, platform);
    if (!choice.first)
        return nullptr;
    return loadAsTheFileStandsNow(comic, [&] { return loadWhole(comic, importFlag, choice); });
}

ComicPtr LoadComicFileToRead(ComicPtr comic, int bookmark, Platform platform)
{
    if (!comic || comic->File.isEmpty())
        return nullptr;
    const LoaderChoice choice = loadersFor(comic->File, platform);
    if (!choice.first)
        return nullptr;
    // The whole-book load after an early unpack that refused the book copies the file as it stood
    // before that opening, or nothing.
    ComicPtr loaded = loadAsTheFileStandsNow(comic, [&] {
        const bool zipLibrary = choice.first == LoadComicFileCBZLinux || choice.first == LoadComicFileCBZWin;
        if (zipLibrary && ZipPageUnpack::open(comic, bookmark, platform)) {
            comic->BookType = choice.bookType;
            return comic;
        }
        return loadWhole(comic, /*importFlag=*/false, choice);
    });
    tellWhyNothingWasUnpacked(*loaded);
    return loaded;
}

ComicPtr LoadComicFileCBRLinux(ComicPtr comic, bool importFlag)
{
    return unpackWithUnrar(comic, importFlag, QStringLiteral("unrar"));
}

ComicPtr LoadComicFileCBRMac(ComicPtr comic, bool importFlag)
{
    return unpackWithUnrar(comic, importFlag,
                           QDir::cleanPath(programFolder() + QStringLiteral("/../Resources/unrar")));
}

ComicPtr LoadComicFileCBRWin(ComicPtr comic, bool importFlag)
{
    return unpackWithUnrar(comic, importFlag, QDir(programFolder()).filePath(QStringLiteral("UnRAR.exe")));
}

ComicPtr LoadComicFilePDFLinux(ComicPtr comic, bool)
{
    const WorkFolder::Prepared work = WorkFolder::prepare(*comic);
    if (!work.outcome.loaderGoesOn() || !QFileInfo(work.copy).isFile())
        return comic;
    const ToolResult run = runPdfInfo(work.copy, work.folder);
    // pdfinfo exits 1 on a damaged file; its output then holds no page count to trust.
    if (!run.exitedCleanly())
        return withoutPageCount(comic, run);
    addPlaceholderPages(*comic, work.folder, pdfinfoPageCount(run.output));
    return comic;
}

ComicPtr LoadComicFilePDFWin(ComicPtr comic, bool)
{
    if (!GhostScriptExists)
        return comic;
    const WorkFolder::Prepared work = WorkFolder::prepare(*comic);
    if (!work.outcome.loaderGoesOn() || !QFileInfo(work.copy).isFile())
        return comic;
    // Asking for page 5000 alone renders nothing for a shorter book and makes GhostScript tell the
    // page count instead. It runs in the work folder, where a page it does render would land.
    const QStringList arguments = ghostScriptArguments(5000, QStringLiteral("mafia_%d.jpg"), work.copy);
    const ToolResult run = ToolRunner::current().run(GhostScriptCMDExe, arguments, work.folder,
                                                     ToolTimeouts::kPageCount, WriteBound::fixed());
    if (!run.finished())
        return withoutPageCount(comic, run);
    addPlaceholderPages(*comic, work.folder, ghostScriptPageCount(run.output + '\n' + run.errors));
    return comic;
}

ComicPtr LoadComicFileTXTLinux(ComicPtr comic, bool)
{
    comic->BookType = BookTypeText;
    return comic;
}

void CleanUpTempZero()
{
    CleanUpTempZero(RecursiveDeleter());
}

void CleanUpTempZero(const RecursiveDeleter& deleter)
{
    const QString folder = WorkFolder::pathFor(0);
    if (!WorkFolder::removeFolder(folder, deleter))
        qCWarning(lcCatalogue).noquote() << "The work folder" << folder << "could not be removed";
}

} // namespace modComicHandler
