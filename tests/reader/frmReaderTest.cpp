/*
 * Tests frmReader end to end: opening a book, its menus and toolbar, the resume question in the
 * start step, page turns, rotation, pages that cannot be read, refits on resize, decoding ahead
 * through PageCache, sharing of a book's work folder, and loads whose work folder or copy cannot
 * be made. Books come from the fixture's makeBook or insertBook, and the start step and cache
 * timer run by calling Timer1_Action and timePageCache_Action directly. The fixture's questions
 * and prompts collect the resume questions and error boxes shown, and answer sets the reply given.
 * pngClaiming builds a small PNG whose header claims a huge picture, to reach the decoder's
 * allocation limit.
 */
#include "ComicReaderTest.h"
#include "FileBytes.h"
#include "FileSizeLimitGuard.h"
#include "LogCapture.h"

#include "catalogue/DataFolder.h"
#include "controls/TolDBCanvas.h"
#include "reader/PageCache.h"
#include "reader/TolPicView.h"
#include "reader/frmGoToPage.h"
#include "reader/frmReader.h"
#include "reader/menuReader.h"
#include "reader/toolReader.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <functional>
#include <optional>

#include <zlib.h>

namespace {

using frmReaderTest = ComicReaderTest;

// Builds one PNG chunk, as the PNG format lays chunks out: the payload's length as four big-endian
// bytes, then the type and payload, then a big-endian CRC-32 of type and payload.
void appendChunk(QByteArray& png, const char* kind, const QByteArray& payload)
{
    const QByteArray typed = QByteArray(kind) + payload;
    const quint32 length = qToBigEndian<quint32>(payload.size());
    const quint32 crc =
        qToBigEndian<quint32>(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), typed.size()));
    png.append(reinterpret_cast<const char*>(&length), 4);
    png.append(typed);
    png.append(reinterpret_cast<const char*>(&crc), 4);
}

// A sound PNG file whose header claims a picture of the given size, with a first row of data.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    const quint32 size[2] = {qToBigEndian(width), qToBigEndian(height)};
    QByteArray header(reinterpret_cast<const char*>(size), 8);
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    // The fixed eight-byte signature that every PNG file starts with.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    // The data holds a single row of one filter byte and three zero bytes per pixel, so the file
    // stays small whatever height it claims. qCompress puts a four-byte length before its zlib
    // stream, which mid(4) drops.
    appendChunk(png, "IDAT", qCompress(QByteArray(1 + 3 * width, 0)).mid(4)); // zlib stream, no Qt prefix
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace

TEST_F(frmReaderTest, OpensEmptyAtFitToPageWithTheBookInItsTitle)
{
    auto book = makeBook(QStringLiteral("Saga"), numberedPages(3));
    QPointer<frmReader> reader = new frmReader;
    EXPECT_TRUE(reader->Timer1->isActive()) << "the start timer runs from creation";
    reader->myComic = book;
    reader->initme();
    // initme alone sets the title, counting pages from 1 even though none is shown yet.
    EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Saga (1 / 3)"));
    EXPECT_TRUE(reader->picviewPage->Picture().isNull()) << "no page before the start timer";
    EXPECT_TRUE(reader->picviewPage->ScaleToFit);
    EXPECT_EQ(reader->picviewPage->Zoom(), 100);
    // 814 x 522 is the view size that the zooms in the reader tests are worked from.
    EXPECT_EQ(reader->picviewPage->size(), QSize(814, 522));
    EXPECT_TRUE(reader->Timer1->isSingleShot());
    EXPECT_EQ(reader->Timer1->interval(), 500);
    EXPECT_EQ(reader->timePageCache->interval(), 500);
    reader->close();
}

TEST_F(frmReaderTest, MenuBarAndToolbarHoldEveryItem)
{
    QPointer<frmReader> reader = open(makeBook(QStringLiteral("Menus"), numberedPages(1)));
    QStringList menus;
    QStringList items;
    for (QAction* title : reader->menu->actions()) {
        // Each title is listed as name and text, and each item as name, text, a separator mark and
        // its shortcut in portable text, so one comparison checks order, wording and keys.
        menus << title->objectName() + QLatin1Char('=') + title->text();
        for (QAction* item : title->menu()->actions())
            items << item->objectName() + QLatin1Char('|') + item->text() +
                         (item->isSeparator() ? QStringLiteral("(separator)") : QString()) +
                         QLatin1Char('|') + item->shortcut().toString(QKeySequence::PortableText);
    }
    EXPECT_EQ(menus, QStringList({"FilesMenu=File", "PageMenu=Page", "ZoomMenu=Zoom", "ViewMenu=View"}));
    EXPECT_EQ(items, QStringList({
                         "FilePrint|Print Book|Ctrl+P",
                         "FilePrintPage|Print Page|Ctrl+Shift+P",
                         "PageNextPage|Next Page|",
                         "PagePreviousPage|Previous Page|",
                         "UntitledSeparator0|(separator)|",
                         "PageGoToPage|Go To Page...|Ctrl+G",
                         "UntitledSeparator|(separator)|",
                         "PageBookmark|Bookmark Page|Ctrl+B",
                         "UntitledSeparator3|(separator)|",
                         "PageSavePageasImage|Save Page as Image...|Ctrl+S",
                         "PageSetPageAsDesktopBackground|Set Page As Desktop Background|Ctrl+D",
                         "ZoomScaleToFit|Scale To Fit|",
                         "ZoomScaleToWidth|Scale To Width|",
                         "ZoomScaleToHeight|Scale To Height|",
                         "UntitledSeparator2|(separator)|",
                         "ZoomActualSize|Actual Size|Ctrl+=",
                         "ZoomZoomIn|Zoom In|Ctrl++",
                         "ZoomZoomOut|Zoom Out|Ctrl+-",
                         "UntitledSeparator1|(separator)|",
                         "ZoomRotateClockwise|Rotate Clockwise|Ctrl+R",
                         "UntitledSeparator4|(separator)|",
                         "ZoomFullScreen|Full Screen|Ctrl+F",
                         "ViewShowHideToolbar|Show/Hide Toolbar|Ctrl+T",
                     }));

    QStringList buttons;
    for (QAction* button : reader->toolReader1->actions()) {
        buttons << button->objectName() + QLatin1Char('|') + button->text();
        // A button has an icon exactly when it is not a separator.
        EXPECT_EQ(button->icon().isNull(), button->isSeparator()) << button->objectName().toStdString();
    }
    EXPECT_EQ(buttons,
              QStringList({"toolPreviousPage|Previous Page", "toolNextPage|Next Page", "ToolItem7|Untitled",
                           "toolBookmark|Bookmark", "ToolItem6|Untitled", "toolZoomOut|Zoom Out",
                           "toolZoomIn|Zoom In", "toolActualSize|Actual Size", "ToolItem14|Untitled",
                           "toolScaleToFit|Scale To Fit", "toolScaleToWidth|Scale To Width",
                           "toolScaleToHeight|Scale To Height", "toolFullScreen|Full Screen"}));
    reader->close();
}

TEST_F(frmReaderTest, ShortcutsWorkWhileTheMenuBarIsHidden)
{
    QPointer<frmReader> reader = open(makeBook(QStringLiteral("Keys"), numberedPages(1)));
    reader->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(reader));
    // With the menu bar hidden, Ctrl+G sent to the window must still trigger Go To Page once.
    reader->menuBar()->hide();
    QSignalSpy goTo(reader->menu->item(QStringLiteral("PageGoToPage")), &QAction::triggered);
    QTest::keyClick(reader, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(goTo.count(), 1);
    reader->close();
}

TEST_F(frmReaderTest, ResumePromptOffersABookmarkAboveTheSecondPage)
{
    struct Case
    {
        int bookmark;
        bool answer;
        bool asked;
        int page; // shown afterwards; -1 for none
    };
    // A bookmark outside the book (its file replaced by a shorter one) is not offered.
    const Case cases[] = {
        {0, true, false, 0}, {1, true, false, 0}, {2, true, true, 2},   {2, false, true, 0},
        {4, true, true, 4},  {5, true, false, 0}, {20, true, false, 0}, {-3, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bookmark " << c.bookmark << (c.answer ? " turn" : " start"));
        questions.clear();
        // The reply the fixture gives to the question: true picks Turn to Bookmark.
        answer = c.answer;
        auto book = makeBook(QStringLiteral("Resume"), numberedPages(5));
        storeBookmark(book, c.bookmark);
        QPointer<frmReader> reader = open(book);
        reader->Timer1_Action();
        ASSERT_EQ(questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(questions[0].message, QStringLiteral("Start reading where you left off?"));
            EXPECT_EQ(questions[0].explanation,
                      QStringLiteral("You have a bookmark at page %1.  Do you want to "
                                     "resume reading from that page?")
                          .arg(c.bookmark + 1));
            EXPECT_EQ(questions[0].actionCaption, QStringLiteral("Turn to Bookmark"));
            EXPECT_EQ(questions[0].cancelCaption, QStringLiteral("Start at the beginning"));
        }
        EXPECT_EQ(shownPage(*reader), c.page);
        EXPECT_EQ(reader->OnPage, c.page);
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Resume (%1 / 5)").arg(c.page + 1));
        EXPECT_EQ(bookmarkOf(book), c.page) << "auto-bookmark stores the page shown";
        reader->close();
    }
}

TEST_F(frmReaderTest, APageChosenBeforeTheStartStepStaysOnlyWhenNoBookmarkIsOffered)
{
    // The question, when it comes, is answered "Turn to Bookmark".
    const auto nextPageThreeTimes = [](frmReader& reader) {
        for (int i = 0; i < 3; ++i)
            reader.toolReader1->toolNextPage->trigger();
    };
    const auto goToPage2 = [](frmReader& reader) {
        reader.menu->item(QStringLiteral("PageGoToPage"))->trigger();
        frmGoToPage* dialog = reader.findChild<frmGoToPage*>();
        dialog->slidePage->setValue(1);
        QTest::keyClick(dialog, Qt::Key_Return);
    };
    struct Case
    {
        const char* how;
        int bookmark;
        std::function<void(frmReader&)> move;
        int page; // on screen after the start step
    };
    // A bookmark above 1 is still offered after any move and, once accepted, wins over it. With
    // none offered the moved-to page stays: three Next Page turns from 0 leave 3, and Go To Page
    // with the slider at index 1 leaves 1.
    const Case cases[] = {
        {"no move: the bookmark is offered", 4, [](frmReader&) {}, 4},
        {"a resize shows the first page, and the bookmark is still offered", 4,
         [](frmReader& reader) { reader.GoToPage(reader.OnPage); }, 4},
        {"Next Page three times, and the bookmark is still offered", 4, nextPageThreeTimes, 4},
        {"Go To Page 2, and the bookmark is still offered", 4, goToPage2, 4},
        {"Next Page three times, no bookmark", 0, nextPageThreeTimes, 3},
        {"Go To Page 2, a bookmark at page 2, which is not offered", 1, goToPage2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        questions.clear();
        answer = true;
        auto book = makeBook(QStringLiteral("Early"), numberedPages(6));
        storeBookmark(book, c.bookmark);
        QPointer<frmReader> reader = open(book);
        c.move(*reader);
        reader->Timer1_Action();
        // The question comes exactly when the bookmark is above 1, whatever move came first.
        EXPECT_EQ(questions.size(), c.bookmark > 1 ? 1u : 0u);
        EXPECT_EQ(shownPage(*reader), c.page);
        EXPECT_EQ(reader->OnPage, c.page);
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Early (%1 / 6)").arg(c.page + 1));
        reader->close();
    }
}

TEST_F(frmReaderTest, TurnsPagesWithinTheBookOnly)
{
    auto book = makeBook(QStringLiteral("Turns"), numberedPages(3));
    QPointer<frmReader> reader = open(book);
    reader->Timer1_Action();
    QAction* next = reader->menu->item(QStringLiteral("PageNextPage"));
    QAction* previous = reader->menu->item(QStringLiteral("PagePreviousPage"));

    // Previous Page on the first page stays at 0.
    previous->trigger();
    EXPECT_EQ(reader->OnPage, 0);
    next->trigger();
    reader->toolReader1->toolNextPage->trigger();
    EXPECT_EQ(reader->OnPage, 2);
    EXPECT_EQ(shownPage(*reader), 2);
    EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Turns (3 / 3)"));
    next->trigger();
    // The view's turn signal and GoToPage(-1) are tried at the ends as well, and change nothing.
    emit reader->picviewPage->ScrollPageDown();
    reader->GoToPage(-1);
    EXPECT_EQ(reader->OnPage, 2) << "past either end nothing changes";
    EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Turns (3 / 3)"));
    emit reader->picviewPage->ScrollPageUp();
    reader->toolReader1->toolPreviousPage->trigger();
    EXPECT_EQ(reader->OnPage, 0);

    modPrefs::prefAutoBookmark = false;
    next->trigger();
    // Auto-bookmark stored page 0 on the last turn back; with it off, the turn to page 1 leaves
    // that.
    EXPECT_EQ(bookmarkOf(book), 0) << "without auto-bookmark the stored one stays";
    reader->close();
}

TEST_F(frmReaderTest, RotationTurnsTheShownCopyClockwiseAndLeavesThePageUpright)
{
    // Four quadrants: red, green over blue, yellow.
    QImage page(40, 20, QImage::Format_RGB32);
    QPainter g(&page);
    g.fillRect(0, 0, 20, 10, Qt::red);
    g.fillRect(20, 0, 20, 10, Qt::green);
    g.fillRect(0, 10, 20, 10, Qt::blue);
    g.fillRect(20, 10, 20, 10, Qt::yellow);
    g.end();
    auto book = makeBook(QStringLiteral("Turned"), {page});
    QPointer<frmReader> reader = open(book);

    struct Case
    {
        int rotation;
        QSize size;
        QColor topLeft, topRight, bottomLeft, bottomRight;
    };
    // A clockwise quarter turn brings the bottom-left quadrant to the top-left, so the 90 row has
    // blue there and red at the top-right. Each turn of 90 or 270 swaps width and height.
    const Case cases[] = {
        {0, {40, 20}, Qt::red, Qt::green, Qt::blue, Qt::yellow},
        {90, {20, 40}, Qt::blue, Qt::red, Qt::yellow, Qt::green},
        {180, {40, 20}, Qt::yellow, Qt::blue, Qt::green, Qt::red},
        {270, {20, 40}, Qt::green, Qt::yellow, Qt::red, Qt::blue},
    };
    for (const Case& c : cases) {
        // Rotation is set directly, and GoToPage shows the same page again, turned by it.
        reader->Rotation = c.rotation;
        reader->GoToPage(0);
        const QImage shown = reader->picviewPage->Picture();
        ASSERT_EQ(shown.size(), c.size) << c.rotation;
        const int w = shown.width() - 1;
        const int h = shown.height() - 1;
        EXPECT_EQ(QColor(shown.pixel(0, 0)), c.topLeft) << c.rotation;
        EXPECT_EQ(QColor(shown.pixel(w, 0)), c.topRight) << c.rotation;
        EXPECT_EQ(QColor(shown.pixel(0, h)), c.bottomLeft) << c.rotation;
        EXPECT_EQ(QColor(shown.pixel(w, h)), c.bottomRight) << c.rotation;
        EXPECT_EQ(book->Pages[0]->TheImage().size(), QSize(40, 20)) << "the cached page stays unturned";
    }
    reader->close();
}

TEST_F(frmReaderTest, APageThatCannotBeReadIsStoodOnEmptyAndTurnedPast)
{
    // Page 2 of five cannot be read. A turn to it stands on it with nothing shown, as on any page
    // but for the picture; shown again by a refit it is not read again, and the next turn goes
    // past it.
    struct Case
    {
        const char* label;
        QByteArray bytes; // the page file's; none: it is gone
    };
    const Case cases[] = {
        {"a missing file", QByteArray()},
        {"junk", QByteArray("not a picture")},
        {"a picture too large to decode", pngClaiming(60000, 60000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto book = makeBook(QStringLiteral("Broken"), numberedPages(5));
        // The file of page index 1 is removed and, where the case has bytes, written anew with
        // them.
        const QString broken = book->Pages[1]->TheFile;
        QFile::remove(broken);
        if (!c.bytes.isEmpty())
            writeBytes(broken, c.bytes);
        // Captures warnings in the reader's log category, so the reads of the broken file can be
        // counted.
        LogCapture log("quarvel.reader");
        QPointer<frmReader> reader = open(book);
        reader->Timer1_Action();
        ASSERT_EQ(shownPage(*reader), 0);
        QAction* next = reader->menu->item(QStringLiteral("PageNextPage"));
        QAction* rotate = reader->menu->item(QStringLiteral("ZoomRotateClockwise"));

        next->trigger();
        EXPECT_EQ(reader->OnPage, 1);
        EXPECT_TRUE(reader->picviewPage->Picture().isNull());
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Broken (2 / 5)"));
        // Auto-bookmark stays on here, so standing on the unreadable page still stores it.
        EXPECT_EQ(bookmarkOf(book), 1);
        // A full turn of the view and a resize show the page again.
        for (int quarter = 0; quarter < 4; ++quarter)
            rotate->trigger();
        // Resetting the bookmark lets the refit after the resize be seen, since the refit stores
        // page 1 again.
        storeBookmark(book, 0);
        reader->resize(reader->width() + 50, reader->height());
        // Only a hang reaches this bound.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bookmarkOf(book) == 1; }, 60000))
            << "the resize's refit never came: hung";
        EXPECT_EQ(reader->OnPage, 1);
        EXPECT_TRUE(reader->picviewPage->Picture().isNull());
        // Four turns and a refit show the page again without reading its file: still one warning
        // names it.
        EXPECT_EQ(log.warnings.filter(broken).size(), 1) << log.warnings.join('\n').toStdString();

        next->trigger();
        EXPECT_EQ(reader->OnPage, 2);
        EXPECT_EQ(shownPage(*reader), 2);
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Broken (3 / 5)"));
        reader->menu->item(QStringLiteral("PagePreviousPage"))->trigger();
        EXPECT_EQ(reader->OnPage, 1);
        EXPECT_EQ(log.warnings.filter(broken).size(), 2) << "turned back to, the page is read again";
        reader->close();
    }

    // The huge one is refused by the allocation limit, before any decoding.
    QTemporaryDir folder;
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    writeBytes(huge, pngClaiming(60000, 60000));
    // Static so the captureless lambda, which converts to the QtMessageHandler function pointer,
    // can reach it.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { messages << m; });
    // The claimed 60000 x 60000 picture is refused before decoding, and Qt's message names the
    // allocation limit.
    EXPECT_TRUE(PageCache::decodePage(huge).isNull());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages.join(QLatin1Char('\n')).contains(QStringLiteral("allocation limit")))
        << messages.join(' ').toStdString();

    // A book without pages: page 1 of 0, and nothing is ever shown.
    QPointer<frmReader> empty = open(makeBook(QStringLiteral("Empty"), {}));
    // A book with no pages still shows its page as 1, against 0 pages.
    EXPECT_EQ(empty->windowTitle(), QStringLiteral("Quarvel - Empty (1 / 0)"));
    empty->Timer1_Action();
    empty->timePageCache_Action();
    emit empty->picviewPage->ScrollPageDown();
    EXPECT_TRUE(empty->picviewPage->Picture().isNull());
    empty->close();
}

TEST_F(frmReaderTest, ResizingFitsTheSamePageAgain)
{
    auto book = makeBook(QStringLiteral("Tall"), {solid({1000, 1500}), solid({1000, 1500})});
    QPointer<frmReader> reader = open(book);
    reader->picviewPage->SetScrollsVisible();
    reader->Timer1_Action();
    reader->GoToPage(1);
    // Page 1 of 1000 x 1500 fitted into 814 x 522: trunc(522 / 1500 x 100) = 34.
    ASSERT_EQ(reader->picviewPage->Zoom(), 34);
    // Cleared so that the bookmark stored after the resize proves the page was shown again.
    modDB::AddUpdateBookmark(book->dbRowID, 0);
    reader->resize(reader->width(), reader->height() + 300);
    // The refit's zoom is trunc(822 / 1500 x 100). Only a hang reaches this bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader->picviewPage->Zoom() == 54; }, 60000))
        << "the resize's refit never came: hung; the zoom is " << reader->picviewPage->Zoom();
    EXPECT_EQ(reader->OnPage, 1);
    EXPECT_EQ(bookmarkOf(book), 1) << "showing the page again stores it again";
    reader->close();
}

TEST_F(frmReaderTest, NextPageIsDecodedAheadAndShownAsTheViewWouldScaleIt)
{
    auto book =
        makeBook(QStringLiteral("Ahead"), {solid({900, 1400}, Qt::red), solid({900, 1400}, Qt::green)});
    QPointer<frmReader> reader = open(book);
    reader->picviewPage->SetScrollsVisible();
    reader->Timer1_Action();
    // Blocks until the read-ahead decode finishes, so isLoaded reflects it.
    reader->pages()->waitForDecodes();
    EXPECT_TRUE(reader->pages()->isLoaded(1)) << "the page after the one shown is read ahead";

    reader->GoToPage(1);
    // The copy shown on turning must equal the one scaledCopy makes from the page at the same
    // size, so a page decoded ahead is scaled as the view would scale it.
    const QImage made =
        TolPicView::scaledCopy(reader->picviewPage->Picture(), reader->picviewPage->myZoomedPic.size());
    EXPECT_EQ(reader->picviewPage->myZoomedPic, made);
    EXPECT_EQ(QColor(reader->picviewPage->myZoomedPic.pixel(5, 5)), QColor(Qt::green));
    reader->close();
}

TEST_F(frmReaderTest, DecodedPagesStayWithinTheirBudgetKeepingThePageShown)
{
    auto book = makeBook(QStringLiteral("Long"), numberedPages(12));
    // pageBytes assumes pages of 105 x 150 in 32-bit RGB: 63000 bytes each.
    const qint64 pageBytes = QImage(QSize(105, 150), QImage::Format_RGB32).sizeInBytes();
    // A cache over the book's pages with a budget of three such pages.
    PageCache cache(*book, 3 * pageBytes);
    for (int n = 0; n < 12; ++n) {
        // Each page in turn is shown, made current, and the next one decoded ahead before the
        // limits are checked.
        ASSERT_FALSE(cache.shownPage(n, 0).picture.isNull()) << n;
        cache.setCurrent(n);
        cache.decodeAhead(n + 1, 0, TolPicView::Mode{});
        cache.waitForDecodes();
        EXPECT_LE(cache.bytesHeld(), 4 * pageBytes) << n; // the budget, overrun by the page read ahead
        EXPECT_TRUE(cache.isLoaded(n)) << "the page shown always stays";
    }
    // Page 0, shown first, has been evicted by the end.
    EXPECT_FALSE(cache.isLoaded(0));
    // An evicted page is unread again: its record reads the file anew, so without it there is none.
    QFile::remove(book->Pages[0]->TheFile);
    EXPECT_TRUE(book->Pages[0]->TheImage().isNull());
    EXPECT_FALSE(book->Pages[11]->TheImage().isNull());
}

TEST_F(frmReaderTest, TwoReadersShareThePageFolderUntilTheLastCloses)
{
    // A real book: pages drawn here, zipped with the zip tool, opened through the catalogue.
    QTemporaryDir source;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(solid({60, 80}).save(source.filePath(QStringLiteral("%1.png").arg(i)), "PNG"));
    const QString archive = source.filePath(QStringLiteral("Shared.cbz"));
    // zip's -q runs quietly and -j stores the files without their folder paths; exit code 0 means
    // the archive was made.
    ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), archive,
                                                        source.filePath(QStringLiteral("0.png")),
                                                        source.filePath(QStringLiteral("1.png")),
                                                        source.filePath(QStringLiteral("2.png"))}),
              0);
    // Puts the archive in the catalogue and gives its row.
    const int row = insertBook(QStringLiteral("Shared"), archive);

    QPointer<frmReader> first = open(modDB::ReturnTheComicFromRowID(row));
    QPointer<frmReader> second = open(modDB::ReturnTheComicFromRowID(row));
    ASSERT_EQ(second->myComic->Pages.size(), 3u);
    // The folder that the row's pages are unpacked into, shared by both readers.
    const QString folder = WorkFolder::pathFor(row);
    first->Timer1_Action();
    second->Timer1_Action();

    first->close();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the other reader still reads from it";
    second->GoToPage(2);
    EXPECT_EQ(second->OnPage, 2);
    second->close();
    // Waits for the work folder's workers before checking that the last close removed the folder.
    WorkFolder::waitForWorkers();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A book whose work folder cannot be made (a data folder that cannot be written), or whose copy
// into it cannot (a full disk), leaves its loaders nothing to unpack. The reader's load says why in
// a box, in the words of a book too large for its disk, and the reader that opens on no page then
// stores no bookmark over the book's. A book whose own file is gone or cannot be opened leaves them
// nothing either, but the fault is the book's, not the program's folder: it opens as a damaged
// book does, with no box, and its reason is logged once. Each gives its reason to the log.
TEST_F(frmReaderTest, ABookWhoseWorkFolderOrCopyCannotBeMadeSaysWhyAndKeepsItsBookmark)
{
    enum class Kind
    {
        FullDisk,
        FileAtTemp,
        BookGone,
        BookUnopened // a file stands where the book's folder must be
    };
    struct Cause
    {
        const char* name;
        Kind kind;
        int error;    // the system's reason, which the log gives
        QString said; // what the box says of it; empty where no box comes
    };
    // Each cause pairs the errno the log must name with the box's words. FullDisk has the copy
    // fail with EFBIG while a FileSizeLimitGuard is held.
    const Cause causes[] = {
        {"a full disk", Kind::FullDisk, EFBIG,
         QStringLiteral("its copy into its work folder failed: ") + qt_error_string(EFBIG)},
        {"a file at Temp", Kind::FileAtTemp, ENOTDIR,
         QStringLiteral("its work folder could not be made: ") + qt_error_string(ENOTDIR)},
        {"a book file gone", Kind::BookGone, ENOENT, {}},
        {"a book file that cannot be opened", Kind::BookUnopened, ENOTDIR, {}},
    };
    // A bookmark the start step would offer to resume at, had the book its pages (the shortest book
    // here has three): a question for a book left empty would come up over it.
    constexpr int kOfferedBookmark = 2;
    const QString temp = modDB::tempFolderPath();
    QTemporaryDir elsewhere;
    const QString notAFolder = elsewhere.filePath(QStringLiteral("not-a-folder"));
    writeBytes(notAFolder, "a file");
    for (const Cause& cause : causes) {
        if (cause.kind == Kind::FileAtTemp) {
            // The Temp folder is removed and a file put in its place, so making any work folder in
            // it fails with ENOTDIR.
            ASSERT_TRUE(WorkFolder::removeFolder(temp));
            writeBytes(temp, "in the way");
        }
        for (const char* name : {"chapters.cbz", "rar4.cbr", "book12.pdf"}) {
            const std::string what = std::string(name) + " on " + cause.name;
            // BookGone points at a name never written in the temporary folder, and BookUnopened at
            // a path under a plain file, whose opening gives ENOTDIR. The other causes use the
            // fixture's real books.
            const QString file = cause.kind == Kind::BookGone       ? elsewhere.filePath(QLatin1String(name))
                                 : cause.kind == Kind::BookUnopened ? notAFolder + QLatin1Char('/') + name
                                                                    : fixture(QLatin1String(name));
            const int row = insertBook(QLatin1String(name), file);
            modDB::AddUpdateBookmark(row, kOfferedBookmark);
            prompts.clear();
            std::shared_ptr<theComic> book;
            {
                LogCapture log("quarvel.catalogue");
                // The guard lives only inside this block, so it covers the load and is gone before
                // the reader opens.
                std::optional<FileSizeLimitGuard> fullDisk;
                if (cause.kind == Kind::FullDisk)
                    fullDisk.emplace();
                book = modDB::ReturnTheComicFromRowID(row);
                const QString warned = log.warnings.join(QLatin1Char('\n'));
                EXPECT_TRUE(warned.contains(qt_error_string(cause.error)))
                    << what << ": " << warned.toStdString();
                // A book file that did not open ends the load at once, as a refused one does: no
                // other loader tries it again and says so again.
                if (cause.said.isEmpty()) {
                    EXPECT_EQ(log.warnings.filter(file).filter(qt_error_string(cause.error)).size(), 1)
                        << what << ": " << warned.toStdString();
                }
            }
            ASSERT_TRUE(book) << what;
            const QString said =
                cause.said.isEmpty()
                    ? QString()
                    : QStringLiteral("Extraction of \"%1\" failed: %2").arg(QLatin1String(name), cause.said);
            // prompts holds each box the load showed; for the book's own faults it must be empty.
            EXPECT_EQ(prompts.join(QLatin1Char('|')).toStdString(), said.toStdString()) << what;
            const QPointer<frmReader> reader = open(book);
            EXPECT_EQ(reader->pageCount(), 0) << what;
            reader->Timer1_Action();
            // The start step and a page turn on a book with no pages must neither ask the question
            // nor overwrite the bookmark.
            reader->_PageNextPage_Action();
            reader->close();
            EXPECT_TRUE(questions.empty()) << what;
            EXPECT_EQ(modDB::GetBookMarkForComicRowID(row), kOfferedBookmark) << what;
        }
        WorkFolder::waitForWorkers();
        // Removes the file that the FileAtTemp cause put in place of the Temp folder.
        QFile::remove(temp);
    }
}
