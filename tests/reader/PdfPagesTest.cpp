#include "ComicReaderTest.h"
#include "FileDialogsGuard.h"
#include "GatedGhostScript.h"
#include "LogCapture.h"
#include "NumberedPdf.h"
#include "OneProcessor.h"
#include "PageCommand.h"
#include "PrintedPdf.h"
#include "PrinterDialogGuard.h"
#include "ToolRunnerGuard.h"
#include "UnpackGate.h"
#include "WaitingWindow.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/PdfPageRender.h"
#include "catalogue/ProcessToolRunner.h"
#include "reader/FileTypePicture.h"
#include "reader/PageCache.h"
#include "reader/PageJob.h"
#include "reader/frmPrinting.h"
#include "reader/menuReader.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace {

int& pageNotShownWarnings()
{
    static int count = 0;
    return count;
}

void countPageNotShown(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("Page not shown")))
        ++pageNotShownWarnings();
}

class PdfPagesAhead : public ComicReaderTest
{
protected:
    // A PDF book of three pages, each saying its number.
    QString threePages()
    {
        const QString pdf = m_source.filePath(QStringLiteral("Three.pdf"));
        writeNumberedPdf(pdf, 3);
        return pdf;
    }
    // A reader of a new row of the PDF book, its pages listed with the real pdfinfo.
    static frmReader* openThree(const QString& pdf)
    {
        return open(modDB::ReturnTheComicFromRowID(insertBook(QStringLiteral("Three"), pdf)));
    }
    // A turn waits for its page's render no longer than the reader's patience, and the page shows
    // once the render ends, then or later: the tests wait for that end, so that no check depends on
    // the machine's speed.
    //
    // Returns once every render under way has ended and its end has reached the readers; no render
    // may be held at a gate.
    static void settleRenders()
    {
        PdfPageRender::waitForRenders();
        // A render's end reaches its reader as a posted event.
        QCoreApplication::sendPostedEvents();
    }
    // Whether the reader's page shows once its render has ended, for a reader whose next page's
    // render a gate may hold. Only a hang reaches the bound.
    static bool pageShows(frmReader* reader)
    {
        return QTest::qWaitFor([reader] { return !reader->picviewPage->Picture().isNull(); }, 60000);
    }

    QTemporaryDir m_source;
};

// Whether the first page's render ends within the reader's patience or after it, the reader
// renders and decodes the next one ahead once the first is shown.
TEST_F(PdfPagesAhead, TheNextPageIsRenderedOnAWorkerWithoutAWarning)
{
    const QString pdf = threePages();
    QPointer<frmReader> reader = openThree(pdf);
    ASSERT_EQ(reader->pageCount(), 3);
    pageNotShownWarnings() = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countPageNotShown);
    reader->Timer1_Action();
    // Only a hang reaches this bound.
    const bool shown = QTest::qWaitFor([&reader] { return !reader->picviewPage->Picture().isNull(); }, 60000);
    reader->pages()->waitForDecodes();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(shown) << "the first page's render hung";
    EXPECT_EQ(pageNotShownWarnings(), 0);
    EXPECT_TRUE(reader->pages()->isLoaded(1)) << "page 2 rendered and decoded ahead";
    EXPECT_TRUE(QFileInfo::exists(reader->myComic->Pages[1]->TheFile));
    EXPECT_FALSE(QFileInfo::exists(reader->myComic->Pages[2]->TheFile)) << "one page ahead only";
    reader->GoToPage(1);
    EXPECT_EQ(reader->OnPage, 1);
    reader->close();
}

TEST_F(PdfPagesAhead, APageAskedForAgainDuringItsRenderWaitsForThatRender)
{
    // While the first page is rendered for one reader, the window's thread asks for it again: a
    // second reader of the book, or the same reader showing its page again as a refit does. Both
    // must wait for the one render under way; one that blocked the thread on it would never end.
    struct Case
    {
        const char* label;
        bool secondReader;
    };
    const Case cases[] = {{"a second reader", true}, {"the same reader's refit", false}};
    const QString pdf = threePages();
    for (const Case& c : cases) {
        const int row = insertBook(QStringLiteral("Three"), pdf);
        QPointer<frmReader> first = open(modDB::ReturnTheComicFromRowID(row));
        QPointer<frmReader> again = c.secondReader ? open(modDB::ReturnTheComicFromRowID(row)) : first.data();
        ASSERT_EQ(again->pageCount(), 3) << c.label;
        GatedGhostScript ghostScript;
        const ToolRunnerGuard runner(ghostScript);
        UnpackGate gate(&holdEachRender);
        QTimer asker;
        QObject::connect(&asker, &QTimer::timeout, [&] {
            asker.stop();
            // Fires inside the first request's wait, whose patience comes due after this timer. Once
            // the render is held at the gate, the page is asked for again; the gate opens only from
            // an event loop run inside that second request's wait.
            gate.waitForArrivals(1);
            gate.openSoon();
            again->GoToPage(again->OnPage);
        });
        asker.start(1);
        first->GoToPage(0);

        EXPECT_FALSE(asker.isActive()) << c.label << ": the page was asked for again during its render";
        for (frmReader* reader : {first.data(), again.data()}) {
            EXPECT_EQ(reader->OnPage, 0) << c.label;
            ASSERT_TRUE(pageShows(reader)) << c.label << ": the render hung";
            reader->pages()->waitForDecodes();
        }
        EXPECT_EQ(ghostScript.rendersOf(1), 1) << c.label << ": every asker got the one render's file";
        first->close();
        again->close();
    }
}
TEST_F(PdfPagesAhead, ARunThatFailsLeavesNoFileAndTheNextAskRendersThePageAgain)
{
    // GhostScript fails once on the first page, then works again: it exits 1 leaving an empty file
    // or bytes that are no picture, or exits 0 as it does on a full disk, leaving the page's file
    // empty or cut short, which the image library would decode with what is missing in one colour.
    // The page shows nothing, the log says why once, and it shows once the user comes back to it.
    struct Case
    {
        const char* label;
        std::function<void(GatedGhostScript&)> fails;
        QString why; // at the end of the log line
    };
    const QString exited1 = QStringLiteral("gs exited with code 1: Error: /undefined in --runpdf--");
    const Case cases[] = {
        {"an empty file", [](GatedGhostScript& gs) { gs.failRuns(1, QByteArray()); }, exited1},
        {"junk", [](GatedGhostScript& gs) { gs.failRuns(1, QByteArray("no picture")); }, exited1},
        {"a full disk's empty file", [](GatedGhostScript& gs) { gs.cutRuns(1, 0); },
         QStringLiteral("gs left no whole page: it is empty")},
        {"a full disk's file cut in its picture", [](GatedGhostScript& gs) { gs.cutRuns(1, 8192); },
         QStringLiteral("gs left no whole page: it is cut short: 8192 bytes, without the picture's end")},
        {"a full disk's file short of its last byte", [](GatedGhostScript& gs) { gs.cutRuns(1, -1); },
         QStringLiteral("bytes, without the picture's end")},
    };
    const QString pdf = threePages();
    for (const Case& c : cases) {
        QPointer<frmReader> reader = openThree(pdf);
        GatedGhostScript ghostScript;
        const ToolRunnerGuard runner(ghostScript);
        c.fails(ghostScript);
        const QString page1 = reader->myComic->Pages[0]->TheFile;
        {
            LogCapture log({"quarvel.catalogue", "qt.gui.imageio.jpeg"});
            reader->GoToPage(0);
            settleRenders();
            EXPECT_TRUE(reader->picviewPage->Picture().isNull()) << c.label;
            EXPECT_FALSE(QFileInfo::exists(page1)) << c.label << ": the failed run's file was kept";
            ASSERT_EQ(log.warnings.size(), 1) << c.label << ": " << log.warnings.join('\n').toStdString();
            EXPECT_TRUE(log.warnings[0].startsWith(QStringLiteral("Page 1 of ") + pdf))
                << log.warnings[0].toStdString();
            EXPECT_TRUE(log.warnings[0].endsWith(c.why)) << log.warnings[0].toStdString();
        }
        reader->GoToPage(1);
        settleRenders();
        reader->GoToPage(0);
        settleRenders();
        EXPECT_EQ(ghostScript.rendersOf(1), 2) << c.label;
        EXPECT_FALSE(reader->picviewPage->Picture().isNull()) << c.label << ": the page rendered again";
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Three (1 / 3)")) << c.label;
        reader->pages()->waitForDecodes();
        reader->close();
    }
}

TEST_F(PdfPagesAhead, APageThatDoesNotRenderIsRenderedOnceForEachTimeItIsAskedFor)
{
    // GhostScript fails on every run. The reader's page-cache timer asks for the page on screen
    // every period, before its start step shows it or after; only the user asking again renders
    // the page again.
    struct Case
    {
        const char* label;
        bool timerFirst; // the page-cache timer comes due before the start step
    };
    const Case cases[] = {{"the start step first", false}, {"the timer first", true}};
    const QString pdf = threePages();
    for (const Case& c : cases) {
        QPointer<frmReader> reader = openThree(pdf);
        GatedGhostScript ghostScript;
        const ToolRunnerGuard runner(ghostScript);
        ghostScript.failRuns(-1);
        const auto timerPeriod = [&reader] {
            reader->timePageCache_Action();
            reader->pages()->waitForDecodes();
        };
        if (c.timerFirst)
            timerPeriod();
        reader->Timer1_Action();
        settleRenders();
        for (int period = 0; period < 10; ++period)
            timerPeriod();
        EXPECT_EQ(ghostScript.rendersOf(1), 1) << c.label;
        EXPECT_EQ(ghostScript.rendersOf(2), 0) << c.label;
        reader->GoToPage(1);
        settleRenders();
        reader->GoToPage(0);
        settleRenders();
        EXPECT_EQ(ghostScript.rendersOf(1), 2) << c.label << ": asked for again";
        EXPECT_EQ(ghostScript.rendersOf(2), 1) << c.label << ": asked for once";
        reader->close();
    }
}

TEST_F(PdfPagesAhead, APageThatFailsToRenderIsStoodOnAndARefitRendersItNoMore)
{
    // From page 1, the reader goes to page 3, on which GhostScript fails: at once, or only after
    // the turn has stopped waiting for it. Either way the reader stands on page 3 with nothing
    // shown, as on any page but for the picture; showing it again renders nothing, and the next
    // turn goes past it.
    struct Case
    {
        const char* label;
        bool late;
    };
    const Case cases[] = {{"at once", false}, {"after the turn's patience", true}};
    const QString pdf = threePages();
    for (const Case& c : cases) {
        QPointer<frmReader> reader = openThree(pdf);
        GatedGhostScript ghostScript;
        const ToolRunnerGuard runner(ghostScript);
        reader->GoToPage(0);
        settleRenders();
        reader->pages()->waitForDecodes();
        ghostScript.failRuns(-1);
        LogCapture log("quarvel.catalogue");
        std::optional<UnpackGate> gate;
        if (c.late) {
            gate.emplace(&holdEachRender);
            // A turn that waited for the render would return only once the gate opens by itself.
            gate->openFromAnotherThreadAfter(std::chrono::minutes(1));
        }
        reader->GoToPage(2); // as Go To Page does
        if (c.late) {
            ASSERT_FALSE(gate->openedByItself()) << c.label << ": the turn waited for the render: it hung";
            gate->open();
        }
        settleRenders();
        EXPECT_EQ(reader->OnPage, 2) << c.label;
        EXPECT_TRUE(reader->picviewPage->Picture().isNull()) << c.label;
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Three (3 / 3)")) << c.label;
        EXPECT_EQ(bookmarkOf(reader->myComic), 2) << c.label;

        reader->menu->item(QStringLiteral("ZoomRotateClockwise"))->trigger();
        reader->GoToPage(2); // as a resize shows the page again
        EXPECT_EQ(ghostScript.rendersOf(3), 1) << c.label;
        EXPECT_EQ(log.warnings.filter(QStringLiteral("Page 3 of ")).size(), 1)
            << c.label << ": " << log.warnings.join('\n').toStdString();
        reader->menu->item(QStringLiteral("PagePreviousPage"))->trigger();
        EXPECT_EQ(reader->OnPage, 1) << c.label;
        EXPECT_FALSE(reader->picviewPage->Picture().isNull()) << c.label;
        reader->pages()->waitForDecodes();
        reader->close();
    }
}

TEST_F(PdfPagesAhead, ARenderThatHangsLetsTheUserGoOnAndItsPageShowsOnceItEnds)
{
    // GhostScript hangs on every page until the gate opens. A turn waits for the page a short while
    // only, and the reader then stands on it with nothing shown, taking the user's input again.
    enum class Then
    {
        Waits,        // for the render to end
        TurnsFurther, // to the next page, which hangs too
        Closes
    };
    struct Case
    {
        const char* label;
        Then then;
    };
    const Case cases[] = {
        {"waits", Then::Waits}, {"turns further", Then::TurnsFurther}, {"closes", Then::Closes}};
    const QString pdf = threePages();
    for (const Case& c : cases) {
        QPointer<frmReader> reader = openThree(pdf);
        GatedGhostScript ghostScript;
        const ToolRunnerGuard runner(ghostScript);
        UnpackGate gate(&holdEachRender);
        // A turn that waited for the render would return only once the gate opens by itself.
        gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
        reader->GoToPage(0);
        ASSERT_FALSE(gate.openedByItself()) << c.label << ": the turn waited for the render: it hung";
        EXPECT_EQ(reader->OnPage, 0) << c.label;
        EXPECT_TRUE(reader->picviewPage->Picture().isNull()) << c.label;
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Three (1 / 3)")) << c.label;
        int shown = 0;
        if (c.then == Then::TurnsFurther) {
            reader->GoToPage(1);
            ASSERT_FALSE(gate.openedByItself()) << c.label << ": the turn waited for the render: it hung";
            EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Three (2 / 3)")) << c.label;
            shown = 1;
        }
        if (c.then == Then::Closes) {
            reader->close();
            EXPECT_FALSE(reader->isVisible()) << c.label;
        }
        gate.open();
        if (c.then == Then::Closes)
            continue;
        ASSERT_TRUE(pageShows(reader)) << c.label << ": the page never came: its render hung";
        EXPECT_EQ(reader->OnPage, shown) << c.label;
        EXPECT_EQ(reader->picviewPage->Picture().size(),
                  QImage(reader->myComic->Pages[shown]->TheFile).size())
            << c.label;
        reader->pages()->waitForDecodes();
        reader->close();
    }
}

TEST_F(PdfPagesAhead, ARenderAheadKeepsNoWorkerFromABookBeingOpened)
{
    // With one processor, a PDF reader's next page is rendered ahead while GhostScript hangs on it:
    // a comic book opened meanwhile must not wait for that render.
    const OneProcessor oneProcessor;
    QPointer<frmReader> pdfReader = openThree(threePages());
    GatedGhostScript ghostScript;
    const ToolRunnerGuard runner(ghostScript);
    UnpackGate gate(&holdEachRender);
    gate.allow(1);
    pdfReader->GoToPage(0);
    ASSERT_TRUE(pageShows(pdfReader)) << "the first page's render hung";
    gate.waitForArrivals(2); // the render ahead of page 2 waits at the gate

    // A book whose opening waited for the render ahead would open only once the gate opens by itself.
    gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
    QPointer<frmReader> comicReader = open(modDB::ReturnTheComicFromRowID(
        insertBook(QStringLiteral("Chapters"), fixture(QStringLiteral("chapters.cbz")))));
    comicReader->GoToPage(0);
    ASSERT_FALSE(gate.openedByItself()) << "the book's opening waited for the render ahead: it hung";
    EXPECT_FALSE(comicReader->picviewPage->Picture().isNull());
    gate.open();
    pdfReader->pages()->waitForDecodes();
    pdfReader->close();
    comicReader->close();
}

TEST_F(PdfPagesAhead, TwoReadersDecodingOnePageAheadBothGetItFromItsOneRender)
{
    // Two readers of the book stand on page 1 and both decode page 2 ahead while its one render
    // waits at the gate. Once it ends, both decodes end with the page: neither reader's is lost
    // to the other's.
    const int row = insertBook(QStringLiteral("Three"), threePages());
    const QPointer<frmReader> readers[] = {open(modDB::ReturnTheComicFromRowID(row)),
                                           open(modDB::ReturnTheComicFromRowID(row))};
    GatedGhostScript ghostScript;
    const ToolRunnerGuard runner(ghostScript);
    UnpackGate gate(&holdEachRender);
    gate.allow(1); // page 1
    int decodes = 0;
    QObject context;
    for (frmReader* reader : readers) {
        ASSERT_EQ(reader->pageCount(), 3);
        // Only the turns ask for pages.
        reader->timePageCache->stop();
        QObject::connect(reader->pages(), &PageCache::decoded, &context, [&decodes](int index) {
            if (index == 1)
                ++decodes;
        });
        reader->GoToPage(0);
        ASSERT_TRUE(pageShows(reader)) << "the first page's render hung";
    }
    gate.waitForArrivals(2); // the render ahead of page 2 waits at the gate
    EXPECT_EQ(decodes, 0);
    gate.open();
    // The bound only catches a decode that never ends.
    ASSERT_TRUE(QTest::qWaitFor([&decodes] { return decodes == 2; }, 60000)) << "a decode ahead hung";
    EXPECT_EQ(ghostScript.rendersOf(2), 1) << "both decodes waited for the one render";
    for (frmReader* reader : readers) {
        EXPECT_TRUE(reader->pages()->isLoaded(1));
        reader->GoToPage(1);
        EXPECT_EQ(reader->OnPage, 1);
        EXPECT_FALSE(reader->picviewPage->Picture().isNull());
        reader->pages()->waitForDecodes();
        reader->close();
    }
}

TEST_F(PdfPagesAhead, SavingOrPrintingAPageStillRenderingHoldsNoWindow)
{
    // GhostScript hangs on every page until the gate opens. Save Page, Print Page and Print Book
    // wait for the page a short while only: the command returns with a window that offers to cancel
    // the wait, and the reader takes the user's input again. The page is saved or printed once it
    // comes, also after its reader has closed; a cancelled wait, or a page that never comes,
    // writes nothing.
    using Command = PageCommand;
    enum class Then
    {
        Comes,
        ReaderCloses, // then the page comes
        Cancelled,    // then the page comes
        NeverComes
    };
    struct Case
    {
        const char* label;
        Command command;
        Then then;
    };
    const Case cases[] = {
        {"save, the page comes", Command::SavePage, Then::Comes},
        {"save, the reader closes", Command::SavePage, Then::ReaderCloses},
        {"save, cancelled", Command::SavePage, Then::Cancelled},
        {"save, the page never comes", Command::SavePage, Then::NeverComes},
        {"print page, the reader closes", Command::PrintPage, Then::ReaderCloses},
        {"print page, cancelled", Command::PrintPage, Then::Cancelled},
        {"print book, the pages come", Command::PrintBook, Then::Comes},
        {"print book, cancelled", Command::PrintBook, Then::Cancelled},
    };
    FileTypePicture::_Initialize();
    QTemporaryDir out;
    const QString saved = out.filePath(QStringLiteral("saved.jpg"));
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    for (const Case& c : cases) {
        QFile::remove(saved);
        QFile::remove(printed);
        QPointer<frmReader> reader = openThree(threePages());
        ASSERT_EQ(reader->pageCount(), 3) << c.label;
        // Only the command asks for pages.
        reader->timePageCache->stop();
        const QString folder = WorkFolder::pathFor(reader->myComic->dbRowID);
        const QString bookFile = reader->myComic->File;
        GatedGhostScript ghostScript;
        const ToolRunnerGuard runner(ghostScript);
        UnpackGate gate(&holdEachRender);
        patience.runOutWhen(gate.arrived(1));
        // A command that waited for the render would return only once the gate opens by itself.
        gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
        FileDialogsGuard saveDialog;
        saveDialog.saveFile = saved;
        const PrinterDialogGuard printerDialog(printed);
        runPageCommand(*reader, c.command);
        ASSERT_FALSE(gate.openedByItself()) << c.label << ": the command waited for the render: it hung";
        QProgressDialog* waiting = waitingWindow();
        ASSERT_TRUE(waiting) << c.label << ": no window offers to cancel the wait";
        switch (c.then) {
        case Then::Comes:
            break;
        case Then::ReaderCloses:
            reader->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(reader.isNull()) << c.label;
            break;
        case Then::Cancelled:
            waiting->findChild<QPushButton*>()->click();
            break;
        case Then::NeverComes: {
            QFile junk(bookFile);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly)) << c.label;
            junk.write("no PDF");
            break;
        }
        }
        gate.open();
        PageJob::waitForWorkers();
        // The work's end reaches the window's thread as a posted event.
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(waitingWindow()) << c.label << ": the window stayed";

        const bool written = c.then == Then::Comes || c.then == Then::ReaderCloses;
        switch (c.command) {
        case Command::SavePage:
            EXPECT_EQ(!QImage(saved).isNull(), written) << c.label;
            break;
        case Command::PrintPage:
            EXPECT_EQ(QFile::exists(printed) ? sheetsIn(printed) : 0, written ? 1 : 0) << c.label;
            break;
        case Command::PrintBook:
            EXPECT_EQ(QFile::exists(printed) ? sheetsIn(printed) : 0, written ? 3 : 0) << c.label;
            EXPECT_FALSE(frmPrinting::instance()->isVisible()) << c.label << ": the progress window stayed";
            break;
        }
        if (reader) {
            reader->close();
            continue;
        }
        // The work's end let go of the folder, whose removal runs on a worker of its own.
        WorkFolder::waitForWorkers();
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.label << ": the closed reader's page folder was kept";
    }
}

TEST_F(PdfPagesAhead, PrintBookHoldsTheWindowsForItsPagesNoLongerThanItsPatienceInAll)
{
    // GhostScript renders the first two of the five pages at once, and the command's patience runs
    // out while it renders the third: pages coming meanwhile do not renew it. Print Book returns
    // then, with the window that offers to cancel, and prints the pages still to come by itself.
    constexpr int kPages = 5;
    constexpr int kWithinThePatience = 2;
    const QString pdf = m_source.filePath(QStringLiteral("Five.pdf"));
    writeNumberedPdf(pdf, kPages);
    QPointer<frmReader> reader =
        open(modDB::ReturnTheComicFromRowID(insertBook(QStringLiteral("Five"), pdf)));
    ASSERT_EQ(reader->pageCount(), kPages);
    // Only the command asks for pages.
    reader->timePageCache->stop();
    GatedGhostScript ghostScript;
    const ToolRunnerGuard runner(ghostScript);
    UnpackGate gate(&holdEachRender);
    gate.allow(kWithinThePatience);
    patience.runOutWhen(gate.arrived(kWithinThePatience + 1));
    // A command that waited for every page would return only once the gate opens by itself.
    gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
    QTemporaryDir out;
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    const PrinterDialogGuard printerDialog(printed);

    EXPECT_TRUE(reader->_FilePrint_Action());
    ASSERT_FALSE(gate.openedByItself()) << "the command waited past its patience: it hung";
    EXPECT_EQ(gate.passed(), kWithinThePatience);
    EXPECT_TRUE(waitingWindow()) << "no window offers to cancel the print";
    gate.open();
    PageJob::waitForWorkers();
    // The work's end reaches the window's thread as a posted event.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(waitingWindow()) << "the window stayed";
    EXPECT_FALSE(frmPrinting::instance()->isVisible()) << "the progress window stayed";
    EXPECT_EQ(QFile::exists(printed) ? sheetsIn(printed) : 0, kPages);
    reader->close();
}

TEST_F(PdfPagesAhead, APageWhoseRenderAheadWasCutShortIsRenderedAgainWhenTurnedTo)
{
    // GhostScript renders page 2 ahead on a full disk: it exits 0, the page's file cut short, which
    // leaves no page. The first turn to page 2 renders it again, and shows it whole once the disk
    // has room again; on a disk still full it stays empty, the log saying why for each render, and
    // a refit renders it no more.
    struct Case
    {
        const char* label;
        int cut; // how many of page 2's renders the full disk cuts short
    };
    const Case cases[] = {{"room made meanwhile", 1}, {"the disk still full", 2}};
    const QString pdf = threePages();
    for (const Case& c : cases) {
        QPointer<frmReader> reader = openThree(pdf);
        // Page 1 is rendered already, so that the start step shows it at once and renders page 2
        // ahead, the stand-in's first run.
        ASSERT_EQ(PdfPageRender::ensure(pdf, reader->myComic->Pages[0]->TheFile),
                  PdfPageRender::Outcome::Rendered)
            << c.label;
        GatedGhostScript ghostScript;
        const ToolRunnerGuard runner(ghostScript);
        ghostScript.cutRuns(c.cut, -1);
        LogCapture log("quarvel.catalogue");
        reader->Timer1_Action();
        ASSERT_FALSE(reader->picviewPage->Picture().isNull()) << c.label;
        reader->pages()->waitForDecodes();
        ASSERT_EQ(ghostScript.rendersOf(2), 1) << c.label << ": page 2 rendered ahead";

        reader->menu->item(QStringLiteral("PageNextPage"))->trigger();
        // A render that outlasts the turn's patience shows its page once it ends.
        PdfPageRender::waitForRenders();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(reader->OnPage, 1) << c.label;
        EXPECT_EQ(ghostScript.rendersOf(2), 2) << c.label << ": the turn rendered the page again";
        const QString page2 = reader->myComic->Pages[1]->TheFile;
        if (c.cut == 1) {
            ASSERT_TRUE(QFileInfo::exists(page2)) << c.label;
            EXPECT_EQ(reader->picviewPage->Picture().size(), QImage(page2).size()) << c.label;
        } else {
            EXPECT_TRUE(reader->picviewPage->Picture().isNull()) << c.label;
            reader->menu->item(QStringLiteral("ZoomRotateClockwise"))->trigger();
            EXPECT_EQ(ghostScript.rendersOf(2), 2) << c.label << ": a refit renders it no more";
        }
        EXPECT_EQ(log.warnings.filter(QStringLiteral("Page 2 of ")).size(), c.cut)
            << c.label << ": " << log.warnings.join('\n').toStdString();
        reader->pages()->waitForDecodes();
        reader->close();
    }
}

} // namespace
