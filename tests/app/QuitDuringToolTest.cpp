#include "../catalogue/CatalogueTestSupport.h"
#include "LogCapture.h"
#include "QuitChild.h"

#include "catalogue/BookFileCopy.h"
#include "catalogue/Covers.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/WorkStops.h"
#include "catalogue/modDB.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailView.h"
#include "library/frmMain.h"
#include "library/toolMain.h"
#include "reader/frmReader.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {
// Where the user clicks in the library window, in its own coordinates: the book's cover, which it
// shows in the grid, and Read Book.
struct Clicks
{
    QPoint book;
    QPoint readBook;
};
Clicks showTheBook(frmMain* library, int row)
{
    // The grid shows a book with a cover.
    QImage cover(60, 90, QImage::Format_RGB32);
    cover.fill(Qt::darkBlue);
    EXPECT_TRUE(modDB::WriteCoverFile(row, cover, "JPEG"));
    TolThumbnailView* grid = library->theThumbnailView;
    library->LoadAllComicsToThumbView();
    int index = 0;
    while (index < grid->PictureCount() && grid->ThumbnailPictureAtIndex(index)->dbRowID != row)
        ++index;
    EXPECT_LT(index, grid->PictureCount()) << "the book is not in the grid";
    QWidget* readBook = library->toolMain1->widgetForAction(library->toolMain1->toolViewComic);
    return {grid->canvas()->mapTo(library, grid->thumbPos(index) + QPoint(20, 20)),
            readBook->mapTo(library, readBook->rect().center())};
}

// Starts as the program does, opens the book from the library window, and quits as the user would
// once the work that opens the book is under way, as `underWay` tells. With a command that
// begins with "click", the user opens the book with a click on its cover and one on Read Book, as
// the window system brings them (the toolkit takes in the input a wait gives back right after the
// input that began the wait), and clicks Read Book again just before the quit. No reader opens once
// the program quits. What the catalogue logged meanwhile.
QStringList openTheBookAndQuitOnceUnderWay(const std::function<bool()>& underWay)
{
    const LogCapture log("quarvel.catalogue");
    runTheProgram([&underWay](frmMain* library) {
        library->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(library));
        const int row = addTheChildsBook();
        const bool byClicks = qEnvironmentVariable(kChildCommand).startsWith(QLatin1String("click"));
        const std::optional<Clicks> at = byClicks ? std::optional(showTheBook(library, row)) : std::nullopt;
        quitOnceUnderWay(library, underWay, [library, at] {
            if (at)
                WindowSystemInput::mouseClick(library->windowHandle(), at->readBook);
        });
        if (!at) {
            library->ReadComicFromRowID(row);
            return;
        }
        WindowSystemInput::mouseClick(library->windowHandle(), at->book);
        WindowSystemInput::mouseClick(library->windowHandle(), at->readBook);
    });
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmReader*>(window)) << "a reader opened once the program quit";
    return log.messages;
}

// The log says once that the load was stopped, and no loader after it failed to list or start.
void expectTheLoadToldOnceItStopped(const QStringList& log)
{
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^Loading .* was stopped as the program quits$")))
                  .size(),
              1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("cannot list")).isEmpty()) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("was not started")).isEmpty()) << log.join('\n').toStdString();
}
} // namespace

// Runs only as the child of QuitWhileAToolOpensABook: quits once the outside tool that opens the
// book runs.
TEST(QuitChild, QuitsWhileAToolOpensABook)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileAToolOpensABook.EndsAtOnceWithStatusZeroAndTheToolStopped";
    const QStringList log =
        openTheBookAndQuitOnceUnderWay([] { return ToolRuns(qEnvironmentVariable(kToolRuns)).any(); });
    // The quit stopped the tool, rather than its time limit, and no loader ran after it.
    const QString stopped =
        qEnvironmentVariable(kHeldTool) + QStringLiteral(" was stopped as the program quits");
    EXPECT_EQ(log.filter(stopped).size(), 1) << log.join('\n').toStdString();
    expectTheLoadToldOnceItStopped(log);
}

namespace {
// The parent of the child runs, with the test books at hand.
class QuitWhileAToolOpensABook : public CatalogueTest
{
};
} // namespace

TEST_F(QuitWhileAToolOpensABook, EndsAtOnceWithStatusZeroAndTheToolStopped)
{
    // The tool that opens the book holds it for half a minute: the quit is acted on at once, stops
    // the tool and ends the program. Clicks made before it, which would open the book again, are
    // dropped with the quit.
    const auto rarBook = [](const QDir& home) {
        const QString book = home.filePath(QStringLiteral("Book.cbr"));
        EXPECT_TRUE(QFile::copy(fixture(QStringLiteral("rar4.cbr")), book));
        return book;
    };
    struct Case
    {
        const char* label;
        const char* tool;
        QuitRun::BookMaker book;
        const char* way;
    };
    const Case cases[] = {
        {"pdfinfo counting a PDF book's pages, Ctrl+Q", "pdfinfo", numberedPdfBook(2), "quit"},
        {"pdfinfo counting a PDF book's pages, the library window's close", "pdfinfo", numberedPdfBook(2),
         "close"},
        {"unrar unpacking a RAR book, Ctrl+Q", "unrar", rarBook, "quit"},
        {"unrar unpacking a RAR book, the library window's close", "unrar", rarBook, "close"},
        {"unrar unpacking a RAR book opened by clicks, Read Book again, Ctrl+Q", "unrar", rarBook,
         "click, quit"},
        {"unrar unpacking a RAR book opened by clicks, Read Book again, the library window's close", "unrar",
         rarBook, "click, close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QuitRun(QStringLiteral("QuitChild.QuitsWhileAToolOpensABook"), {QString::fromLatin1(c.tool)}, c.book,
                QString::fromLatin1(c.way))
            .expectEndedWithNoToolLeft();
    }
}

namespace {
// The file to which the child's copy of its book adds a line before each chunk it sends.
QString chunksFile()
{
    return qEnvironmentVariable(kToolRuns) + QStringLiteral(".chunks");
}
} // namespace

// Runs only as the child of QuitWhileABookIsCopied: quits once the copy of the book into its work
// folder is under way. The copy holds its first chunk until the quit has begun, however long the
// quit takes to come: a quit that never came would hold the child, which QuitRun fails as hung.
TEST(QuitChild, QuitsWhileABookIsCopied)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileABookIsCopied.TheCopyStopsAndNoLoaderRunsAfterIt";
    BookFileCopy::setBeforeEachChunk([] {
        QFile chunks(chunksFile());
        const bool first = !chunks.exists();
        EXPECT_TRUE(chunks.open(QIODevice::Append));
        chunks.write("chunk\n");
        chunks.close();
        while (first && !WorkStops::stopping())
            QThread::msleep(10);
    });
    expectTheLoadToldOnceItStopped(
        openTheBookAndQuitOnceUnderWay([] { return QFileInfo::exists(chunksFile()); }));
    BookFileCopy::setBeforeEachChunk({});
}

TEST(QuitWhileABookIsCopied, TheCopyStopsAndNoLoaderRunsAfterIt)
{
    // A book of many chunks that no loader takes: the quit during its copy stops the copy, and no
    // loader after it runs, unrar among them.
    constexpr qint64 kChunks = 8;
    const auto noArchive = [](const QDir& home) {
        QFile book(home.filePath(QStringLiteral("Book.cbz")));
        EXPECT_TRUE(book.open(QIODevice::WriteOnly));
        EXPECT_TRUE(book.resize(kChunks * BookFileCopy::kChunkBytes));
        return book.fileName();
    };
    const QuitRun run(QStringLiteral("QuitChild.QuitsWhileABookIsCopied"), {QStringLiteral("unrar")},
                      noArchive);
    run.expectEnded();
    QFile chunks(run.toolRuns().path() + QStringLiteral(".chunks"));
    ASSERT_TRUE(chunks.open(QIODevice::ReadOnly)) << "the book was never copied";
    EXPECT_LT(chunks.readAll().count('\n'), kChunks) << "the quit waited for the copy";
    EXPECT_FALSE(run.toolRuns().any()) << "a loader ran after the quit";
}
