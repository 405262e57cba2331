#include "catalogue/modComicHandler.h"

#include "catalogue/BookFiles.h"
#include "catalogue/NativePath.h"
#include "catalogue/PageOrder.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/UnpackSpace.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/ZipPageUnpack.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"
#include "controls/UrlOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace modComicHandler {

bool GhostScriptExists = false;
QString GhostScriptCMDExe;

namespace fs = std::filesystem;

namespace {

// A hostile PDF can claim billions of pages; no real book comes near this.
constexpr int kMaxPdfPages = 100000;

const QString kGhostScriptSite = QStringLiteral("ghostscript.com");
const QUrl kGhostScriptDownload(QStringLiteral("https://ghostscript.com/releases/gsdnld.html"));

} // namespace

// The extensions are plain ASCII, so comparing the name's last four bytes is the same test.
bool isPageName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".gif" || ext == ".png" || ext == ".bmp";
}

namespace {

// One walk of a work folder: folders in name order, hidden and system entries included, links
// followed only inside the folder, every folder visited once. It works on the directory entries'
// own types, so a large book costs one listing per folder and one size check per picture.
class PageWalk
{
public:
    PageWalk(theComic& comic, fs::path root) : m_comic(comic), m_root(std::move(root)) {}

    void visit(const fs::directory_entry& item)
    {
        std::error_code ec;
        if (item.is_symlink(ec)) {
            const fs::path target = fs::canonical(item.path(), ec);
            if (ec || !isInside(target))
                return; // broken, or leading out of the work folder
            visitReal(fs::directory_entry(target, ec));
            return;
        }
        visitReal(item);
    }

private:
    bool isInside(const fs::path& path) const
    {
        const std::string& p = path.native();
        const std::string& root = m_root.native();
        return p == root ||
               (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/');
    }

    // The item is no link here, and its path holds none, so it is already canonical.
    void visitReal(const fs::directory_entry& item)
    {
        std::error_code ec;
        if (item.is_directory(ec)) {
            walkFolder(item.path());
            return;
        }
        // Only regular files become pages: no device, pipe or socket is ever opened as one. An
        // empty file is what a tool leaves of a member it failed to extract (a password it could
        // not ask for, damaged data): it holds no picture, so it is no page either.
        if (!item.is_regular_file(ec) || !isPageName(item.path().filename().native()))
            return;
        const auto size = item.file_size(ec);
        if (!ec && size > 0)
            m_comic.AddPageFromFile(NativePath::toQString(item.path()));
    }

    void walkFolder(const fs::path& folder)
    {
        if (!m_visited.insert(folder.native()).second)
            return; // a link cycle
        std::vector<fs::directory_entry> items;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            items.push_back(*it);
        std::sort(items.begin(), items.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
            return PageOrder::less(a.path().filename().native(), b.path().filename().native());
        });
        for (const fs::directory_entry& item : items)
            visit(item);
    }

    theComic& m_comic;
    const fs::path m_root;
    std::unordered_set<std::string> m_visited;
};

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
    const WorkFolder::Prepared work = WorkFolder::prepare(comic->dbRowID, comic->File);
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

ComicPtr unpackWithUnrar(ComicPtr comic, bool importFlag, const QString& program)
{
    return unpackWithTool(comic, importFlag, {program, unrarArguments, UnpackSpace::Lister::Unrar});
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

// The leading decimal digits of a text, capped; 0 when it starts with none.
int leadingNumber(const QString& text)
{
    qint64 value = 0;
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            break;
        value = std::min<qint64>(value * 10 + (c.unicode() - '0'), kMaxPdfPages);
    }
    return static_cast<int>(value);
}

void addPlaceholderPages(theComic& comic, const QString& folder, int count)
{
    const QDir dir(folder);
    for (int page = 1; page <= count; ++page)
        comic.AddPageFromFile(dir.filePath(QString::number(page) + QStringLiteral(".jpg")));
}

} // namespace

void FindGhostScriptFileWindows()
{
    GhostScriptExists = false;
    const QString exe = QStringLiteral("C:\\Program Files\\gs\\gs8.63\\bin\\gswin32c.exe");
    // Only on Windows is this path absolute; elsewhere it would name a file in the current folder.
    const QFileInfo info(exe);
    if (!info.isAbsolute() || !info.isFile())
        return;
    GhostScriptCMDExe = exe;
    GhostScriptExists = true;
}

void NoGhostScriptMessage()
{
    const Prompt::Question question{
        QStringLiteral("GhostScript required for PDF reading."),
        QStringLiteral("GhostScript (a free tool) is required to read PDF files.  It can be obtained from ") +
            kGhostScriptSite + QLatin1Char('.'),
        QStringLiteral("Get GhostScript"), QStringLiteral("Cancel"), /*caution=*/true};
    if (!Prompt::ask(question))
        return;
    UrlOpener::open(kGhostScriptDownload);
}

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
    const int refusedBefore = UnpackSpace::refusals();
    ComicPtr result = choice.first(comic, importFlag);
    for (const Loader next : {choice.fallback, choice.rescue}) {
        if (!next || !result->Pages.empty() || UnpackSpace::refusals() != refusedBefore)
            continue;
        CleanUpTempZero();
        result = next(comic, importFlag);
    }
    result->BookType = choice.bookType;
    return result;
}

ComicPtr LoadComicFileToRead(ComicPtr comic, Platform platform)
{
    if (!comic || comic->File.isEmpty())
        return nullptr;
    const LoaderChoice choice = loadersFor(comic->File, platform);
    const bool zipLibrary = choice.first == LoadComicFileCBZLinux || choice.first == LoadComicFileCBZWin;
    if (zipLibrary) {
        const int first = ZipPageUnpack::pageShownFirst(modDB::GetBookMarkForComicRowID(comic->dbRowID));
        if (ZipPageUnpack::open(comic, first, platform)) {
            comic->BookType = choice.bookType;
            return comic;
        }
    }
    return LoadComicFile(comic, /*importFlag=*/false, platform);
}

ComicPtr LoadComicLooperLinux(ComicPtr comic, bool, const QString& item)
{
    std::error_code ec;
    const fs::path root = fs::canonical(NativePath::fromQString(WorkFolder::pathFor(comic->dbRowID)), ec);
    if (ec)
        return comic;
    // The walk keeps canonical paths, so a link back into a folder is seen as a cycle.
    fs::path start = NativePath::fromQString(item);
    if (!fs::is_symlink(fs::symlink_status(start, ec)))
        start = fs::canonical(start, ec);
    const fs::directory_entry entry(start, ec);
    if (!ec)
        PageWalk(*comic, root).visit(entry);
    return comic;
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
    const WorkFolder::Prepared work = WorkFolder::prepare(comic->dbRowID, comic->File);
    if (!work.ok || !QFileInfo(work.copy).isFile())
        return comic;
    const ToolResult run = ToolRunner::current().run(QStringLiteral("pdfinfo"), {work.copy}, work.folder,
                                                     ToolTimeouts::kPageCount, WriteBound::fixed());
    // pdfinfo exits 1 on a damaged file; its output then holds no page count to trust.
    if (!run.exitedCleanly())
        return comic;
    addPlaceholderPages(*comic, work.folder, pdfinfoPageCount(run.output));
    return comic;
}

ComicPtr LoadComicFilePDFWin(ComicPtr comic, bool)
{
    if (!GhostScriptExists)
        return comic;
    const WorkFolder::Prepared work = WorkFolder::prepare(comic->dbRowID, comic->File);
    if (!work.ok || !QFileInfo(work.copy).isFile())
        return comic;
    // Asking for page 5000 alone renders nothing for a shorter book and makes GhostScript tell the
    // page count instead. It runs in the work folder, where a page it does render would land.
    const QStringList arguments = ghostScriptArguments(5000, QStringLiteral("mafia_%d.jpg"), work.copy);
    const ToolResult run = ToolRunner::current().run(GhostScriptCMDExe, arguments, work.folder,
                                                     ToolTimeouts::kPageCount, WriteBound::fixed());
    if (!run.finished())
        return comic;
    addPlaceholderPages(*comic, work.folder, ghostScriptPageCount(run.output + '\n' + run.errors));
    return comic;
}

int pdfinfoPageCount(const QByteArray& output)
{
    // The title and other free-text fields come before the count and may hold anything, a line
    // starting "Pages:" included; the fields after it are pdfinfo's own. So the last such line is
    // the count.
    int count = 0;
    for (const QByteArray& line : output.split('\n')) {
        if (line.left(6).toLower() == "pages:")
            count = leadingNumber(QString::fromLatin1(line.mid(6)).trimmed());
    }
    return count;
}

QStringList ghostScriptArguments(int page, const QString& output, const QString& bookFile)
{
    const QString number = QString::number(page);
    return {QStringLiteral("-dSAFER"),
            QStringLiteral("-dBATCH"),
            QStringLiteral("-dNOPAUSE"),
            QStringLiteral("-sDEVICE=jpeg"),
            QStringLiteral("-r150"),
            QStringLiteral("-dFirstPage=") + number,
            QStringLiteral("-dLastPage=") + number,
            QStringLiteral("-dTextAlphaBits=4"),
            QStringLiteral("-dGraphicsAlphaBits=4"),
            QStringLiteral("-dMaxStripSize=8192"),
            QStringLiteral("-sOutputFile=") + output,
            bookFile};
}

int ghostScriptPageCount(const QByteArray& output)
{
    const QString text = QString::fromLatin1(output);
    const QString start = QStringLiteral("pages in the file: ");
    const int from = text.indexOf(start, 0, Qt::CaseInsensitive);
    if (from < 0)
        return 0;
    const int numberAt = from + start.size();
    const int to = text.indexOf(QStringLiteral("No pages"), numberAt, Qt::CaseInsensitive);
    if (to < 0)
        return 0;
    return leadingNumber(text.mid(numberAt, to - numberAt).trimmed());
}

ComicPtr LoadComicFileTXTLinux(ComicPtr comic, bool)
{
    comic->BookType = BookTypeText;
    return comic;
}

void CleanUpTempZero()
{
    WorkFolder::removeFolder(WorkFolder::pathFor(0));
}

} // namespace modComicHandler
