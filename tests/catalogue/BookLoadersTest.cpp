#include "CatalogueTestSupport.h"
#include "FileBytes.h"
#include "FileSizeLimitGuard.h"
#include "FreeSpaceGuard.h"
#include "GhostScriptGuard.h"
#include "LogCapture.h"
#include "ToolRunnerGuard.h"
#include "UnpackGate.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/BookFileCopy.h"
#include "catalogue/BookFilling.h"
#include "catalogue/GhostScript.h"
#include "catalogue/PageWalk.h"
#include "catalogue/PdfTools.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/UnpackSpace.h"
#include "catalogue/UnpackTools.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/WorkStops.h"
#include "catalogue/ZipLoaders.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#include <zlib.h>

#include <sys/stat.h>

using namespace modComicHandler;

namespace {
std::shared_ptr<theComic> bookFor(const QString& file, int rowId)
{
    auto comic = std::make_shared<theComic>();
    comic->File = file;
    comic->dbRowID = rowId;
    return comic;
}

// Page paths relative to the work folder, in the order the record holds them.
QStringList pagesOf(const theComic& comic)
{
    QStringList pages;
    const QDir work(QFileInfo(WorkFolder::pathFor(comic.dbRowID)).canonicalFilePath());
    for (const auto& page : comic.Pages)
        pages << work.relativeFilePath(page->TheFile);
    return pages;
}

// Whether a run only lists an archive, as the room check does before a tool unpacks it.
bool isListing(const QStringList& arguments)
{
    return arguments.value(0) == QLatin1String("-Z") || arguments.value(0) == QLatin1String("l") ||
           arguments.value(0) == QLatin1String("-tvf");
}

// Passes runs on to the real runner, putting the programs that exist only on other platforms'
// installs (the bundled unrar, UnRAR.exe) on the real unrar, and records them; each run that is no
// listing also with its exit code and the files it left in its working folder.
class MappingRunner : public ToolRunner
{
public:
    ToolResult run(const QString& program, const QStringList& arguments, const QString& folder, int timeout,
                   const WriteBound& bound) override
    {
        runs << (QStringList{program} + arguments);
        const bool bundledUnrar =
            program.endsWith(QLatin1String("/unrar")) || program.endsWith(QLatin1String("UnRAR.exe"));
        ToolRunner::setCurrent(nullptr);
        ToolResult result = ToolRunner::current().run(bundledUnrar ? QStringLiteral("unrar") : program,
                                                      arguments, folder, timeout, bound);
        ToolRunner::setCurrent(this);
        if (!isListing(arguments))
            outcomes.append({program, result.exitCode, filesUnder(folder), result.overrun, result.timedOut});
        return result;
    }

    struct Outcome
    {
        QString program;
        int exitCode;
        QStringList filesLeft;
        ToolResult::Overrun overrun;
        bool timedOut;
    };
    QList<QStringList> runs;
    QList<Outcome> outcomes;
};

// The tools that unpacked (no listings), in order.
QStringList unpackersOf(const MappingRunner& runner)
{
    QStringList programs;
    for (const auto& outcome : runner.outcomes)
        programs << outcome.program;
    return programs;
}

class BookLoaders : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // A missing tool would pass every case that expects no pages: it fails here instead.
        for (const char* tool : {"unzip", "unrar", "zip", "pdfinfo", "gs"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                << tool << " is not installed (tools/install-deps.sh installs it)";
        openNewLibrary();
    }
};
} // namespace

TEST_F(BookLoaders, LinuxOpensEveryArchiveKind)
{
    struct Case
    {
        const char* fixture;
        QStringList pages; // in walk order: page order per folder, depth first
    };
    const Case cases[] = {
        {"deflated.cbz", {"._01.jpg", "1.png", "2.png", "10.png"}},
        {"stored.cbz", {"._01.jpg", "1.png", "2.png", "10.png"}},
        {"chapters.cbz", {"ch1/01.png", "ch1/02.png", "ch2/01.png"}},
        {"rar4.cbr", {"page1.png", "page2.png", "page3.png", "sub/page4.png"}},
        {"rar5.cbr", {"page1.png", "page2.png", "page3.png"}},
        {"rar-named.cbz", {"page1.png", "page2.png", "page3.png"}}, // unzip finds nothing, unrar does
        {"zip-named.cbr", {"page1.png", "page2.png", "page3.png"}}, // and the other way round
    };
    for (const Case& c : cases) {
        auto comic =
            LoadComicFile(bookFor(fixture(QString::fromLatin1(c.fixture)), 3), false, Platform::Linux);
        ASSERT_TRUE(comic) << c.fixture;
        EXPECT_EQ(comic->BookType, BookTypeComic) << c.fixture;
        EXPECT_EQ(pagesOf(*comic), c.pages) << c.fixture;
        EXPECT_TRUE(QFileInfo::exists(WorkFolder::pathFor(3) + QLatin1Char('/') + QLatin1String(c.fixture)))
            << "the copy stays in the work folder";
    }
}

namespace {
// Every file under the test's home, less the work folder's: what a load may not touch.
QStringList filesOutsideWorkFolder(const QString& home, int rowId)
{
    const QString work = QDir(home).relativeFilePath(WorkFolder::pathFor(rowId)) + QLatin1Char('/');
    QStringList files = filesUnder(home);
    files.removeIf([&](const QString& file) { return file.startsWith(work); });
    return files;
}

// Runs unrar as the real one, then ends it by a signal as a crashing unrar would: after it has
// written pages.
class CrashingUnrarRunner : public MappingRunner
{
public:
    ToolResult run(const QString& program, const QStringList& arguments, const QString& folder, int timeout,
                   const WriteBound& bound) override
    {
        if (program != QLatin1String("unrar") || isListing(arguments))
            return MappingRunner::run(program, arguments, folder, timeout, bound);
        return MappingRunner::run(QStringLiteral("sh"),
                                  QStringList{"-c", "unrar \"$@\"; kill -SEGV $$", "unrar"} + arguments,
                                  folder, timeout, bound);
    }
};

} // namespace

TEST_F(BookLoaders, LinuxRescuesWithBsdtarWhatTheOtherToolsCannotOpen)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("bsdtar")).isEmpty())
        << "bsdtar is not installed (tools/install-deps.sh installs it)";
    struct Case
    {
        const char* fixture;
        QStringList pages;
        QStringList unpackers; // the tools that unpacked, in order; the last one's pages count
        bool unrarCrashes = false;
    };
    const QStringList unicode = {"第1話.png", "第2話.png", "第9巻/第3話.png"};
    const QStringList three = {"page1.png", "page2.png", "page3.png"};
    const Case cases[] = {
        // unrar cannot convert RAR 4's UTF-16 names and extracts nothing; unzip cannot list it.
        {"unicode4.cbr", unicode, {"unrar", "bsdtar"}},
        {"unicode5.cbr", unicode, {"unrar"}},
        {"rar-named.cbz", three, {"unrar"}},                    // unzip cannot list it
        {"zip-named.cbr", three, {"unrar"}},                    // then the ZIP library, which runs no tool
        {"damaged.cbr", {"page1.png", "page2.png"}, {"unrar"}}, // the pages before the damage
        // A crash leaves no half book: what the crashed run wrote is dropped, bsdtar unpacks afresh.
        {"rar4.cbr", {"page1.png", "page2.png", "page3.png", "sub/page4.png"}, {"sh", "bsdtar"}, true},
    };
    const QStringList fixtures = filesUnder(QFileInfo(fixture(QStringLiteral("rar4.cbr"))).path());
    for (const Case& c : cases) {
        CrashingUnrarRunner crashing;
        MappingRunner mapping;
        MappingRunner& runner = c.unrarCrashes ? crashing : mapping;
        const ToolRunnerGuard useRunner(runner);
        const QStringList before = filesOutsideWorkFolder(home(), 3);
        auto comic =
            LoadComicFile(bookFor(fixture(QString::fromLatin1(c.fixture)), 3), false, Platform::Linux);
        ASSERT_TRUE(comic) << c.fixture;
        EXPECT_EQ(pagesOf(*comic), c.pages) << c.fixture;
        EXPECT_EQ(unpackersOf(runner), c.unpackers)
            << c.fixture << ": " << unpackersOf(runner).join(' ').toStdString();
        EXPECT_EQ(filesOutsideWorkFolder(home(), 3), before) << c.fixture << ": nothing written outside";
        EXPECT_EQ(filesUnder(QFileInfo(fixture(QStringLiteral("rar4.cbr"))).path()), fixtures);
    }
    // bsdtar runs as a list of arguments that keeps the archive's owners and modes out.
    MappingRunner runner;
    const ToolRunnerGuard useRunner(runner);
    LoadComicFile(bookFor(fixture(QStringLiteral("unicode4.cbr")), 3), false, Platform::Linux);
    const QString work = WorkFolder::pathFor(3);
    EXPECT_EQ(runner.runs.last(), QStringList({"bsdtar", "-x", "--no-same-owner", "--no-same-permissions",
                                               "-f", work + "/unicode4.cbr", "-C", work}));
}

TEST_F(BookLoaders, ABookCutShortKeepsOnlyItsWholePages)
{
    // Cut in the middle of the third page's data, as a download broken off leaves a book. unrar
    // lists both books (the ZIP64 one too, which unzip cannot list), leaves that page half written
    // and exits 1: only the whole pages count, byte for byte the book's.
    const auto whole =
        LoadComicFile(bookFor(fixture(QStringLiteral("rar4.cbr")), 30), false, Platform::Linux);
    ASSERT_TRUE(whole);
    MappingRunner runner;
    const ToolRunnerGuard useRunner(runner);
    for (const char* name : {"cut.cbr", "cut-zip64.cbz"}) {
        runner.outcomes.clear();
        const auto comic =
            LoadComicFile(bookFor(fixture(QString::fromLatin1(name)), 31), false, Platform::Linux);
        ASSERT_TRUE(comic) << name;
        ASSERT_FALSE(runner.outcomes.isEmpty()) << name;
        EXPECT_EQ(runner.outcomes.last().program, QLatin1String("unrar")) << name;
        EXPECT_EQ(runner.outcomes.last().exitCode, 1) << name << ": the tool failed";
        EXPECT_TRUE(runner.outcomes.last().filesLeft.contains(QStringLiteral("page3.png")))
            << name << ": and left the cut page";
        ASSERT_EQ(pagesOf(*comic), QStringList({"page1.png", "page2.png"})) << name;
        for (const auto& page : comic->Pages)
            EXPECT_EQ(bytesOf(page->TheFile), bytesOf(WorkFolder::pathFor(30) + QLatin1Char('/') +
                                                      QFileInfo(page->TheFile).fileName()))
                << name;
        EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(31) + QStringLiteral("/page3.png")))
            << name << ": the cut page is gone before anyone sees it";
    }
}

TEST_F(BookLoaders, AZip64BookIsCopiedOncePerLoad)
{
    // The library refuses a book that says it needs ZIP64 to extract, at the opening; unzip then
    // unpacks the same copy. A book with ZIP64 records that says it needs no more than the library
    // reads, its sizes in its headers too, the library reads whole.
    struct Case
    {
        const char* fixture;
        QStringList unpackers;
    };
    const Case cases[] = {{"zip64.cbz", {"unzip"}}, {"zip64-v20.cbz", {}}};
    for (const Case& c : cases) {
        MappingRunner runner;
        const ToolRunnerGuard useRunner(runner);
        std::atomic<int> chunks = 0; // the book is smaller than one chunk
        BookFileCopy::setBeforeEachChunk([&chunks] { ++chunks; });
        const auto comic =
            LoadComicFile(bookFor(fixture(QString::fromLatin1(c.fixture)), 32), false, Platform::Linux);
        BookFileCopy::setBeforeEachChunk(nullptr);
        ASSERT_TRUE(comic) << c.fixture;
        EXPECT_EQ(pagesOf(*comic), QStringList({"page1.png", "page2.png", "page3.png"})) << c.fixture;
        EXPECT_EQ(unpackersOf(runner), c.unpackers) << c.fixture;
        EXPECT_EQ(chunks, 1) << c.fixture << ": one copy of the book";
    }
}

TEST_F(BookLoaders, EveryLoaderOfALoadUnpacksTheOneCopyOfTheBook)
{
    // However many loaders try a book, the load copies it into its work folder once: a book of
    // gigabytes that no loader takes would be written again for each. A later loader that takes the
    // book unpacks the copy the first one left.
    MappingRunner runner;
    const ToolRunnerGuard useRunner(runner);
    QFile noArchive(home() + QStringLiteral("/noise.cbz"));
    ASSERT_TRUE(noArchive.open(QIODevice::WriteOnly));
    noArchive.write(QByteArray(4096, 'x'));
    noArchive.close();
    const QString rarNamedZip = home() + QStringLiteral("/rar.cbz");
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("rar4.cbr")), rarNamedZip));
    struct Case
    {
        const char* label;
        QString book;
        int rowId;
        QStringList tools; // the tools tried, in order
        bool pages;
    };
    const Case cases[] = {
        {"a book no loader takes", noArchive.fileName(), 34, {"unzip", "unrar", "bsdtar"}, false},
        {"the same, imported", noArchive.fileName(), 0, {"unzip", "unrar", "bsdtar"}, false},
        {"a RAR book named as a ZIP book", rarNamedZip, 35, {"unzip", "unrar"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        runner.runs.clear();
        std::atomic<int> copies = 0; // each book is smaller than one chunk
        BookFileCopy::setBeforeEachChunk([&copies] { ++copies; });
        const auto comic = LoadComicFile(bookFor(c.book, c.rowId), false, Platform::Linux);
        BookFileCopy::setBeforeEachChunk(nullptr);
        ASSERT_TRUE(comic);
        QStringList tried;
        for (const QStringList& run : runner.runs) {
            if (!tried.contains(run.first()))
                tried << run.first();
        }
        EXPECT_EQ(tried, c.tools);
        EXPECT_EQ(!comic->Pages.empty(), c.pages);
        EXPECT_EQ(copies, 1);
    }
}

TEST_F(BookLoaders, ABookWhoseFileChangesDuringItsCopyIsRefusedOnce)
{
    // Every later copy of the same load would be refused too: no other loader is tried, and the
    // log tells it once.
    MappingRunner runner;
    const ToolRunnerGuard useRunner(runner);
    for (const char* name : {"chapters.cbz", "rar4.cbr"}) {
        const QString book = home() + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(book);
        ASSERT_TRUE(QFile::copy(fixture(QLatin1String(name)), book));
        BookFileCopy::setBeforeEachChunk([&book] {
            QFile file(book);
            if (file.open(QIODevice::Append))
                file.write("more"); // as a download still under way
        });
        runner.runs.clear();
        LogCapture log("quarvel.catalogue");
        const auto comic = LoadComicFile(bookFor(book, 33), false, Platform::Linux);
        BookFileCopy::setBeforeEachChunk(nullptr);
        ASSERT_TRUE(comic) << name;
        EXPECT_TRUE(comic->Pages.empty()) << name;
        EXPECT_TRUE(runner.runs.isEmpty()) << name << ": no tool ran";
        EXPECT_EQ(log.warnings.filter(QStringLiteral("is refused")).size(), 1)
            << name << ": " << log.warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(BookLoaders, BooksWithoutPicturesEndWithoutPagesThoughTheirToolUnpackedThem)
{
    MappingRunner runner;
    const ToolRunnerGuard useRunner(runner);
    struct Case
    {
        const char* fixture;
        const char* tool;
        QStringList unpackers;
    };
    // The Linux section's ZIP library unpacks a ZIP book without a tool: what it holds is there.
    const auto zipBook = LoadComicFileCBZLinux(bookFor(fixture(QStringLiteral("nopics.cbz")), 3), false);
    EXPECT_TRUE(zipBook->Pages.empty());
    EXPECT_EQ(QDir(WorkFolder::pathFor(3)).entryList(QDir::Files, QDir::Name),
              QStringList({"nopics.cbz", "readme.txt"}));
    EXPECT_TRUE(runner.runs.isEmpty());
    LoadComicFile(bookFor(fixture(QStringLiteral("nopics.cbz")), 3), false, Platform::Linux);
    EXPECT_EQ(unpackersOf(runner), QStringList({"unrar", "bsdtar"})) << "then the other tools had their turn";
    for (const Case& c : {Case{"nopics.cbr", "unrar", {"unrar", "bsdtar"}}}) {
        runner.runs.clear();
        runner.outcomes.clear();
        auto comic =
            LoadComicFile(bookFor(fixture(QString::fromLatin1(c.fixture)), 3), false, Platform::Linux);
        ASSERT_TRUE(comic) << c.fixture;
        EXPECT_TRUE(comic->Pages.empty()) << c.fixture;
        ASSERT_FALSE(runner.outcomes.isEmpty()) << c.fixture;
        EXPECT_EQ(runner.outcomes[0].program, QLatin1String(c.tool)) << c.fixture;
        EXPECT_EQ(runner.outcomes[0].filesLeft, QStringList({c.fixture, "readme.txt"}))
            << "what the book holds";
        EXPECT_EQ(unpackersOf(runner), c.unpackers) << "then the other tools had their turn";
    }
}

TEST_F(BookLoaders, SecondOpeningReplacesTheOldFolder)
{
    LoadComicFile(bookFor(fixture(QStringLiteral("rar4.cbr")), 5), false, Platform::Linux);
    auto comic = LoadComicFile(bookFor(fixture(QStringLiteral("chapters.cbz")), 5), false, Platform::Linux);
    EXPECT_EQ(pagesOf(*comic), QStringList({"ch1/01.png", "ch1/02.png", "ch2/01.png"}));
}

TEST_F(BookLoaders, HostileBookPathRunsNothingElse)
{
    const QString folder = home() + QStringLiteral("/-odd $(touch pwned); 'q\" `touch pwned2`");
    QDir().mkpath(folder);
    for (const char* name : {"-x $(touch pwned) [1]*? 'a\";b.cbz", "-o+ ;touch pwned [a-z]*.cbr"}) {
        const QString book = folder + QLatin1Char('/') + QLatin1String(name);
        const QString source =
            fixture(QString::fromLatin1(name).endsWith(".cbz") ? QStringLiteral("stored.cbz")
                                                               : QStringLiteral("rar5.cbr"));
        ASSERT_TRUE(QFile::copy(source, book));
        auto comic = LoadComicFile(bookFor(book, 6), false, Platform::Linux);
        ASSERT_TRUE(comic);
        EXPECT_FALSE(comic->Pages.empty()) << name;
    }
    for (const QString& where : {home(), folder, WorkFolder::pathFor(6), QDir::currentPath()})
        for (const char* trap : {"pwned", "pwned2"})
            EXPECT_FALSE(QFileInfo::exists(where + QLatin1Char('/') + QLatin1String(trap)))
                << where.toStdString();
}

TEST_F(BookLoaders, HostileMemberNamesStayInsideTheWorkFolder)
{
    auto comic =
        LoadComicFile(bookFor(fixture(QStringLiteral("hostile-names.cbz")), 7), false, Platform::Linux);
    QStringList pages = pagesOf(*comic);
    pages.sort();
    EXPECT_EQ(pages, QStringList(
                         {"$(touch pwned).png", "-dash.png", "a;b 'c\".png", "absolute.png", "escaped.png"}));

    // unrar refuses the climbing member and puts the absolute one inside.
    comic = LoadComicFile(bookFor(fixture(QStringLiteral("hostile-names.cbr")), 7), false, Platform::Linux);
    pages = pagesOf(*comic);
    EXPECT_TRUE(pages.contains(QStringLiteral("-dash.png")));
    EXPECT_FALSE(pages.contains(QStringLiteral("escaped.png")));
    for (const QString& outside : {WorkFolder::tempFolder(), dataFolder(), home()})
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/escaped.png"))) << outside.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/absolute.png")));
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(7) + QStringLiteral("/pwned")));
}

TEST_F(BookLoaders, WalkFollowsLinksOnlyInsideTheWorkFolder)
{
    // unzip, which unpacks what the ZIP library refuses, restores the archive's links as they are:
    // to /etc/passwd, to /etc, to a page beside them, back up to the folder holding them, and to
    // nothing.
    auto comic = unpackWithUnzip(bookFor(fixture(QStringLiteral("links.cbz")), 8), false);
    ASSERT_TRUE(comic);
    EXPECT_EQ(pagesOf(*comic), QStringList({"1.png", "1.png", "sub/2.png"}));
}

TEST_F(BookLoaders, WalkTakesOnlyRegularFiles)
{
    const QString work = WorkFolder::pathFor(9);
    QDir().mkpath(work + QStringLiteral("/a.jpg")); // a folder named like a page
    QFile page(work + QStringLiteral("/b.JPG"));
    page.open(QIODevice::WriteOnly);
    page.write("x");
    page.close();
    QFile(work + QStringLiteral("/f.png")).open(QIODevice::WriteOnly); // empty
    QFile(work + QStringLiteral("/c.jpeg")).open(QIODevice::WriteOnly);
    QFile(work + QStringLiteral("/d.tif")).open(QIODevice::WriteOnly);
    ASSERT_EQ(::mkfifo(QFile::encodeName(work + QStringLiteral("/e.png")).constData(), 0600), 0);
    auto comic = LoadComicLooperLinux(bookFor(QString(), 9), false, work);
    EXPECT_EQ(pagesOf(*comic), QStringList({"b.JPG"}));
}

TEST_F(BookLoaders, DispatchByExtensionAndSection)
{
    struct Case
    {
        const char* file;
        Platform platform;
        Loader first;
        Loader fallback;
        int type;
    };
    const Case cases[] = {
        {"/b/Book.CBZ", Platform::Linux, LoadComicFileCBZLinux, LoadComicFileCBRLinux, BookTypeComic},
        {"/b/a.rar", Platform::Linux, LoadComicFileCBRLinux, LoadComicFileCBZLinux, BookTypeComic},
        {"/b/a.pdf", Platform::Linux, LoadComicFilePDFLinux, nullptr, BookTypePDF},
        {"/b/a.rtf", Platform::Linux, LoadComicFileTXTLinux, nullptr, BookTypeText},
        {"/b/a.zip", Platform::Windows, LoadComicFileCBZWin, LoadComicFileCBRWin, BookTypeComic},
        {"/b/a.cbr", Platform::Windows, LoadComicFileCBRWin, LoadComicFileCBZWin, BookTypeComic},
        {"/b/a.pdf", Platform::Windows, LoadComicFilePDFWin, nullptr, BookTypePDF},
        {"/b/a.txt", Platform::Windows, nullptr, nullptr, 0},
        {"/b/a.cbz", Platform::MacOSX, LoadComicFileCBZWin, LoadComicFileCBRMac, BookTypeComic},
        {"/b/a.cbr", Platform::MacOSX, LoadComicFileCBRMac, LoadComicFileCBZWin, BookTypeComic},
        {"/b/a.pdf", Platform::MacOSX, nullptr, nullptr, 0},
        {"/b/a.cbz7", Platform::Linux, nullptr, nullptr, 0},
        {"/b/cbz", Platform::Linux, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        const LoaderChoice choice = loadersFor(QString::fromLatin1(c.file), c.platform);
        EXPECT_EQ(choice.first, c.first) << c.file << int(c.platform);
        EXPECT_EQ(choice.fallback, c.fallback) << c.file << int(c.platform);
        if (c.first) {
            EXPECT_EQ(choice.bookType, c.type) << c.file;
        }
    }
}

TEST_F(BookLoaders, NoLoaderMakesNoWorkFolder)
{
    EXPECT_FALSE(LoadComicFile(bookFor(QStringLiteral("/b/a.pdf"), 11), false, Platform::MacOSX));
    EXPECT_FALSE(LoadComicFile(bookFor(QStringLiteral("/b/a.txt"), 11), false, Platform::Windows));
    EXPECT_FALSE(LoadComicFile(bookFor(QString(), 11), false, Platform::Linux));
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(11)));
    auto text = LoadComicFile(bookFor(QStringLiteral("/b/a.txt"), 11), false, Platform::Linux);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->BookType, BookTypeText);
    EXPECT_TRUE(text->Pages.empty());
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(11)));
}

TEST_F(BookLoaders, OtherSectionsFallBackToTheirRarTool)
{
    MappingRunner runner;
    const ToolRunnerGuard useRunner(runner);
    const QString programs = QCoreApplication::applicationDirPath();
    struct Case
    {
        Platform platform;
        QString tool;
    };
    const Case cases[] = {
        {Platform::Windows, programs + QStringLiteral("/UnRAR.exe")},
        {Platform::MacOSX, QDir::cleanPath(programs + QStringLiteral("/../Resources/unrar"))}};
    for (const Case& c : cases) {
        runner.runs.clear();
        prompts.clear();
        // A RAR named .cbz: the ZIP loader says so and finds no pages, then the section's RAR tool
        // opens it.
        auto comic = LoadComicFile(bookFor(fixture(QStringLiteral("rar-named.cbz")), 12), false, c.platform);
        ASSERT_TRUE(comic);
        EXPECT_EQ(pagesOf(*comic), QStringList({"page1.png", "page2.png", "page3.png"}));
        EXPECT_EQ(prompts, QStringList({"File does not appear to by a Zip file ('PK' header missing)"}));
        const QString copy = WorkFolder::pathFor(12) + "/rar-named.cbz";
        EXPECT_EQ(runner.runs, QList<QStringList>({{c.tool, "l", copy},
                                                   {c.tool, "x", copy, WorkFolder::pathFor(12) + "/"}}));
    }
}

TEST_F(BookLoaders, PdfPageCountOnLinux)
{
    auto comic = LoadComicFile(bookFor(fixture(QStringLiteral("book12.pdf")), 13), false, Platform::Linux);
    ASSERT_TRUE(comic);
    EXPECT_EQ(comic->BookType, BookTypePDF);
    QStringList expected;
    for (int n = 1; n <= 12; ++n)
        expected << QString::number(n) + QStringLiteral(".jpg");
    EXPECT_EQ(pagesOf(*comic), expected) << "the title's fake page count is not taken";
    for (const auto& page : comic->Pages)
        EXPECT_FALSE(QFileInfo::exists(page->TheFile));

    MappingRunner runner;
    const ToolRunnerGuard useRunner(runner);
    auto damaged = LoadComicFile(bookFor(fixture(QStringLiteral("damaged.pdf")), 14), false, Platform::Linux);
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->Pages.empty());
    ASSERT_EQ(runner.outcomes.size(), 1);
    EXPECT_EQ(runner.outcomes[0].program, QStringLiteral("pdfinfo"));
    EXPECT_EQ(runner.outcomes[0].exitCode, 1) << "pdfinfo ran and refused the file";
}

// A damaged PDF book opens with no pages, and the log says once which book it was and why, in
// pdfinfo's own words, taken here from a run of pdfinfo of the test's own.
TEST_F(BookLoaders, ADamagedPdfBookSaysWhyItHasNoPages)
{
    const QByteArray whole = bytesOf(fixture(QStringLiteral("book12.pdf")));
    const std::pair<const char*, QByteArray> cases[] = {
        {"a PDF cut short", whole.left(whole.size() / 2)},
        {"a ZIP book named .pdf", bytesOf(fixture(QStringLiteral("chapters.cbz")))},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        const QString book = home() + QStringLiteral("/Damaged.pdf");
        writeBytes(book, bytes);
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {book});
        // Only a hang reaches these bounds.
        ASSERT_TRUE(pdfinfo.waitForStarted(120000))
            << "pdfinfo is needed: " << pdfinfo.errorString().toStdString();
        ASSERT_TRUE(pdfinfo.waitForFinished(120000)) << "pdfinfo hung";
        ASSERT_NE(pdfinfo.exitCode(), 0) << "pdfinfo refuses the book";
        const QStringList said = QString::fromLocal8Bit(pdfinfo.readAllStandardError()).trimmed().split('\n');
        const LogCapture log("quarvel.catalogue");
        const auto comic = LoadComicFile(bookFor(book, 14), false, Platform::Linux);
        ASSERT_TRUE(comic);
        EXPECT_TRUE(comic->Pages.empty());
        const QString why =
            QStringLiteral("pdfinfo exited with code %1: ").arg(pdfinfo.exitCode()) + said.last().trimmed();
        const std::string all = log.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log.messages.filter(book).size(), 1) << all;
        EXPECT_EQ(log.warnings.filter(book).filter(why).size(), 1)
            << "a warning, with the tool's reason: " << all;
    }
}

TEST_F(BookLoaders, PdfPageCountOnWindowsThroughGhostScript)
{
    {
        const GhostScriptGuard notFound(false, QString());
        auto none = LoadComicFilePDFWin(bookFor(fixture(QStringLiteral("book12.pdf")), 15), false);
        EXPECT_TRUE(none->Pages.empty());
        EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(15))) << "nothing is made without GhostScript";
    }
    const GhostScriptGuard found(true, QStringLiteral("gs")); // the same program under its Linux name
    auto comic = LoadComicFile(bookFor(fixture(QStringLiteral("book12.pdf")), 15), false, Platform::Windows);
    ASSERT_TRUE(comic);
    EXPECT_EQ(comic->Pages.size(), 12u);
    EXPECT_EQ(comic->BookType, BookTypePDF);
}

namespace {
// Answers every run as the given result; one that the quit stops has the quit begin meanwhile.
class FailingRunner : public ToolRunner
{
public:
    ToolResult run(const QString& program, const QStringList&, const QString&, int,
                   const WriteBound&) override
    {
        ToolResult result = answer;
        result.program = program;
        if (result.stopped)
            quit.emplace();
        return result;
    }
    ToolResult answer;
    std::optional<WorkStops::Stop> quit;
};
} // namespace

// A PDF book's tool that fails to tell its page count, in either section, leaves the book without
// pages, and the log says once which book and why; a run the quit stopped is told once, by the load.
TEST_F(BookLoaders, APdfPageCountRunThatFailsIsLoggedOnce)
{
    const GhostScriptGuard found(true, QStringLiteral("gs"));
    ToolResult crashed;
    crashed.started = true;
    crashed.crashed = true;
    crashed.signal = SIGSEGV;
    ToolResult timedOut;
    timedOut.started = true;
    timedOut.timedOut = true;
    timedOut.timeLimitMs = ToolTimeouts::kPageCount;
    ToolResult stopped;
    stopped.started = true;
    stopped.stopped = true;
    struct Case
    {
        const char* label;
        Platform platform;
        const ToolResult& answer;
        QString said;
    };
    const Case cases[] = {
        {"pdfinfo ended by a signal", Platform::Linux, crashed, "pdfinfo was ended by signal"},
        {"pdfinfo stopped by the quit", Platform::Linux, stopped, "was stopped as the program quits"},
        {"gs at its time limit", Platform::Windows, timedOut, "gs was stopped at its time limit"},
        {"gs stopped by the quit", Platform::Windows, stopped, "was stopped as the program quits"},
    };
    const QString book = fixture(QStringLiteral("book12.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FailingRunner runner;
        runner.answer = c.answer;
        const ToolRunnerGuard useRunner(runner);
        const LogCapture log("quarvel.catalogue");
        const auto comic = LoadComicFile(bookFor(book, 15), false, c.platform);
        ASSERT_TRUE(comic);
        EXPECT_TRUE(comic->Pages.empty());
        const std::string all = log.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log.messages.filter(book).size(), 1) << all;
        EXPECT_EQ(log.messages.filter(book).filter(c.said).size(), 1) << all;
    }
}

TEST(PageCounts, ReadFromTheToolsOwnLines)
{
    const std::pair<const char*, int> pdfinfo[] = {
        {"Title:  Blank pages: 3\nPages:           12\nEncrypted:       no\n", 12},
        {"Title:  x\nPages: 999\nEncrypted: no\nPages:  7\nEncrypted: no\n", 7}, // a title faking lines
        {"pages:\t 5 \r\n", 5},
        {"Title: Pages\n", 0},
        {"Pages: many\n", 0},
        {"Pages: 99999999999999\n", 100000},
        {"", 0},
    };
    for (const auto& [out, count] : pdfinfo)
        EXPECT_EQ(pdfinfoPageCount(QByteArray(out)), count) << out;
    const char utf16Title[] =
        "Title:          \xfe\xff\x00B\x00\nPages: 9\x00\nPages:          4\nEncrypted: no\n";
    EXPECT_EQ(pdfinfoPageCount(QByteArray(utf16Title, sizeof utf16Title - 1)), 4) << "a title holding NULs";

    const std::pair<const char*, int> gs[] = {
        {"Requested FirstPage is greater than the number of pages in the file: 12\n   No pages will be "
         "processed",
         12},
        {"number of PAGES IN THE FILE: \n 3 \n no pages", 3},
        {"pages in the file: 12", 0},
        {"", 0},
    };
    for (const auto& [out, count] : gs)
        EXPECT_EQ(ghostScriptPageCount(QByteArray(out)), count) << out;
}

TEST_F(BookLoaders, BookInUseByAReaderIsNotUnpackedAgain)
{
    auto first = LoadComicFile(bookFor(fixture(QStringLiteral("chapters.cbz")), 16), false, Platform::Linux);
    WorkFolder::acquire(16);
    const QString marker = WorkFolder::pathFor(16) + QStringLiteral("/ch1/01.png");
    const QDateTime before = QFileInfo(marker).lastModified();
    auto second = LoadComicFile(bookFor(fixture(QStringLiteral("chapters.cbz")), 16), false, Platform::Linux);
    EXPECT_EQ(pagesOf(*second), pagesOf(*first));
    EXPECT_EQ(QFileInfo(marker).lastModified(), before);

    WorkFolder::acquire(16);
    EXPECT_FALSE(WorkFolder::release(16));
    EXPECT_TRUE(QFileInfo::exists(marker)) << "another reader still shows the book";
    EXPECT_TRUE(WorkFolder::release(16));
    WorkFolder::waitForWorkers();
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(16)));
    EXPECT_EQ(WorkFolder::users(16), 0);
}

// The last share of a work folder given back has the folder removed on a worker, after the work
// filling it has stopped. A load of the book meanwhile waits for the removal to end and makes the
// folder afresh after it, so the removal never takes the new folder from under it.
TEST_F(BookLoaders, ALoadWaitsForTheRemovalOfItsBooksFolder)
{
    static constexpr int kRow = 17;
    // Work whose end the test holds: asked to stop, it ends its filling of the folder at once, but
    // its stop returns only once let.
    class HeldFilling : public BookFilling
    {
    public:
        bool waitForPage(QString) override { return false; }
        void askToStop() override {}
        void stop() override
        {
            WorkFolder::endFilling(kRow);
            m_let.acquire();
        }
        void let() { m_let.release(); }

    private:
        QSemaphore m_let;
    };
    const QString book = fixture(QStringLiteral("chapters.cbz"));
    ASSERT_TRUE(WorkFolder::prepare(kRow, book).outcome.ready());
    WorkFolder::acquire(kRow);
    const auto filling = std::make_shared<HeldFilling>();
    WorkFolder::startFilling(kRow, filling);
    ASSERT_TRUE(WorkFolder::release(kRow));
    ASSERT_TRUE(QTest::qWaitFor([] { return !WorkFolder::filling(kRow); }, 60000))
        << "the removal never began";

    // The removal goes on, and ends, while the load waits for it; a load that went on instead comes
    // to its copy, where the removal is let go on with all the same.
    const auto removal = [&filling] {
        filling->let();
        WorkFolder::waitForWorkers();
    };
    QTimer::singleShot(0, removal);
    BookFileCopy::setBeforeEachChunk(removal);
    const WorkFolder::Prepared again = WorkFolder::prepare(kRow, book);
    BookFileCopy::setBeforeEachChunk(nullptr);
    QCoreApplication::processEvents();
    WorkFolder::waitForWorkers();
    EXPECT_TRUE(again.outcome.ready());
    EXPECT_TRUE(QFileInfo(again.copy).isFile()) << "the removal took the new folder";
}

// Work that starts filling a book's folder while the work is being stopped (the quit, bookx's signal)
// is stopped as it starts: the stop came before it and could not name it. Once the stop has ended,
// work runs on as before.
TEST_F(BookLoaders, AFillingThatStartsWhileTheWorkIsStoppedIsStopped)
{
    static constexpr int kRow = 19;
    class CountingFilling : public BookFilling
    {
    public:
        bool waitForPage(QString) override { return false; }
        void askToStop() override { ++asked; }
        void stop() override
        {
            ++stopped;
            WorkFolder::endFilling(kRow);
        }
        std::atomic<int> asked{0};
        std::atomic<int> stopped{0};
    };
    enum class StopIs
    {
        None,
        Living,
        Ended
    };
    struct Case
    {
        const char* label;
        StopIs stop;
        bool stopsIt;
    };
    const Case cases[] = {
        {"no stop", StopIs::None, false},
        {"a stop that lives", StopIs::Living, true},
        {"a stop that has ended", StopIs::Ended, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto filling = std::make_shared<CountingFilling>();
        {
            std::optional<WorkStops::Stop> stop;
            if (c.stop != StopIs::None)
                stop.emplace();
            if (c.stop == StopIs::Ended)
                stop.reset();
            WorkFolder::startFilling(kRow, filling);
            WorkFolder::waitForWorkers();
        }
        EXPECT_EQ(filling->asked, c.stopsIt ? 1 : 0);
        EXPECT_EQ(filling->stopped, c.stopsIt ? 1 : 0);
        EXPECT_EQ(WorkFolder::filling(kRow) == nullptr, c.stopsIt) << "the work still fills the folder";
        WorkFolder::endFilling(kRow);
    }
}

// A book that cannot be copied into its work folder (the disk is full) opens with no pages: the log
// says why, as a warning, which shows without any logging rule.
TEST_F(BookLoaders, ACopyThatFailsSaysWhyInTheLog)
{
    const QString book = fixture(QStringLiteral("chapters.cbz"));
    const LogCapture log("quarvel.catalogue");
    {
        const FileSizeLimitGuard fullDisk;
        const WorkFolder::Prepared work = WorkFolder::prepare(18, book);
        EXPECT_FALSE(QFileInfo::exists(work.copy));
    }
    EXPECT_EQ(log.warnings.filter(QStringLiteral("Copying ") + book)
                  .filter(QStringLiteral("failed: File too large"))
                  .size(),
              1)
        << log.warnings.join('\n').toStdString();
}

TEST_F(BookLoaders, PasswordProtectedArchiveEndsWithoutPages)
{
    // unzip asks for a password on the terminal; the runner gives it none, so it skips the member.
    // unrar then leaves an empty file for it, which is no page; bsdtar fails on it.
    MappingRunner runner;
    const ToolRunnerGuard useRunner(runner);
    const QString page = home() + QStringLiteral("/page.png");
    QImage(4, 4, QImage::Format_RGB32).save(page, "PNG");
    const QString book = home() + QStringLiteral("/locked.cbz");
    ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {"-qjP", "secret", book, page}), 0);
    auto comic = LoadComicFile(bookFor(book, 17), false, Platform::Linux);
    ASSERT_TRUE(comic);
    EXPECT_TRUE(comic->Pages.empty());
    ASSERT_EQ(runner.outcomes.size(), 3) << "bsdtar, last, fails on the password too";
    for (const auto& outcome : runner.outcomes) {
        EXPECT_FALSE(outcome.timedOut) << outcome.program.toStdString() << " waited for a password";
    }
    EXPECT_EQ(runner.outcomes[0].filesLeft, QStringList{"locked.cbz"}) << "unzip skipped the member";
    EXPECT_EQ(runner.outcomes[1].filesLeft, QStringList({"locked.cbz", "page.png"}));
    EXPECT_NE(runner.outcomes[2].exitCode, 0) << "so what bsdtar left is no page";
}

TEST_F(BookLoaders, OwnZipLibraryOpensZipBooksInEverySection)
{
    struct Case
    {
        const char* fixture;
        QStringList pages;
    };
    const Case cases[] = {
        {"deflated.cbz", {"._01.jpg", "1.png", "10.png", "2.png"}},
        {"stored.cbz", {"._01.jpg", "1.png", "10.png", "2.png"}},
        {"chapters.cbz", {"ch1/01.png", "ch1/02.png", "ch2/01.png"}},
        {"hostile-names.cbz",
         {"$(touch pwned).png", "-dash.png", "a;b 'c\".png", "absolute.png", "escaped.png"}},
        // Links come out as plain files holding their target, never as links.
        {"links.cbz", {"1.png", "again.png", "gone.png", "passwd.png", "sub/2.png"}},
        {"nopics.cbz", {}},
    };
    for (Platform section : {Platform::Linux, Platform::Windows, Platform::MacOSX}) {
        for (const Case& c : cases) {
            auto comic = LoadComicFile(bookFor(fixture(QString::fromLatin1(c.fixture)), 18), false, section);
            ASSERT_TRUE(comic) << c.fixture;
            QStringList pages = pagesOf(*comic);
            pages.sort();
            EXPECT_EQ(pages, c.pages) << c.fixture;
            EXPECT_TRUE(prompts.isEmpty()) << c.fixture << prompts.join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::tempFolder() + QStringLiteral("/escaped.png")));

    // The book without pictures: the library did unpack it, and no page came of what it holds.
    auto nopics = LoadComicFileCBZWin(bookFor(fixture(QStringLiteral("nopics.cbz")), 18), false);
    EXPECT_TRUE(nopics->Pages.empty());
    EXPECT_EQ(filesUnder(WorkFolder::pathFor(18)), QStringList({"nopics.cbz", "readme.txt"}));
}

TEST_F(BookLoaders, OwnZipLibraryReportsTheFailingEntryAndKeepsThePagesBeforeIt)
{
    // The third of five pages is damaged: one message naming it, and the two pages before it.
    const QString source = home() + QStringLiteral("/src");
    QDir().mkpath(source);
    for (int i = 1; i <= 5; ++i)
        QImage(4, 4, QImage::Format_RGB32).save(source + QStringLiteral("/%1.png").arg(i), "PNG");
    const QString book = home() + QStringLiteral("/damaged.cbz");
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("zip"), {"-qj0", book, source + "/1.png", source + "/2.png",
                                                  source + "/3.png", source + "/4.png", source + "/5.png"}),
        0);
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const int third = bytes.indexOf("3.png") + 5 + 40; // inside the third page's data
    bytes[third] = static_cast<char>(bytes[third] ^ 0x55);
    file.seek(0);
    file.write(bytes);
    file.close();

    auto comic = LoadComicFile(bookFor(book, 19), false, Platform::Windows);
    ASSERT_TRUE(comic);
    EXPECT_EQ(pagesOf(*comic), QStringList({"1.png", "2.png"}));
    EXPECT_EQ(prompts, QStringList({"Extraction of \"3.png\" failed: Data appears to be corrupted"}));

    // The Linux section says nothing and has unzip take every member it can read.
    prompts.clear();
    comic = LoadComicFile(bookFor(book, 19), false, Platform::Linux);
    ASSERT_TRUE(comic);
    EXPECT_TRUE(pagesOf(*comic).contains(QStringLiteral("5.png")));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();

    // A reader's load meets the damage on the worker unpacking behind the first page; unzip's room
    // check then refuses the rest, and says so on the user-interface thread, where windows live.
    const FreeSpaceGuard noRoom(1);
    std::vector<bool> toldOnUiThread;
    Prompt::setShower([&toldOnUiThread](const QString&) {
        toldOnUiThread.push_back(BackgroundWork::onUserInterfaceThread());
    });
    comic = LoadComicFileToRead(bookFor(book, 19), /*bookmark=*/0, Platform::Linux);
    WorkFolder::waitForFilling(19);
    QCoreApplication::processEvents();
    EXPECT_EQ(toldOnUiThread, std::vector<bool>{true});
    EXPECT_EQ(pagesOf(*comic), QStringList({"1.png", "2.png"}));
}

namespace {
constexpr uInt kMebibyte = 1 << 20;
// An empty final block: what ends a deflate stream of flushed blocks.
const QByteArray kLastDeflateBlock("\x03\x00", 2);

// One mebibyte of zeros, deflated as a block of its own that ends on a byte: repeated, the same
// bytes inflate to as many mebibytes of zeros, so a stream of gigabytes takes no longer to make
// than to write.
QByteArray deflatedZerosMebibyte()
{
    const std::vector<Bytef> zeros(kMebibyte, 0);
    std::vector<Bytef> block(compressBound(kMebibyte) + 64);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = kMebibyte;
    z.next_out = block.data();
    z.avail_out = static_cast<uInt>(block.size());
    EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    const QByteArray chunk(reinterpret_cast<const char*>(block.data()),
                           qsizetype(block.size() - z.avail_out));
    deflateEnd(&z);
    return chunk;
}

// A ZIP book of one member of zeros, deflated, larger than 4 GiB and so described by ZIP64
// records: a few megabytes that unpack to gigabytes.
void writeZerosBomb(const QString& path, int mebibytes)
{
    const QByteArray chunk = deflatedZerosMebibyte();
    const quint64 size = quint64(mebibytes) * kMebibyte;
    const quint64 packed = quint64(chunk.size()) * mebibytes + kLastDeflateBlock.size();
    const std::vector<Bytef> zeros(kMebibyte, 0);
    const uLong chunkCrc = crc32(0, zeros.data(), kMebibyte);
    uLong crc = 0;
    for (int i = 0; i < mebibytes; ++i)
        crc = crc32_combine(crc, chunkCrc, kMebibyte);

    QByteArray records; // everything after the data, then the local header in front of it
    QDataStream out(&records, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const QByteArray name("zeros.jpg");
    // Both headers give 0xFFFFFFFF for the sizes and the real ones in their ZIP64 extra field.
    const auto header = [&](quint32 signature, bool central) {
        out << signature;
        if (central)
            out << quint16(45); // made by
        out << quint16(45) << quint16(0) << quint16(8) << quint16(0) << quint16(0x21) << quint32(crc)
            << quint32(0xFFFFFFFF) << quint32(0xFFFFFFFF) << quint16(name.size()) << quint16(20);
        if (central)
            out << quint16(0) << quint16(0) << quint16(0) << quint32(0) << quint32(0);
        out.writeRawData(name.constData(), int(name.size()));
        out << quint16(1) << quint16(16) << size << packed;
    };
    header(0x04034b50, false);
    const QByteArray local = records;
    records.clear();
    out.device()->seek(0);
    const quint64 directoryAt = quint64(local.size()) + packed;
    header(0x02014b50, true);
    const quint64 directorySize = quint64(records.size());
    out << quint32(0x06064b50) << quint64(44) << quint16(45) << quint16(45) << quint32(0) << quint32(0)
        << quint64(1) << quint64(1) << directorySize << directoryAt;
    out << quint32(0x07064b50) << quint32(0) << quint64(directoryAt + directorySize) << quint32(1);
    out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(1) << quint16(1)
        << quint32(directorySize) << quint32(directoryAt) << quint16(0);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(local);
    for (int i = 0; i < mebibytes; ++i)
        file.write(chunk);
    file.write(kLastDeflateBlock);
    file.write(records);
}

// Lets the tools list archives and records every run, but never lets one unpack: a bomb that got
// past the check is seen in the runs, not on the disk.
class ListingOnlyRunner : public MappingRunner
{
public:
    ToolResult run(const QString& program, const QStringList& arguments, const QString& folder, int timeout,
                   const WriteBound& bound) override
    {
        if (isListing(arguments))
            return MappingRunner::run(program, arguments, folder, timeout, bound);
        runs << (QStringList{program} + arguments);
        ToolResult unpacked;
        unpacked.started = true;
        unpacked.exitCode = 0;
        return unpacked;
    }
};
} // namespace

TEST_F(BookLoaders, ZipBombIsRefusedBeforeAnythingIsWritten)
{
    const QString book = home() + QStringLiteral("/bomb.cbz");
    writeZerosBomb(book, 4608); // 4.5 GiB of zeros in about 4.5 MB
    const qint64 declared = qint64(4608) << 20;
    FreeSpaceGuard freeSpace(qint64(1) << 30);
    ListingOnlyRunner runner;
    const ToolRunnerGuard useRunner(runner);
    const QString copy = WorkFolder::pathFor(20) + QStringLiteral("/bomb.cbz");
    const QString refusal =
        QStringLiteral(
            "Extraction of \"bomb.cbz\" failed: its entries need %1 bytes, but the destination has "
            "only 1073741824 bytes free")
            .arg(declared);
    const QString programs = QCoreApplication::applicationDirPath();
    const QString tooNew = QStringLiteral("Archive was written in a newer format than what this software "
                                          "supports (it supports up to v2.0 archives)");
    struct Case
    {
        Platform platform;
        QStringList prompts;
        QList<QStringList> runs;
    };
    // Linux's unzip lists it and it goes no further. The other sections' ZIP library refuses the
    // ZIP64 records; their RAR tool (here the same unrar, which reads ZIP too) lists it next.
    const Case cases[] = {
        {Platform::Linux, {refusal}, {{"unzip", "-Z", copy}}},
        {Platform::Windows, {tooNew, refusal}, {{programs + "/UnRAR.exe", "l", copy}}},
        {Platform::MacOSX,
         {tooNew, refusal},
         {{QDir::cleanPath(programs + "/../Resources/unrar"), "l", copy}}},
    };
    for (const Case& c : cases) {
        prompts.clear();
        runner.runs.clear();
        auto comic = LoadComicFile(bookFor(book, 20), false, c.platform);
        ASSERT_TRUE(comic);
        EXPECT_TRUE(comic->Pages.empty());
        EXPECT_EQ(prompts, c.prompts) << int(c.platform);
        EXPECT_EQ(runner.runs, c.runs) << int(c.platform);
        EXPECT_EQ(
            QDir(WorkFolder::pathFor(20)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("bomb.cbz")})
            << "only the copy of the book";
    }

    // With room for every byte it declares, the same book goes to the tool.
    runner.runs.clear();
    prompts.clear();
    freeSpace.set(declared);
    LoadComicFile(bookFor(book, 20), false, Platform::Linux);
    EXPECT_TRUE(prompts.isEmpty());
    ASSERT_GE(runner.runs.size(), 2);
    EXPECT_EQ(runner.runs[1], QStringList({"unzip", copy, "-d", WorkFolder::pathFor(20)}));
}

namespace {
// A picture file's bytes.
QByteArray pngPage(QRgb colour)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A three-page ZIP book whose second page declares 2,048 bytes but inflates to the mebibytes of
// zeros given, as a book made to fill the disk would; the pages around it are stored as they are.
void writeInflatingBook(const QString& path, int mebibytes)
{
    struct Member
    {
        QByteArray name;
        quint16 method;
        quint32 crc;
        quint32 size;
        QByteArray data;
    };
    const auto stored = [](const char* name, const QByteArray& data) {
        return Member{name, 0,
                      quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))),
                      quint32(data.size()), data};
    };
    const QByteArray declared(2048, '\0');
    const QByteArray chunk = deflatedZerosMebibyte();
    const Member members[] = {
        stored("1.png", pngPage(qRgb(200, 0, 0))),
        {"2.png", 8, quint32(crc32(0, reinterpret_cast<const Bytef*>(declared.constData()), 2048)), 2048,
         chunk.repeated(mebibytes) + kLastDeflateBlock},
        stored("3.png", pngPage(qRgb(0, 0, 200))),
    };
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const auto header = [&](const Member& m) {
        out << quint16(20) << quint16(0) << m.method << quint16(0) << quint16(0x21) << m.crc
            << quint32(m.data.size()) << m.size << quint16(m.name.size()) << quint16(0);
    };
    QList<quint32> offsets;
    for (const Member& m : members) {
        offsets << quint32(file.pos());
        out << quint32(0x04034b50);
        header(m);
        out.writeRawData(m.name.constData(), int(m.name.size()));
        out.writeRawData(m.data.constData(), int(m.data.size()));
    }
    const quint32 directoryAt = quint32(file.pos());
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        out << quint32(0x02014b50) << quint16(20);
        header(members[i]);
        out << quint16(0) << quint16(0) << quint16(0) << quint32(0) << offsets[i];
        out.writeRawData(members[i].name.constData(), int(members[i].name.size()));
    }
    const quint32 directorySize = quint32(file.pos()) - directoryAt;
    out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(offsets.size())
        << quint16(offsets.size()) << directorySize << directoryAt << quint16(0);
}

// The bytes in the files a load left in the book's work folder, beside the copy of the book.
qint64 bytesUnpacked(int rowId, const QString& copyName)
{
    qint64 bytes = 0;
    const QDir work(WorkFolder::pathFor(rowId));
    for (const QString& file : filesUnder(work.path())) {
        if (file != copyName)
            bytes += QFileInfo(work.filePath(file)).size();
    }
    return bytes;
}

ComicPtr loadOnLinux(ComicPtr comic, bool importFlag)
{
    return LoadComicFile(comic, importFlag, Platform::Linux);
}

// A reader's load, the rest of the book unpacked behind its first page, followed to its end.
ComicPtr readOnLinux(ComicPtr comic, bool)
{
    LoadComicFileToRead(comic, /*bookmark=*/0, Platform::Linux);
    WorkFolder::waitForFilling(comic->dbRowID);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QDir(WorkFolder::pathFor(comic->dbRowID)).exists(QFileInfo(comic->File).fileName()))
        << "the book is read where it lies, not loaded whole";
    return comic;
}
} // namespace

TEST_F(BookLoaders, MemberInflatingPastItsSizeIsDamageOnEveryLinuxPath)
{
    const QString zip = home() + QStringLiteral("/inflating.cbz");
    writeInflatingBook(zip, 3072); // 3 GiB of zeros declared as 2 KB, in about 3 MB
    const QString rar = home() + QStringLiteral("/inflating.cbr"); // the same bytes, misnamed
    ASSERT_TRUE(QFile::copy(zip, rar));
    struct Case
    {
        const char* path; // how the book is loaded
        Loader loader;
        const QString& book;
        QStringList pages;
        QStringList unpackers; // the tools that unpacked, in order; none after the refusal
        bool refused = true;   // refused for writing past what it declares; bsdtar stops by itself
    };
    const Case cases[] = {
        // The library stops at the declared size: the page before the damage, and no unzip.
        {"ZIP library", LoadComicFileCBZLinux, zip, {"1.png"}, {}},
        // A tool stopped at its bound finds nothing, as one stopped at its time limit.
        {"unzip", unpackWithUnzip, zip, {}, {"unzip"}},
        {"unrar", LoadComicFileCBRLinux, zip, {}, {"unrar"}},
        {"bsdtar", unpackWithBsdtar, zip, {}, {"bsdtar"}, false},
        {"Linux ZIP choice", loadOnLinux, zip, {"1.png"}, {}},
        {"Linux reading", readOnLinux, zip, {"1.png"}, {}},
        {"Linux RAR choice", loadOnLinux, rar, {}, {"unrar"}},
    };
    for (const Case& c : cases) {
        MappingRunner runner;
        const ToolRunnerGuard useRunner(runner);
        LogCapture log("quarvel.catalogue");
        const int refusedBefore = UnpackSpace::refusals();
        auto comic = c.loader(bookFor(c.book, 23), false);
        ASSERT_TRUE(comic) << c.path;
        EXPECT_EQ(pagesOf(*comic), c.pages) << c.path;
        EXPECT_EQ(unpackersOf(runner), c.unpackers)
            << c.path << ": " << unpackersOf(runner).join(' ').toStdString();
        EXPECT_LE(bytesUnpacked(23, QFileInfo(c.book).fileName()), 4 * kMebibyte) << c.path;
        EXPECT_EQ(UnpackSpace::refusals(), refusedBefore + (c.refused ? 1 : 0)) << c.path;
        for (const auto& outcome : runner.outcomes) {
            EXPECT_FALSE(outcome.timedOut) << c.path << ": stopped at its bound, not its time limit";
            EXPECT_EQ(outcome.overrun != ToolResult::Overrun::None, c.refused) << c.path;
        }
        const QString refusal =
            QStringLiteral("Extraction of \"%1\" failed: ").arg(QFileInfo(c.book).fileName());
        EXPECT_EQ(log.messages.filter(refusal).size(), c.refused ? 1 : 0)
            << c.path << log.messages.join('|').toStdString();
    }
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();

    // The other sections tell the library's message as for any damage, and offer the book to no
    // RAR tool either.
    for (Platform section : {Platform::Windows, Platform::MacOSX}) {
        prompts.clear();
        MappingRunner runner;
        const ToolRunnerGuard useRunner(runner);
        auto comic = LoadComicFile(bookFor(zip, 23), false, section);
        ASSERT_TRUE(comic);
        EXPECT_EQ(pagesOf(*comic), QStringList{"1.png"}) << int(section);
        EXPECT_EQ(prompts, QStringList{"Extraction of \"2.png\" failed: Data appears to be corrupted"});
        EXPECT_TRUE(runner.runs.isEmpty()) << int(section);
    }
}

TEST_F(BookLoaders, HonestBigBookUnpacksWholeUnderItsBound)
{
    // Pages that do not compress, the largest exactly at the file bound the tools run under.
    const QString zip = home() + QStringLiteral("/big.cbz");
    const QString rar = home() + QStringLiteral("/big.cbr");
    const QString script = QStringLiteral(
        "import os, sys, zipfile\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "import mkfixtures\n"
        "pages = [('%d.jpg' % n, os.urandom(size << 20)) for n, size in ((1, 4), (2, 6), (3, 4), (4, 2))]\n"
        "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_STORED) as z:\n"
        "    for name, data in pages: z.writestr(name, data)\n"
        "open(sys.argv[3], 'wb').write(mkfixtures.rar4(pages))\n");
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("python3"),
                          {"-c", script, QStringLiteral(QUARVEL_SOURCE_DIR "/tools/fixtures"), zip, rar}),
        0);
    struct Case
    {
        const char* path;
        Loader loader;
        const QString& book;
    };
    const Case cases[] = {
        {"ZIP library", LoadComicFileCBZLinux, zip}, {"unzip", unpackWithUnzip, zip},
        {"bsdtar on ZIP", unpackWithBsdtar, zip},    {"unrar", LoadComicFileCBRLinux, rar},
        {"bsdtar on RAR", unpackWithBsdtar, rar},
    };
    for (const Case& c : cases) {
        MappingRunner runner;
        const ToolRunnerGuard useRunner(runner);
        const int refusedBefore = UnpackSpace::refusals();
        auto comic = c.loader(bookFor(c.book, 24), false);
        ASSERT_TRUE(comic) << c.path;
        EXPECT_EQ(pagesOf(*comic), QStringList({"1.jpg", "2.jpg", "3.jpg", "4.jpg"})) << c.path;
        EXPECT_EQ(bytesUnpacked(24, QFileInfo(c.book).fileName()), qint64(16) * kMebibyte) << c.path;
        EXPECT_EQ(UnpackSpace::refusals(), refusedBefore) << c.path;
    }
}

namespace {
struct ListingCase
{
    const char* listing;
    qint64 total;
    qint64 largest;
};

template <std::size_t N>
void expectSizes(UnpackSpace::Declared (*sizes)(const QByteArray& listing), const ListingCase (&cases)[N])
{
    for (const ListingCase& c : cases) {
        const UnpackSpace::Declared declared = sizes(c.listing);
        EXPECT_EQ(declared.total, c.total) << c.listing;
        EXPECT_EQ(declared.largest, c.largest) << c.listing;
    }
}
} // namespace

TEST(UnpackSpace, DeclaredSizesFromTheToolsListings)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    const ListingCase unzip[] = {
        {"Archive:  c.cbz\nZip file size: 520 bytes, number of entries: 3\n"
         "-rw-r--r--  2.0 unx       74 b- defN 20-Jan-02 03:04 ch1/01.png\n"
         "-rw-r--r--  2.0 unx       76 b- defN 20-Jan-02 03:04 ch2/01.png\n"
         "3 files, 150 bytes uncompressed, 210 bytes compressed:  6.3%\n",
         150, 76},
        // A name holding a line break can forge a member line, never lift a member past the total.
        {"-rw-r--r--  2.0 unx       74 b- defN 20-Jan-02 03:04 a\n"
         "-rw-r--r--  2.0 unx 99999999 b- defN 20-Jan-02 03:04 b.png\n"
         "1 file, 74 bytes uncompressed, 70 bytes compressed:  5.4%\n",
         74, 74},
        {"1 file, 5368709120 bytes uncompressed, 5309442 bytes compressed:  99.9%\n", 5368709120, 5368709120},
        {"warning [x.cbz]:  100 extra bytes at beginning or within zipfile\n"
         "2 files, 10 bytes uncompressed, 12 bytes compressed:  -20.0%\n",
         10, 10},
        {"1 file, 99999999999999999999999 bytes uncompressed, 1 bytes compressed:  0.0%\n", most, most},
        {"Empty zipfile.\n", -1, -1},
        {"[x.cbz]\n  End-of-central-directory signature not found.\n", -1, -1},
        {"", -1, -1},
    };
    expectSizes(UnpackSpace::unzipSizes, unzip);

    const ListingCase unrar[] = {
        {"\nunrar-free 0.1.3\n\nRAR archive /t/a.cbr\n\nPathname/Comment\n                  Size   Date   "
         "Time     "
         "Attr\n----------------------------------------------\n page1.png\n                    74 01-01-80 "
         "00:00   .....A\n sub/page4.png\n                    76 01-01-80 00:00   .....A\n"
         "----------------------------------------------\n    2              150\n",
         150, 76},
        {"Pathname/Comment\n-----------\n zeros.jpg\n            5368709120 01-01-80 00:00   .....A\n"
         "-----------\n    1       5368709120\n",
         5368709120, 5368709120},
        // Other versions: the count last, or the packed total and a ratio after the unpacked one;
        // their members are held to the total.
        {" Attributes      Size     Date    Time   Name\n----------- ---------  ---------- -----  ----\n"
         "    ..A....        74  2020-01-01 10:00  a.png\n----------- ---------  ---------- -----  ----\n"
         "                   74                    1\r\n",
         74, 74},
        {"-------\n a.png\n     74     70  94% 01-01-80 00:00 .....A\n-------\n    1     74     70  94%\n",
         74, 74},
        // A listing that broke off after its heading: the name under the rule is no total.
        {"Pathname/Comment\n-------------\n 12\n", -1, -1},
        {"unrar: Not a RAR archive\n", -1, -1},
        {"", -1, -1},
    };
    expectSizes(UnpackSpace::unrarSizes, unrar);
    // Each member's size by its name, which the pages a failed run left are held to.
    EXPECT_EQ(UnpackSpace::unzipSizes(unzip[0].listing).members,
              (QHash<QString, qint64>{{"ch1/01.png", 74}, {"ch2/01.png", 76}}));
    EXPECT_EQ(UnpackSpace::unrarSizes(unrar[0].listing).members,
              (QHash<QString, qint64>{{"page1.png", 74}, {"sub/page4.png", 76}}));
    const ListingCase bsdtar[] = {
        {"-rw-r--r--  0 0      0          78 Jan  1  1980 \u7b2c1.png\n"
         "-rw-r--r--  0 1000   1000  4294967296 Jan  1 12:00 two words.png\n",
         78 + 4294967296, 4294967296},
        {"-rw-r--r--  0 0 0 99999999999999999999 Jan  1  1980 a.png\n", most, most},
        {"", -1, -1},                                                      // nothing listed
        {"crw-r--r--  0 0      0        1,3 Jan  1  1980 null\n", -1, -1}, // a device hides its size
    };
    expectSizes(UnpackSpace::bsdtarSizes, bsdtar);
}

TEST_F(BookLoaders, ALoadStartedWhileAnotherWaitsLeavesItsFolderAlone)
{
    // A timer fires while the first load waits for its unpack, held at a gate: a second load of the
    // same book and a reader letting go of it must not empty the folder the unpack is filling. The
    // timer opens the gate once it is done, and goes with the test; should the timer never come, the
    // gate opens by itself at last and the test fails as hung.
    UnpackGate gate;
    gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
    bool firstLoading = false;
    bool ranDuringFirst = false;
    std::shared_ptr<theComic> second;
    bool releaseRemoved = true;
    QObject timerContext;
    QTimer::singleShot(0, &timerContext, [&] {
        ranDuringFirst = firstLoading;
        second = LoadComicFile(bookFor(fixture(QStringLiteral("chapters.cbz")), 20), false, Platform::Linux);
        WorkFolder::acquire(20);
        releaseRemoved = WorkFolder::release(20);
        gate.open();
    });
    firstLoading = true;
    auto first = LoadComicFile(bookFor(fixture(QStringLiteral("chapters.cbz")), 20), false, Platform::Linux);
    firstLoading = false;
    WorkFolder::waitForFilling(20);

    ASSERT_FALSE(gate.openedByItself()) << "the first load's wait ran no timer: it hung";
    ASSERT_TRUE(ranDuringFirst);
    EXPECT_EQ(pagesOf(*first), QStringList({"ch1/01.png", "ch1/02.png", "ch2/01.png"}));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->Pages.empty()) << "the folder was busy with the first load";
    EXPECT_FALSE(releaseRemoved);
    for (const auto& page : first->Pages)
        EXPECT_TRUE(QFileInfo::exists(page->TheFile)) << page->TheFile.toStdString();

    // Once the first load is done the book loads as ever.
    EXPECT_EQ(LoadComicFile(bookFor(fixture(QStringLiteral("chapters.cbz")), 20), false, Platform::Linux)
                  ->Pages.size(),
              3u);
}

TEST_F(BookLoaders, ZipLibraryLoadKeepsTimersFiring)
{
    // Enough members that unpacking takes a while on any machine.
    const QString source = home() + QStringLiteral("/many");
    QDir().mkpath(source);
    const QByteArray filler(4096, 'x');
    for (int i = 0; i < 2000; ++i) {
        QFile page(source + QStringLiteral("/%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(filler);
    }
    const QString book = home() + QStringLiteral("/many.cbz");
    QProcess zip;
    zip.setWorkingDirectory(source);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-qr6"), book, QStringLiteral(".")});
    ASSERT_TRUE(zip.waitForFinished(60000) && zip.exitCode() == 0);

    // The unpack waits at a gate that the timer opens at its fifth tick: a load that blocked this
    // thread would keep the timer from ever getting there; the gate opens by itself at last, and the
    // test fails as hung.
    UnpackGate gate(&setBeforeZipLibraryUnpack);
    gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 5)
            gate.open();
    });
    timer.start(1);
    QElapsedTimer clock;
    clock.start();
    auto comic = LoadComicFile(bookFor(book, 21), false, Platform::Windows);
    const qint64 took = clock.elapsed();
    const int ticksDuringLoad = ticks;
    ASSERT_FALSE(gate.openedByItself()) << "the load blocked the timer: it hung";
    ASSERT_TRUE(comic);
    EXPECT_EQ(comic->Pages.size(), 2000u);
    // A load that blocked this thread would let the timer fire once at most, after the load.
    EXPECT_GE(ticksDuringLoad, 5) << "load took " << took << " ms";
}

// A test sets its hold while a worker of the test before may still be running the last one: the
// worker runs the hold it took, which lasts until it returns.
TEST_F(BookLoaders, AHoldReplacedWhileAWorkerRunsItLastsUntilItReturns)
{
    const QString book = home() + QStringLiteral("/held.cbz");
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("one chunk") == 9);
    file.close();
    auto token = std::make_shared<int>();
    const std::weak_ptr<int> hold = token;
    std::promise<void> arrival;
    std::future<void> arrived = arrival.get_future();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    bool lasted = false;
    BookFileCopy::setBeforeEachChunk([token = std::move(token), &arrival, &released, &hold, &lasted] {
        arrival.set_value();
        released.wait();
        lasted = !hold.expired();
    });
    std::thread worker([&book] { WorkFolder::prepare(31, book); });
    const bool came = arrived.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    BookFileCopy::setBeforeEachChunk(nullptr);
    release.set_value();
    worker.join();
    ASSERT_TRUE(came) << "the copy never came to its hold";
    EXPECT_TRUE(lasted) << "the hold was destroyed while the worker ran it";
    WorkFolder::removeFolder(WorkFolder::pathFor(31));
}

TEST_F(BookLoaders, ReadersShareCountsFromManyThreads)
{
    const auto onFourThreads = [](void (*step)(int)) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([step] {
                for (int i = 0; i < 2000; ++i)
                    step(22);
            });
        for (auto& thread : threads)
            thread.join();
    };
    onFourThreads(&WorkFolder::acquire);
    EXPECT_EQ(WorkFolder::users(22), 8000);
    onFourThreads([](int rowId) { WorkFolder::release(rowId); });
    EXPECT_EQ(WorkFolder::users(22), 0);
}

TEST_F(BookLoaders, LinuxZipLibraryGivesThePagesUnzipGives)
{
    // Each page's path in the work folder and its bytes, in the record's order.
    const auto pagesWithBytes = [](const theComic& comic) {
        QStringList pages = pagesOf(comic);
        for (std::size_t i = 0; i < comic.Pages.size(); ++i) {
            QFile page(comic.Pages[i]->TheFile);
            page.open(QIODevice::ReadOnly);
            pages[int(i)] += QLatin1Char('=') + QString::fromLatin1(page.readAll().toHex());
        }
        return pages;
    };
    for (const char* name : {"deflated.cbz", "stored.cbz", "chapters.cbz", "hostile-names.cbz", "nopics.cbz",
                             "badfirst.cbz", "samenames.cbz", "sevenzip.cbz", "zip-named.cbr"}) {
        const QString book = fixture(QLatin1String(name));
        const auto fromLibrary = LoadComicFileCBZLinux(bookFor(book, 21), false);
        const auto fromUnzip = unpackWithUnzip(bookFor(book, 22), false);
        EXPECT_EQ(pagesWithBytes(*fromLibrary), pagesWithBytes(*fromUnzip)) << name;
    }
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
}
