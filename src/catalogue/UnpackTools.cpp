// The outside tools that unpack a book (unzip, unrar, bsdtar): their argument lists, the listing and
// bound under which each runs, and which of their runs count.
#include "catalogue/UnpackTools.h"

#include "Logging.h"
#include "catalogue/PageWalk.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/UnpackSpace.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/theComic.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace modComicHandler {

namespace {

// Walks the whole work folder of the book.
ComicPtr walkWorkFolder(ComicPtr comic, bool importFlag)
{
    return LoadComicLooperLinux(comic, importFlag, WorkFolder::pathFor(comic->dbRowID));
}

using ArgumentsFor = QStringList (*)(const QString& copy, const QString& folder);

// What of a failed run counts: one that ran to its end but exited with a code of failure.
enum class AfterAFailure
{
    PagesAsDeclared, // the pages the listing declares as they are, and nothing else
    Nothing,         // no page at all
    AllItLeft        // everything, for the caller to judge
};

// An outside tool that unpacks a book: its program, its arguments, the tool that lists the book
// first, and what counts of a run that failed.
struct UnpackTool
{
    QString program;
    ArgumentsFor arguments;
    UnpackSpace::Lister lister;
    AfterAFailure afterAFailure = AfterAFailure::PagesAsDeclared;
    // The highest exit code of a run that did all its work.
    int lastSuccessCode = 0;
};

// A tool that stops part way (unrar on a book cut short) leaves the member it stopped at half
// written, bytes that are neither the book's nor any other file's: a page that a failed run left
// stays only when the listing declares a member of its path and size. The others go before the
// walk can find them.
void dropPagesNotAsDeclared(const QString& folder, const UnpackSpace::Declared& declared,
                            const ToolResult& run)
{
    const QDir work(folder);
    int dropped = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file = it.nextFileInfo();
        if (!isPageName(file.fileName().toStdString()))
            continue;
        const auto size = declared.members.constFind(work.relativeFilePath(file.filePath()));
        if (!file.isSymLink() && size != declared.members.cend() && *size == file.size())
            continue;
        dropped += QFile::remove(file.filePath());
    }
    if (dropped > 0)
        qCWarning(lcCatalogue).noquote() << run.reason() << "-" << dropped
                                         << "pages it left are not as the book declares them and are dropped";
}

// Unpacks the archive into the folder with the tool; true when what it left there counts.
bool runUnpackTool(const UnpackTool& tool, const QString& archive, const QString& folder)
{
    if (!QFileInfo(archive).isFile())
        return false;
    const auto declared = UnpackSpace::admits(tool.lister, tool.program, archive, folder);
    if (!declared)
        return false;
    const ToolResult run = ToolRunner::current().run(tool.program, tool.arguments(archive, folder), folder,
                                                     ToolTimeouts::unpackTimeLimit(QFileInfo(archive).size()),
                                                     UnpackSpace::boundFor(*declared));
    if (run.overrun != ToolResult::Overrun::None)
        UnpackSpace::refuseOverrun(archive, *declared, run);
    if (!run.finished())
        return false;
    if (run.exitCode <= tool.lastSuccessCode || tool.afterAFailure == AfterAFailure::AllItLeft)
        return true;
    if (tool.afterAFailure == AfterAFailure::Nothing)
        return false;
    dropPagesNotAsDeclared(folder, *declared, run);
    return true;
}

// Unpacks the copy in a prepared work folder with the tool, unless a reader already shows what the
// folder holds, and walks what counts.
ComicPtr unpackPrepared(ComicPtr comic, bool importFlag, const WorkFolder::Prepared& work,
                        const UnpackTool& tool)
{
    if (work.outcome.madeAfresh() && !runUnpackTool(tool, work.copy, work.folder))
        return comic;
    return walkWorkFolder(comic, importFlag);
}

// The external-tool loaders: prepare the work folder, unpack the copy with the tool once its
// listing shows that the pages fit, under the bound of what the listing declares, walk what it
// made. A tool that was killed at its time limit or ended by a signal counts as having found
// nothing; so does one stopped at its bound, and the book is refused. What a tool extracted before
// failing on a damaged member still counts, as pages before the damage, where the listing declares
// them so, unless only a clean exit counts.
ComicPtr unpackWithTool(ComicPtr comic, bool importFlag, const UnpackTool& tool)
{
    const WorkFolder::Prepared work = WorkFolder::prepare(*comic);
    if (!work.outcome.loaderGoesOn())
        return comic;
    return unpackPrepared(comic, importFlag, work, tool);
}

QStringList unzipArguments(const QString& copy, const QString& folder)
{
    return {copy, QStringLiteral("-d"), folder};
}

// The files already in the folder stay as they are: a reader may be showing them.
QStringList unzipKeepingFilesArguments(const QString& copy, const QString& folder)
{
    return QStringList{QStringLiteral("-n")} + unzipArguments(copy, folder);
}

// unzip exits 1 after warnings alone, having done all its work: a name it had to change (one
// climbing out of the folder) is no failure.
UnpackTool unzipTool(ArgumentsFor arguments, AfterAFailure afterAFailure)
{
    return {QStringLiteral("unzip"), arguments, UnpackSpace::Lister::Unzip, afterAFailure,
            /*lastSuccessCode=*/1};
}

// unzip unpacking a whole book.
UnpackTool wholeBookUnzip()
{
    return unzipTool(unzipArguments, AfterAFailure::PagesAsDeclared);
}

QStringList unrarArguments(const QString& copy, const QString& folder)
{
    return {QStringLiteral("x"), copy, folder + QLatin1Char('/')};
}

// Owners and permission bits of the archive's members stay out (bsdtar keeps them when run by
// root); members never leave the folder, as bsdtar refuses ".." and absolute names without -P.
QStringList bsdtarArguments(const QString& copy, const QString& folder)
{
    return {QStringLiteral("-x"),
            QStringLiteral("--no-same-owner"),
            QStringLiteral("--no-same-permissions"),
            QStringLiteral("-f"),
            copy,
            QStringLiteral("-C"),
            folder};
}

} // namespace

ComicPtr unpackWithUnrar(ComicPtr comic, bool importFlag, const QString& program)
{
    return unpackWithTool(comic, importFlag, {program, unrarArguments, UnpackSpace::Lister::Unrar});
}

ComicPtr unpackWithUnzip(ComicPtr comic, bool importFlag)
{
    return unpackWithTool(comic, importFlag, wholeBookUnzip());
}

ComicPtr unzipTheCopy(ComicPtr comic, bool importFlag, const WorkFolder::Prepared& work)
{
    return unpackPrepared(comic, importFlag, work, wholeBookUnzip());
}

bool unzipTheRest(const QString& bookFile, const QString& folder)
{
    // Its caller judges every page unzip wrote by its bytes, and the pages already there are a
    // reader's.
    return runUnpackTool(unzipTool(unzipKeepingFilesArguments, AfterAFailure::AllItLeft), bookFile, folder);
}

// bsdtar reads RAR 4 names that unrar cannot convert, and archives unrar crashes on; a partial
// run's pages are not trusted, since it goes on past damage that the others stop at.
ComicPtr unpackWithBsdtar(ComicPtr comic, bool importFlag)
{
    return unpackWithTool(
        comic, importFlag,
        {QStringLiteral("bsdtar"), bsdtarArguments, UnpackSpace::Lister::Bsdtar, AfterAFailure::Nothing});
}

} // namespace modComicHandler
