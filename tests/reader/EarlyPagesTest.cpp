#include "ComicReaderTest.h"
#include "FileBytes.h"
#include "FixtureTool.h"
#include "LogCapture.h"
#include "OneProcessor.h"
#include "PromptGuard.h"
#include "ToolRunnerGuard.h"
#include "UnpackGate.h"

#include "catalogue/BookFileCopy.h"
#include "catalogue/ProcessToolRunner.h"
#include "catalogue/ZipLoaders.h"
#include "catalogue/modComicHandler.h"
#include "reader/PageCache.h"
#include "reader/frmReaderText.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

namespace {

// The order of the pages' members in an archive.
enum class Stored
{
    InPageOrder,
    Reversed
};

// How a book's members are written.
enum class Packing
{
    Stored,
    // To a stream, where the writer cannot go back to a member's local header: the member's CRC-32
    // and sizes follow its data (a data descriptor) instead.
    StoredStreamed,
    // The same, deflated without compression, so that a member's size follows from its own size
    // whatever its bytes: a book of other pages of the same sizes has the same layout.
    DeflatedStreamed,
    // Stored with ZIP64 records, which the library refuses at the opening, after a member of zeros a
    // chunk and a half of a book file's copy long: the copy takes two chunks, the pages in its second.
    Zip64AfterZeros
};

// Writes a book (argument 2) of the members named (4 on) through a stream without seek, stored or
// deflated (argument 3: the method), with the fixture generator's folder as argument 1.
const QString kStreamedZip = QStringLiteral(
    "import sys, zipfile\n"
    "sys.path.insert(0, sys.argv[1])\n"
    "import mkfixtures\n"
    "with open(sys.argv[2], 'wb') as f, zipfile.ZipFile(mkfixtures.Unseekable(f), 'w', int(sys.argv[3]),\n"
    "                                                  compresslevel=0) as z:\n"
    "    for member in sys.argv[4:]:\n"
    "        z.write(member)\n");

// Writes a book (argument 2) with ZIP64 records of a member of zeros (argument 3: its size) and then
// the members named (4 on), stored, with the fixture generator's folder as argument 1.
const QString kZip64 = QStringLiteral("import sys\n"
                                      "sys.path.insert(0, sys.argv[1])\n"
                                      "import mkfixtures\n"
                                      "members = [('zeros.bin', bytes(int(sys.argv[3])))]\n"
                                      "members += [(m, open(m, 'rb').read()) for m in sys.argv[4:]]\n"
                                      "open(sys.argv[2], 'wb').write(mkfixtures.zip64(members))\n");

// The real runner, but its first run waits for `act` to be done: what befalls a book file just as
// unzip starts on it. In place while it lives.
class ActingRunner : public ToolRunner
{
public:
    explicit ActingRunner(std::function<void()> act) : m_act(std::move(act)) { ToolRunner::setCurrent(this); }
    ~ActingRunner() override { ToolRunner::setCurrent(nullptr); }
    ActingRunner(const ActingRunner&) = delete;
    ActingRunner& operator=(const ActingRunner&) = delete;

    ToolResult run(const QString& program, const QStringList& arguments, const QString& folder, int timeoutMs,
                   const WriteBound& bound) override
    {
        m_ran = true;
        if (const auto act = std::exchange(m_act, nullptr))
            act();
        return m_real.run(program, arguments, folder, timeoutMs, bound);
    }
    bool ran() const { return m_ran; }

private:
    std::function<void()> m_act;
    std::atomic<bool> m_ran{false};
    ProcessToolRunner m_real;
};

class EarlyPages : public ComicReaderTest
{
protected:
    static inline const QColor kPageColour{200, 30, 30};

    // A ZIP book of numbered pages (page i is 100 + i wide) named "ch9/0.png", "ch10/1.png",
    // "ch9/2.png", ..., so that the walk's order differs from the page order, and from the order of
    // the folders' names character by character. A page numbered junkPage holds bytes that are no
    // picture.
    QString zipBook(const QString& name, int pages, Stored order = Stored::InPageOrder,
                    QColor colour = kPageColour, Packing packing = Packing::Stored, int junkPage = -1)
    {
        QStringList members;
        for (int i = 0; i < pages; ++i) {
            const QString member = QStringLiteral("%1/%2.png").arg(i % 2 ? "ch10" : "ch9").arg(i);
            QDir(m_source.path()).mkpath(QFileInfo(member).path());
            if (i == junkPage)
                writeBytes(m_source.filePath(member), "no picture");
            else
                EXPECT_TRUE(solid(QSize(100 + i, 150), colour).save(m_source.filePath(member), "PNG"));
            if (order == Stored::Reversed)
                members.prepend(member);
            else
                members << member;
        }
        const QString book = m_source.filePath(name);
        QFile::remove(book); // zip would add to a book already there
        if (packing == Packing::Stored) {
            runFixtureTool(QStringLiteral("zip"), QStringList{QStringLiteral("-q0"), book} + members,
                           m_source.path());
        } else if (packing == Packing::Zip64AfterZeros) {
            const QString zeros = QString::number(BookFileCopy::kChunkBytes * 3 / 2);
            runFixtureTool(QStringLiteral("python3"),
                           QStringList{QStringLiteral("-c"), kZip64,
                                       QStringLiteral(QUARVEL_SOURCE_DIR "/tools/fixtures"), book, zeros} +
                               members,
                           m_source.path());
        } else {
            const QString method =
                packing == Packing::DeflatedStreamed ? QStringLiteral("8") : QStringLiteral("0");
            runFixtureTool(QStringLiteral("python3"),
                           QStringList{QStringLiteral("-c"), kStreamedZip,
                                       QStringLiteral(QUARVEL_SOURCE_DIR "/tools/fixtures"), book, method} +
                               members,
                           m_source.path());
        }
        return book;
    }

    // Flips a byte inside a member's stored data, which its checksum then refuses.
    static void damage(const QString& book, const QString& member)
    {
        QFile file(book);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << book.toStdString();
        QByteArray bytes = file.readAll();
        const qsizetype name = bytes.indexOf(member.toUtf8());
        ASSERT_GE(name, 0) << member.toStdString() << " is not in " << book.toStdString();
        const qsizetype at = name + member.size() + 40;
        ASSERT_LT(at, bytes.size()) << member.toStdString() << " holds too few bytes";
        bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
        file.seek(0);
        file.write(bytes);
    }

    static QStringList pageFiles(const theComic& book)
    {
        QStringList files;
        for (const auto& page : book.Pages)
            files << QDir(WorkFolder::pathFor(book.dbRowID)).relativeFilePath(page->TheFile);
        return files;
    }

    static QStringList filesUnder(const QString& folder)
    {
        QStringList files;
        for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    static QStringList onDisk(const theComic& book)
    {
        QStringList there;
        for (const auto& page : book.Pages) {
            if (QFileInfo::exists(page->TheFile))
                there << QFileInfo(page->TheFile).fileName();
        }
        return there;
    }

    // Whatever the test left still unpacking ends before the library goes, as the quit ends it: a
    // filling left to run on past the test's end would run into the exit.
    void TearDown() override
    {
        WorkFolder::stopFilling();
        WorkFolder::waitForWorkers();
        ComicReaderTest::TearDown();
    }

    QTemporaryDir m_source;
};

TEST_F(EarlyPages, TheFirstPageToShowIsOnDiskFirstAndTheBookEndsAsAWholeLoadLeavesIt)
{
    const QString file = zipBook(QStringLiteral("Early.cbz"), 6, Stored::Reversed);
    // The whole-book load of the same file, for comparison.
    const auto whole = modComicHandler::LoadComicFile(
        modDB::ReturnTheComicFromRowIDWithoutPages(insertBook(QStringLiteral("Whole"), file)), false);
    const QStringList walked = pageFiles(*whole);
    whole->AlphebatizePages();
    QStringList wholeFolder = filesUnder(WorkFolder::pathFor(whole->dbRowID));
    wholeFolder.removeOne(QStringLiteral("Early.cbz")); // the copy, which nothing reads

    struct Case
    {
        int bookmark;
        QString first; // the one page on disk when the load returns
    };
    const Case cases[] = {{0, "0.png"}, {1, "0.png"}, {4, "4.png"}, {9, "0.png"}};
    for (const Case& c : cases) {
        const int row = insertBook(QStringLiteral("Early"), file);
        modDB::AddUpdateBookmark(row, c.bookmark);
        UnpackGate gate;
        const auto book = modDB::ReturnTheComicFromRowID(row);
        ASSERT_TRUE(book);
        EXPECT_EQ(book->BookType, BookTypeComic);
        EXPECT_EQ(onDisk(*book), QStringList{c.first}) << "bookmark " << c.bookmark;
        EXPECT_EQ(pageFiles(*book), walked) << "bookmark " << c.bookmark;
        book->AlphebatizePages();
        EXPECT_EQ(pageFiles(*book), pageFiles(*whole)) << "bookmark " << c.bookmark;

        gate.open();
        WorkFolder::waitForFilling(row);
        EXPECT_EQ(filesUnder(WorkFolder::pathFor(row)), wholeFolder) << "bookmark " << c.bookmark;
        EXPECT_FALSE(WorkFolder::filling(row));
    }
}

TEST_F(EarlyPages, AnArchiveWhoseUnpackedCopyCouldDifferIsLoadedWhole)
{
    // A Mac companion member ("._01.jpg") is one such: the book is unpacked before it opens.
    const QString file = home() + QStringLiteral("/companion.cbz");
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("deflated.cbz")), file));
    const int row = insertBook(QStringLiteral("Companion"), file);
    UnpackGate gate;
    const auto book = modDB::ReturnTheComicFromRowID(row);
    ASSERT_TRUE(book);
    EXPECT_FALSE(WorkFolder::filling(row));
    EXPECT_EQ(onDisk(*book).size(), static_cast<qsizetype>(book->Pages.size()));
    EXPECT_TRUE(QFileInfo::exists(WorkFolder::pathFor(row) + QStringLiteral("/companion.cbz")))
        << "the whole-book load's copy";
}

TEST_F(EarlyPages, AnArchiveWhoseMembersOverlapGetsTheWholeLoadsPages)
{
    // The third page's record points at the first page's member: the library fails there, and unzip
    // refuses the archive, unless it finds the members it would check already on disk.
    const QString file = fixture(QStringLiteral("overlap.cbz"));
    const auto whole = modComicHandler::LoadComicFile(
        modDB::ReturnTheComicFromRowIDWithoutPages(insertBook(QStringLiteral("Whole"), file)), false);
    whole->AlphebatizePages();
    ASSERT_EQ(pageFiles(*whole), QStringList({"1.png", "2.png"}));

    const int row = insertBook(QStringLiteral("Overlap"), file);
    const auto book = modDB::ReturnTheComicFromRowID(row);
    WorkFolder::waitForFilling(row);
    QCoreApplication::processEvents();
    book->AlphebatizePages();
    EXPECT_EQ(pageFiles(*book), pageFiles(*whole));
}

TEST_F(EarlyPages, ATurnToAPageNotOnDiskWaitsWithTheWindowGoingOn)
{
    const int row = insertBook(QStringLiteral("Turn"), zipBook(QStringLiteral("Turn.cbz"), 6));
    UnpackGate gate;
    QPointer<frmReader> reader = open(modDB::ReturnTheComicFromRowID(row));
    reader->Timer1_Action();
    EXPECT_EQ(shownPage(*reader), 0);
    EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Turn (1 / 6)"));

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    gate.openSoon();
    reader->GoToPage(4);
    EXPECT_EQ(reader->OnPage, 4);
    EXPECT_EQ(shownPage(*reader), 4);
    EXPECT_GT(ticks, 0) << "timers fired while the page was awaited";
    reader->close();
}

TEST_F(EarlyPages, ClosingOrASecondReaderWhileTheRestUnpacks)
{
    const int row = insertBook(QStringLiteral("Shared"), zipBook(QStringLiteral("Shared.cbz"), 6));
    const QString folder = WorkFolder::pathFor(row);
    {
        UnpackGate gate;
        QPointer<frmReader> first = open(modDB::ReturnTheComicFromRowID(row));
        first->Timer1_Action();
        // The second load waits for the unpacking to end, then reads the folder as it is.
        gate.openSoon();
        QPointer<frmReader> second = open(modDB::ReturnTheComicFromRowID(row));
        ASSERT_EQ(second->pageCount(), 6);
        first->close();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << "the other reader still reads from it";
        second->GoToPage(5);
        EXPECT_EQ(shownPage(*second), 5);
        second->close();
        WorkFolder::waitForWorkers();
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    {
        // The last reader closing stops the worker held between members; nothing stays in Temp.
        UnpackGate gate;
        QPointer<frmReader> reader = open(modDB::ReturnTheComicFromRowID(row));
        reader->Timer1_Action();
        reader->close();
        gate.open();
        WorkFolder::waitForWorkers();
        EXPECT_FALSE(WorkFolder::filling(row));
        EXPECT_TRUE(QDir(WorkFolder::tempFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
}

TEST_F(EarlyPages, ADamagedMemberAfterTheFirstPageEndsTheBookAsTheWholeLoadDoes)
{
    // Page 2 fails its checksum. The library stops there: pages 0 and 1 come before it in the
    // archive. In the Linux section unzip then unpacks the rest, the damaged page too.
    const QString file = zipBook(QStringLiteral("Damaged.cbz"), 5);
    ASSERT_NO_FATAL_FAILURE(damage(file, QStringLiteral("ch9/2.png")));
    struct Case
    {
        Platform section;
        QStringList onDisk;
        int shown; // the page shown after a turn to page 3
    };
    const QStringList all{"0.png", "1.png", "2.png", "3.png", "4.png"};
    const Case cases[] = {
        {Platform::Windows, {"0.png", "1.png"}, 0},
        {Platform::MacOSX, {"0.png", "1.png"}, 0},
        {Platform::Linux, all, 3},
    };
    for (const Case& c : cases) {
        PromptGuard prompts;
        const auto whole = modComicHandler::LoadComicFile(
            modDB::ReturnTheComicFromRowIDWithoutPages(insertBook(QStringLiteral("Whole"), file)), false,
            c.section);
        whole->AlphebatizePages();
        const int row = insertBook(QStringLiteral("Damaged"), file);
        UnpackGate gate;
        const auto book =
            modComicHandler::LoadComicFileToRead(modDB::ReturnTheComicFromRowIDWithoutPages(row),
                                                 /*bookmark=*/0, c.section);
        ASSERT_TRUE(WorkFolder::filling(row));
        QPointer<frmReader> reader = open(book);
        reader->Timer1_Action();
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Damaged (1 / 5)"));
        // What is on disk when unzip comes stays as it is: a reader may be showing it.
        const QString shownFile = book->Pages[0]->TheFile;
        {
            QFile shown(shownFile);
            ASSERT_TRUE(shown.open(QIODevice::Append));
            shown.write("x");
        }
        const qint64 shownSize = QFileInfo(shownFile).size();

        gate.openSoon();
        reader->GoToPage(3);
        WorkFolder::waitForFilling(row);
        QCoreApplication::processEvents();
        const std::string section = std::to_string(int(c.section));
        EXPECT_EQ(shownPage(*reader), c.shown) << section;
        EXPECT_EQ(reader->OnPage, c.shown) << section;
        EXPECT_EQ(onDisk(*book), c.onDisk) << section;
        EXPECT_EQ(pageFiles(*book), pageFiles(*whole)) << section;
        EXPECT_EQ(reader->windowTitle(),
                  QStringLiteral("Quarvel - Damaged (%1 / %2)").arg(c.shown + 1).arg(whole->Pages.size()))
            << section;
        EXPECT_EQ(QFileInfo(shownFile).size(), shownSize) << section;
        reader->GoToPage(1);
        EXPECT_EQ(shownPage(*reader), 1) << section;
        reader->close();
    }
}

// The last reader of a book closing has its folder removed on a worker once the unpack behind its
// page has stopped, and waits for neither. The book opened again meanwhile waits for that removal,
// then is unpacked afresh: it is not refused as a folder another load is busy with.
TEST_F(EarlyPages, ABookOpenedAgainWhileItsFolderGoesWaitsForItsRemoval)
{
    const int row = insertBook(QStringLiteral("Again"), zipBook(QStringLiteral("Again.cbz"), 6));
    UnpackGate gate;
    QPointer<frmReader> first = open(modDB::ReturnTheComicFromRowID(row));
    first->Timer1_Action();
    first->close();
    EXPECT_TRUE(WorkFolder::filling(row)) << "the close waited for the unpack to stop";

    gate.openSoon();
    QPointer<frmReader> again = open(modDB::ReturnTheComicFromRowID(row));
    ASSERT_EQ(again->pageCount(), 6);
    again->Timer1_Action();
    again->GoToPage(5);
    EXPECT_EQ(shownPage(*again), 5);
    again->close();
    WorkFolder::waitForWorkers();
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(row)));
}

TEST_F(EarlyPages, AWaitOnTheWindowHoldsNoWorkerTheUnpackNeeds)
{
    const OneProcessor oneProcessor;
    const int row = insertBook(QStringLiteral("Busy"), zipBook(QStringLiteral("Busy.cbz"), 8));
    UnpackGate gate;
    QPointer<frmReader> reader = open(modDB::ReturnTheComicFromRowID(row));
    reader->Timer1_Action();

    // Pages 1 to 4 may come, then the unpack waits before page 5. A turn whose wait took the pool's
    // one thread would queue behind the unpack and never end: the gate opens by itself at last, and
    // the test fails as hung.
    gate.allow(4);
    gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
    reader->GoToPage(4);
    ASSERT_FALSE(gate.openedByItself()) << "the turn hung: its wait held the worker the unpack needs";
    EXPECT_EQ(shownPage(*reader), 4);
    EXPECT_EQ(gate.passed(), 4) << "the turn returned as soon as its page was on disk";

    // Closing stops the unpack at the next member, not once the book is out.
    reader->close();
    gate.open();
    WorkFolder::waitForWorkers();
    EXPECT_FALSE(WorkFolder::filling(row));
    EXPECT_EQ(gate.passed(), 5);
}

// A reader of a six-page book whose page 4 is damaged, showing page 0 with pages 1 to 3 on disk,
// and the unpack held just after it met the damage: the drop of pages 4 and 5 is queued for the
// window's thread and has not run yet. The Windows section ends the book at the damage.
class DropQueued : public EarlyPages
{
protected:
    void SetUp() override
    {
        EarlyPages::SetUp();
        const QString file = zipBook(QStringLiteral("Dropped.cbz"), 6);
        ASSERT_NO_FATAL_FAILURE(damage(file, QStringLiteral("ch9/4.png")));
        m_row = insertBook(QStringLiteral("Dropped"), file);
        m_gate = std::make_unique<UnpackGate>();
        m_book = modComicHandler::LoadComicFileToRead(modDB::ReturnTheComicFromRowIDWithoutPages(m_row),
                                                      /*bookmark=*/0, Platform::Windows);
        m_reader = open(m_book);
        m_reader->Timer1_Action();
        m_gate->allow(3);
        const QString third = m_book->Pages[3]->TheFile;
        ASSERT_TRUE(WorkFolder::waitForPage(m_row, third));
        m_gate->allow(1);
        m_gate->waitForArrivals(5);
    }
    void TearDown() override
    {
        m_gate.reset();
        EarlyPages::TearDown();
    }

    int m_row = 0;
    std::unique_ptr<UnpackGate> m_gate;
    std::shared_ptr<theComic> m_book;
    QPointer<frmReader> m_reader;
};

TEST_F(DropQueued, AReadOfAnAwaitedPageRunsNoChangeUnderTheCacheReadingIt)
{
    // The reader has waited for page 3; reading it now must not run the drop, which rebuilds the
    // very cache that reads it.
    PageCache* const cache = m_reader->pages();
    const PageCache::Shown shown = cache->shownPage(3, 0);
    EXPECT_EQ(shown.picture.width(), 103);
    EXPECT_EQ(m_reader->pages(), cache) << "the cache reading the page stayed";

    QCoreApplication::processEvents();
    EXPECT_EQ(m_reader->pageCount(), 4);
    m_reader->GoToPage(3);
    EXPECT_EQ(shownPage(*m_reader), 3);
    EXPECT_EQ(m_reader->windowTitle(), QStringLiteral("Quarvel - Dropped (4 / 4)"));
    m_gate->open();
    m_reader->close();
}

TEST_F(DropQueued, AClosingReaderIgnoresTheBooksChanges)
{
    // Closing stops the unpack, and the drop runs while the close waits for it.
    m_gate->openSoon();
    m_reader->close();
    ASSERT_TRUE(m_reader);
    EXPECT_EQ(m_reader->pages(), nullptr) << "no cache rebuilt for a window that is going";
    EXPECT_FALSE(m_reader->myComic);
}

TEST_F(EarlyPages, TheStartStepNeverActsInsideAPageWait)
{
    // The page the book opens at (the bookmarked one, or the first) is unpacked first and the rest
    // wait at the gate, while the start step comes due; the step acts once the wait is over. A
    // bookmark above the second page is offered then, whatever the wait was for. With none, a turn
    // to the last page is the user's move, which the start step leaves alone, even when that page
    // does not decode. The first page shown again (as a new fit shows it) is not, and neither is a
    // turn to a page that left the book: the step shows the first page.
    const OneProcessor oneProcessor;
    enum class Book
    {
        Sound,
        DamagedAtPage6, // the Windows section ends the book there
        Page7NoPicture,
    };
    struct Case
    {
        const char* label;
        Book book;
        int turnTo;   // -1: the page on screen shown again
        int bookmark; // the question, when it comes, is answered "Turn to Bookmark"
        bool asked;   // the question comes once the wait is over
        int shown;    // once the start step is over
    };
    const Case cases[] = {
        {"a turn to the last page", Book::Sound, 7, 2, true, 2},
        {"the first page shown again", Book::Sound, -1, 2, true, 2},
        {"a turn to a page dropped while awaited", Book::DamagedAtPage6, 7, 2, true, 2},
        {"a turn to a page that does not decode", Book::Page7NoPicture, 7, 2, true, 2},
        {"no bookmark: a turn to the last page", Book::Sound, 7, 0, false, 7},
        {"no bookmark: the first page shown again", Book::Sound, -1, 0, false, 0},
        {"no bookmark: a turn to a page dropped while awaited", Book::DamagedAtPage6, 7, 0, false, 0},
        {"no bookmark: a turn to a page that does not decode", Book::Page7NoPicture, 7, 0, false, 7},
    };
    for (const Case& c : cases) {
        questions.clear();
        answer = true;
        const QString file = zipBook(QStringLiteral("Long.cbz"), 8, Stored::InPageOrder, kPageColour,
                                     Packing::Stored, c.book == Book::Page7NoPicture ? 7 : -1);
        if (c.book == Book::DamagedAtPage6) {
            ASSERT_NO_FATAL_FAILURE(damage(file, QStringLiteral("ch9/6.png")));
        }
        const int row = insertBook(QStringLiteral("Long"), file);
        modDB::AddUpdateBookmark(row, c.bookmark);
        UnpackGate gate;
        QPointer<frmReader> reader = open(modComicHandler::LoadComicFileToRead(
            modDB::ReturnTheComicFromRowIDWithoutPages(row), c.bookmark,
            c.book == Book::DamagedAtPage6 ? Platform::Windows : Platform::Linux));
        reader->Timer1->start(0);
        gate.openAfter(100);
        reader->GoToPage(c.turnTo < 0 ? reader->OnPage : c.turnTo);
        EXPECT_TRUE(questions.empty()) << c.label << ": the question opened inside the wait";
        // Only a hang reaches these bounds.
        if (c.asked)
            ASSERT_TRUE(QTest::qWaitFor([this] { return !questions.empty(); }, 60000))
                << c.label << ": the question never came: hung";
        else
            ASSERT_TRUE(QTest::qWaitFor([&reader] { return !reader->Timer1->isActive(); }, 60000))
                << c.label << ": the start step never ran: hung";
        EXPECT_EQ(questions.size(), c.asked ? 1u : 0u) << c.label;
        EXPECT_EQ(reader->OnPage, c.shown) << c.label;
        if (c.shown == 7 && c.book == Book::Page7NoPicture)
            EXPECT_TRUE(reader->picviewPage->Picture().isNull()) << c.label;
        else
            EXPECT_EQ(shownPage(*reader), c.shown) << c.label;
        reader->close();
        WorkFolder::removeFolder(WorkFolder::pathFor(row));
    }
}

TEST_F(EarlyPages, AReaderClosedWhileAWaitHoldsTheUsersInputClosesWithoutTheQuestion)
{
    // A reader of a book with a bookmark is open while a comic's unpack waits at the gate, and the
    // comic's cover is opened again: the second load waits for the unpack, and the reader's start
    // step comes due inside that wait. The user closes the reader meanwhile; like all their input,
    // the close reaches the window only once the wait is over. The start step must come after it.
    const int comic = insertBook(QStringLiteral("Marked"), zipBook(QStringLiteral("Marked.cbz"), 8));
    const QString textFile = m_source.filePath(QStringLiteral("Marked.txt"));
    writeBytes(textFile, QByteArray("a line of the book\n").repeated(200));
    const int text = insertBook(QStringLiteral("Marked text"), textFile);
    struct Case
    {
        const char* label;
        int row;
        int bookmark;
    };
    const Case cases[] = {{"the comic reader", comic, 2}, {"the text reader", text, 19 * 40}};
    for (const Case& c : cases) {
        questions.clear();
        modDB::AddUpdateBookmark(c.row, c.bookmark);
        answer = false; // "Start at the beginning", which would store the start as the bookmark
        UnpackGate gate;
        QPointer<QWidget> reader;
        if (c.row == comic) {
            auto* comicReader = open(modDB::ReturnTheComicFromRowID(comic));
            comicReader->Timer1->start(0);
            reader = comicReader;
        } else {
            const auto opened = modDB::ReturnTheComicFromRowID(comic); // its unpack waits at the gate
            auto* textReader = new frmReaderText;
            textReader->myBook = modDB::ReturnTheComicFromRowID(text);
            textReader->Timer1->stop();
            textReader->Timer1_Action();
            waitForTextReads();
            textReader->Timer2->start(0);
            reader = textReader;
        }
        bool waitOver = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!waitOver)
                return;
            user.stop();
            reader->close();
        });
        user.start(0);
        gate.openAfter(100);
        const auto again = modDB::ReturnTheComicFromRowID(comic);
        waitOver = true;

        // Only a hang reaches this bound.
        ASSERT_TRUE(QTest::qWaitFor([&reader] { return !reader || !reader->isVisible(); }, 60000))
            << c.label << ": the reader never closed: hung";
        QCoreApplication::processEvents();
        EXPECT_TRUE(questions.empty()) << c.label << ": the question opened";
        EXPECT_EQ(modDB::GetBookMarkForComicRowID(c.row), c.bookmark) << c.label;
        ASSERT_TRUE(again) << c.label;
        EXPECT_EQ(again->Pages.size(), 8u) << c.label;
        WorkFolder::removeFolder(WorkFolder::pathFor(comic));
    }
}

TEST_F(EarlyPages, ATextBooksReadNeverWaitsForAnUnpack)
{
    // On one processor the book pool has one thread, which a comic's unpack holds at the gate: the
    // text book is read all the same, on a thread no unpack takes. A read queued behind the unpack
    // would end only once the gate opened by itself, from a thread of its own, the unpack done.
    const OneProcessor oneProcessor;
    const int comic = insertBook(QStringLiteral("Held"), zipBook(QStringLiteral("Held.cbz"), 4));
    const QString textFile = m_source.filePath(QStringLiteral("Story.txt"));
    writeBytes(textFile, "Once upon a time\n");
    const int text = insertBook(QStringLiteral("Story"), textFile);
    UnpackGate gate;
    gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
    const auto held = modDB::ReturnTheComicFromRowID(comic);
    ASSERT_TRUE(WorkFolder::filling(comic)) << "the comic's unpack goes on behind its first page";

    QPointer<frmReaderText> reader = openText(modDB::ReturnTheComicFromRowID(text));
    ASSERT_FALSE(gate.openedByItself()) << "the read waited for the unpack: it hung";
    EXPECT_EQ(reader->txtBook->toPlainText(), QStringLiteral("Once upon a time\n"));
    gate.open();
    reader->close();
    // Only a hang reaches this bound.
    ASSERT_TRUE(QTest::qWaitFor([comic] { return !WorkFolder::filling(comic); }, 60000)) << "the unpack hung";
    WorkFolder::removeFolder(WorkFolder::pathFor(comic));
}

TEST_F(EarlyPages, APageAwaitedAheadHoldsNoThreadTheWindowPaintsWith)
{
    const OneProcessor oneProcessor;
    const int row = insertBook(QStringLiteral("Painted"), zipBook(QStringLiteral("Painted.cbz"), 4));
    UnpackGate gate;
    // A window that could not paint until the next page came would wait for ever: the gate opens
    // by itself at last, from a thread of its own, and the test fails as hung.
    gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
    QPointer<frmReader> reader = open(modDB::ReturnTheComicFromRowID(row));
    // Only a hang reaches this bound.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reader, 60000)) << "the window was never shown: hung";
    // Shows page 1 and starts decoding page 2 ahead, which waits for the unpack held at the gate.
    reader->Timer1_Action();
    reader->repaint();
    ASSERT_FALSE(gate.openedByItself()) << "the window waited for page 2 to paint: it hung";
    gate.open();
    reader->close();
}

TEST_F(EarlyPages, EveryPageComesFromTheBookFileAsItWasOpened)
{
    // Page 4 is damaged, so the library meets damage even when it reads the file it opened, and
    // the Linux section hands the rest to unzip, which opens the path anew. Another file at the path
    // gives the book none of its pages, though after a rewrite in place the library reads that file
    // too, and where the members carry data descriptors no local header tells the two books apart.
    // A change of the file's times, mode or links alone leaves the book every page the whole-book
    // load gives; the damaged one too when the change comes after the library read it, for a sum of
    // its bytes taken after the change could be another book's.
    enum class Change
    {
        RewrittenInPlace,
        ReplacedByRename,
        Touched,
        ModeChanged,
        HardLinked
    };
    enum class Moment
    {
        AsPage2Lands, // before the library meets the damage
        AsUnzipStarts
    };
    struct Case
    {
        Change change;
        std::string name;
        bool sameBytes; // the file still holds the book that was opened
        Packing packing;
        Moment moment;
    };
    const Case cases[] = {
        {Change::RewrittenInPlace, "rewritten in place", false, Packing::Stored, Moment::AsPage2Lands},
        {Change::RewrittenInPlace, "stored, streamed, rewritten in place", false, Packing::StoredStreamed,
         Moment::AsPage2Lands},
        {Change::RewrittenInPlace, "deflated, streamed, rewritten in place", false, Packing::DeflatedStreamed,
         Moment::AsPage2Lands},
        {Change::RewrittenInPlace, "stored, streamed, rewritten in place as unzip starts", false,
         Packing::StoredStreamed, Moment::AsUnzipStarts},
        {Change::ReplacedByRename, "replaced", false, Packing::Stored, Moment::AsPage2Lands},
        {Change::Touched, "touched", true, Packing::Stored, Moment::AsPage2Lands},
        {Change::ModeChanged, "mode changed", true, Packing::Stored, Moment::AsPage2Lands},
        {Change::HardLinked, "hard linked", true, Packing::Stored, Moment::AsPage2Lands},
        {Change::Touched, "touched as unzip starts", true, Packing::Stored, Moment::AsUnzipStarts},
    };
    for (const Case& c : cases) {
        const std::string& name = c.name;
        const QString file =
            zipBook(QStringLiteral("Changing.cbz"), 8, Stored::InPageOrder, kPageColour, c.packing);
        ASSERT_NO_FATAL_FAILURE(damage(file, QStringLiteral("ch9/4.png")));
        // Blue pages whose pixels are the red ones' bytes in another order, so that they compress to
        // the same sizes: the library finds the other book's members where the opened book had its own.
        const QString other =
            zipBook(QStringLiteral("Other.cbz"), 8, Stored::InPageOrder, QColor(30, 30, 200), c.packing);
        ASSERT_EQ(QFileInfo(other).size(), QFileInfo(file).size()) << name;
        const auto whole = modComicHandler::LoadComicFile(
            modDB::ReturnTheComicFromRowIDWithoutPages(insertBook(QStringLiteral("Whole"), file)), false,
            Platform::Linux);
        whole->AlphebatizePages();
        const QString wholeFolder = WorkFolder::pathFor(whole->dbRowID);
        const int row = insertBook(QStringLiteral("Changing"), file);
        UnpackGate gate;
        const auto book =
            modComicHandler::LoadComicFileToRead(modDB::ReturnTheComicFromRowIDWithoutPages(row),
                                                 /*bookmark=*/0, Platform::Linux);
        ASSERT_TRUE(WorkFolder::filling(row)) << name;
        gate.allow(2);
        ASSERT_TRUE(WorkFolder::waitForPage(row, WorkFolder::pathFor(row) + QStringLiteral("/ch9/2.png")));

        const std::filesystem::path path(QFile::encodeName(file).constData());
        const auto changeTheFile = [&] {
            switch (c.change) {
            case Change::RewrittenInPlace:
                writeBytes(file, bytesOf(other)); // the same inode, other bytes
                break;
            case Change::ReplacedByRename: {
                const QString beside = file + QStringLiteral(".part");
                ASSERT_TRUE(QFile::copy(other, beside));
                ASSERT_EQ(
                    std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(file).constData()),
                    0);
                break;
            }
            case Change::Touched:
                std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                                           std::chrono::hours(1));
                break;
            case Change::ModeChanged:
                std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                             std::filesystem::perm_options::add);
                break;
            case Change::HardLinked:
                std::filesystem::create_hard_link(path, std::filesystem::path(path) += ".link");
                break;
            }
        };
        const bool atUnzip = c.moment == Moment::AsUnzipStarts;
        if (!atUnzip)
            changeTheFile();
        ActingRunner runner(atUnzip ? std::function<void()>(changeTheFile) : std::function<void()>());
        gate.open();
        WorkFolder::waitForFilling(row);
        QCoreApplication::processEvents();
        EXPECT_TRUE(runner.ran()) << name << ": unzip took the rest";

        QStringList shown;
        for (const auto& page : book->Pages) {
            const QString pageName = QFileInfo(page->TheFile).fileName();
            const QString relative = QDir(WorkFolder::pathFor(row)).relativeFilePath(page->TheFile);
            shown << pageName;
            EXPECT_EQ(bytesOf(page->TheFile), bytesOf(wholeFolder + QLatin1Char('/') + relative))
                << name << " " << pageName.toStdString();
            if (pageName == QLatin1String("4.png"))
                continue; // damaged: no picture to look at, only its bytes
            const QImage picture(page->TheFile);
            EXPECT_EQ(picture.pixelColor(0, 0).name(), kPageColour.name())
                << name << " " << pageName.toStdString();
            EXPECT_EQ(picture.width(), 100 + pageName.chopped(4).toInt())
                << name << " " << pageName.toStdString();
        }
        for (const QString& before : QStringList{"0.png", "1.png", "2.png"})
            EXPECT_TRUE(shown.contains(before)) << name << " " << before.toStdString();
        if (c.sameBytes) {
            QStringList expected = pageFiles(*whole);
            // Read by the library only after the change, the damaged member has nothing to vouch for
            // the bytes unzip wrote for it.
            if (!atUnzip)
                expected.removeOne(QStringLiteral("ch9/4.png"));
            book->AlphebatizePages();
            EXPECT_EQ(pageFiles(*book), expected) << name;
        }
        WorkFolder::removeFolder(WorkFolder::pathFor(row));
    }
}

TEST_F(EarlyPages, AZip64BookRewrittenDuringItsCopyGivesNoPageOfAnotherFile)
{
    // The library refuses a ZIP64 book at the opening, so the Linux section copies it whole into the
    // work folder, once, for the library's whole-book try and then for unzip. Another book of the
    // same size is written over it in place (as a sync tool or a download does) between two chunks
    // of the copy, or after it: no page may come from the other book, nor from a copy of parts of
    // both. A book rewritten during its copy is refused with a warning, the copy counting for
    // nothing; one rewritten after it gives the pages of the copy, the book as it was opened.
    struct Case
    {
        std::string name;
        UnpackGate::Hook hold; // where the load is held
        int arrival;           // the load is held there so many times, the last time for the change
        bool rewritten;
        bool refused;
    };
    constexpr int kChunksPerCopy = 2;
    const Case cases[] = {
        {"unchanged", &BookFileCopy::setBeforeEachChunk, 1, false, false},
        {"rewritten during the copy", &BookFileCopy::setBeforeEachChunk, 2, true, true},
        {"rewritten between the copy and unzip", &modComicHandler::setBeforeZipLibraryUnpack, 1, true, false},
    };
    const QByteArray opened = bytesOf(
        zipBook(QStringLiteral("Zip64.cbz"), 8, Stored::InPageOrder, kPageColour, Packing::Zip64AfterZeros));
    const QByteArray other = bytesOf(zipBook(QStringLiteral("Other.cbz"), 8, Stored::InPageOrder,
                                             QColor(30, 30, 200), Packing::Zip64AfterZeros));
    ASSERT_EQ(other.size(), opened.size());
    const QString file = m_source.filePath(QStringLiteral("Book.cbz"));
    writeBytes(file, opened);
    const auto whole = modComicHandler::LoadComicFile(
        modDB::ReturnTheComicFromRowIDWithoutPages(insertBook(QStringLiteral("Whole"), file)), false,
        Platform::Linux);
    ASSERT_EQ(whole->Pages.size(), 8u);
    whole->AlphebatizePages();
    const QString wholeFolder = WorkFolder::pathFor(whole->dbRowID);
    for (const Case& c : cases) {
        const std::string& name = c.name;
        writeBytes(file, opened);
        const int row = insertBook(QStringLiteral("Zip64"), file);
        UnpackGate gate(c.hold);
        gate.allow(c.arrival - 1);
        // The load waits for its copies and unpacks in the window's event loop, where this acts.
        bool acted = false;
        QTimer change;
        QObject::connect(&change, &QTimer::timeout, [&] {
            if (gate.arrivals() < c.arrival)
                return;
            change.stop();
            if (c.rewritten)
                writeBytes(file, other); // the same inode, other bytes
            acted = true;
            gate.open();
        });
        change.start(1);
        LogCapture log("quarvel.catalogue");
        const auto book =
            modComicHandler::LoadComicFileToRead(modDB::ReturnTheComicFromRowIDWithoutPages(row),
                                                 /*bookmark=*/0, Platform::Linux);
        change.stop();
        ASSERT_TRUE(acted) << name << ": the load never reached the change";

        for (const auto& page : book->Pages) {
            const QString relative = QDir(WorkFolder::pathFor(row)).relativeFilePath(page->TheFile);
            EXPECT_TRUE(bytesOf(page->TheFile) == bytesOf(wholeFolder + QLatin1Char('/') + relative))
                << name << " " << relative.toStdString();
        }
        if (c.refused) {
            EXPECT_TRUE(book->Pages.empty()) << name;
            EXPECT_FALSE(log.warnings.filter(file).isEmpty())
                << name << ": " << log.warnings.join('\n').toStdString();
        } else {
            if (!c.rewritten) {
                EXPECT_EQ(gate.arrivals(), kChunksPerCopy) << name << ": one copy, in its chunks";
            }
            book->AlphebatizePages();
            EXPECT_EQ(pageFiles(*book), pageFiles(*whole)) << name;
        }
        WorkFolder::removeFolder(WorkFolder::pathFor(row));
    }
}

// A reader closes while the decode ahead of its next page waits on a worker for the unpack: the
// close stops the unpack before that page and takes the book's folder away, and the decode finds no
// file. No one will be shown that page any more, so the log says nothing of it.
TEST_F(EarlyPages, AReaderClosedWhileItsNextPageIsAwaitedLogsNothingOfIt)
{
    // Stored in reverse, so that page 2 comes last: the unpack, held before its first member, stops
    // long before it.
    const int row =
        insertBook(QStringLiteral("Closed"), zipBook(QStringLiteral("Closed.cbz"), 6, Stored::Reversed));
    UnpackGate gate;
    QPointer<frmReader> reader = open(modDB::ReturnTheComicFromRowID(row));
    const LogCapture log("quarvel.reader");
    // Shows page 1 and starts decoding page 2 ahead, which waits for the unpack held at the gate.
    reader->Timer1_Action();
    ASSERT_EQ(shownPage(*reader), 0);
    reader->close();
    gate.open();
    WorkFolder::waitForWorkers(); // the unpack has stopped and the folder is gone
    PageCache::waitForWorkers();  // and the decode ahead has ended
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(row)));
    EXPECT_TRUE(log.warnings.isEmpty()) << log.warnings.join('\n').toStdString();
}

} // namespace
