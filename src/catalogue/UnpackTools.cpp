// The outside tools that unpack a book (unzip, unrar, bsdtar): their argument lists, the listing and
// bound under which each runs, and which of their runs count.
#include "catalogue/UnpackTools.h"

#include "catalogue/PageWalk.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/UnpackSpace.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/theComic.h"

#include <QFileInfo>

namespace modComicHandler {

namespace {

// Walks the whole work folder of the book.
ComicPtr walkWorkFolder(ComicPtr comic, bool importFlag)
{
    return LoadComicLooperLinux(comic, importFlag, WorkFolder::pathFor(comic->dbRowID));
}

using ArgumentsFor = QStringList (*)(const QString& copy, const QString& folder);

// An outside tool that unpacks a book: its program, its arguments, the tool that lists the book
// first, and whether pages it leaves after a failure count.
struct UnpackTool
{
    QString program;
    ArgumentsFor arguments;
    UnpackSpace::Lister lister;
    bool pagesOnlyFromACleanExit = false;
};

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
    return tool.pagesOnlyFromACleanExit ? run.exitedCleanly() : run.finished();
}

// The external-tool loaders: prepare the work folder, unpack the copy with the tool once its
// listing shows that the pages fit, under the bound of what the listing declares, walk what it
// made. A tool that was killed at its time limit or ended by a signal counts as having found
// nothing; so does one stopped at its bound, and the book is refused. What a tool extracted before
// failing on a damaged member still counts, as pages before the damage, unless only a clean exit
// counts.
ComicPtr unpackWithTool(ComicPtr comic, bool importFlag, const UnpackTool& tool)
{
    const WorkFolder::Prepared work = WorkFolder::prepare(*comic);
    if (!work.ok)
        return comic;
    if (work.fresh && !runUnpackTool(tool, work.copy, work.folder))
        return comic;
    return walkWorkFolder(comic, importFlag);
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

UnpackTool unzipTool(ArgumentsFor arguments)
{
    return {QStringLiteral("unzip"), arguments, UnpackSpace::Lister::Unzip};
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
    return unpackWithTool(comic, importFlag, unzipTool(unzipArguments));
}

bool unzipTheRest(const QString& bookFile, const QString& folder)
{
    return runUnpackTool(unzipTool(unzipKeepingFilesArguments), bookFile, folder);
}

// bsdtar reads RAR 4 names that unrar cannot convert, and archives unrar crashes on; a partial
// run's pages are not trusted, since it goes on past damage that the others stop at.
ComicPtr unpackWithBsdtar(ComicPtr comic, bool importFlag)
{
    return unpackWithTool(comic, importFlag,
                          {QStringLiteral("bsdtar"), bsdtarArguments, UnpackSpace::Lister::Bsdtar,
                           /*pagesOnlyFromACleanExit=*/true});
}

} // namespace modComicHandler
