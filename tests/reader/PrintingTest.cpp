#include "ComicReaderTest.h"
#include "FileDialogsGuard.h"
#include "PageCommand.h"
#include "PrintedPdf.h"
#include "PrinterDialogGuard.h"
#include "UnpackGate.h"
#include "WaitingWindow.h"

#include "reader/PageJob.h"
#include "reader/PagePrinter.h"
#include "reader/PageSaver.h"
#include "reader/PageWork.h"
#include "reader/PrintProgress.h"
#include "reader/frmPrinting.h"
#include "reader/menuReader.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

class PrintingTest : public ComicReaderTest
{
protected:
    // The sheet's height in the units pictures are placed in: points, on the default paper.
    static int sheetHeight()
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(72);
        return printer.height();
    }

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
    PrinterDialogGuard dialog{pdf};
};

} // namespace

TEST_F(PrintingTest, PrintBookPrintsEveryPageUprightOnASheetOfItsOwnCountingThem)
{
    QPointer<frmReader> reader =
        openTurnedAndZoomed(makeBook(QStringLiteral("Twelve"), numberedPages(12)), 5);
    // The progress window printing will use, watched from before it opens.
    QPointer<frmPrinting> progress = frmPrinting::instance();
    QList<int> shown;
    // Goes before the list it fills.
    QObject context;
    QObject::connect(progress->ProgPrint, &QProgressBar::valueChanged, &context,
                     [&shown](int v) { shown << v; });

    reader->menu->item(QStringLiteral("FilePrint"))->trigger();

    EXPECT_EQ(sheetsIn(pdf), 12);
    std::vector<Embedded> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back({i + 1, QSize(100 + i, 150)}); // page i on sheet i + 1, as its file holds it
    EXPECT_EQ(picturesIn(pdf), expected);
    ASSERT_TRUE(progress) << "the window goes only once it is deleted";
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Printing"));
    EXPECT_EQ(progress->ProgPrint->maximum(), 11);
    EXPECT_EQ(shown, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_FALSE(progress->isVisible()) << "closed after the last page";
    EXPECT_EQ(reader->OnPage, 5) << "the reader's page is left as it was";
    reader->close();
}

// A short book may be printed before the wait's event loop ever starts: the worker has reported
// every sheet and is gone before this thread runs a single event.
TEST_F(PrintingTest, EverySheetCountReachesTheWindowWhenPrintingEndsBeforeTheWaitBegins)
{
    QPointer<frmPrinting> window = frmPrinting::instance();
    QList<int> shown;
    // Goes before the list it fills.
    QObject context;
    QObject::connect(window->ProgPrint, &QProgressBar::valueChanged, &context,
                     [&shown](int v) { shown << v; });
    PrintProgress progress(4);
    std::thread worker([&progress] {
        for (int sheet = 0; sheet < 4; ++sheet)
            progress.sheetPrinted(sheet);
    });
    worker.join();

    progress.finish();
    ASSERT_TRUE(window);
    EXPECT_EQ(shown, QList<int>({1, 2, 3}));
    EXPECT_FALSE(window->isVisible()) << "closed after the last count";
}

TEST_F(PrintingTest, PagesThatAreThereHoldTheWindowsNoLongerThanThePatienceOfTheCommand)
{
    // The pages are on disk, but the work is held before a page it reads, as a long book or a slow
    // printer holds it, and the command's patience runs out there. The command returns all the
    // same, with the window that offers to cancel, saying what goes on, and the work goes on by
    // itself. Cancelled, it prints no page more and leaves the sheets printed before as a whole file.
    using Command = PageCommand;
    constexpr int kPages = 12;
    constexpr char kPrintingTheBook[] = "Printing the book, each page as soon as it is ready.";
    const struct
    {
        const char* label;
        Command command;
        int readFirst; // pages read before the work is held
        bool cancelled;
        int written; // sheets printed, or 1 for the page saved
        const char* says;
    } cases[] = {
        {"print book, cancelled", Command::PrintBook, 3, true, 3, kPrintingTheBook},
        {"print book, going on", Command::PrintBook, 3, false, kPages, kPrintingTheBook},
        {"print page, cancelled", Command::PrintPage, 0, true, 0,
         "Printing the page as soon as it is ready."},
        {"save page, going on", Command::SavePage, 0, false, 1, "Saving the page as soon as it is ready."},
    };
    FileDialogsGuard saveDialog;
    saveDialog.saveFile = out.filePath(QStringLiteral("saved.jpg"));
    for (const auto& c : cases) {
        QFile::remove(pdf);
        QFile::remove(saveDialog.saveFile);
        QPointer<frmReader> reader = open(makeBook(QStringLiteral("Held"), numberedPages(kPages)));
        UnpackGate gate(&PageWork::setBeforeEachPage);
        gate.allow(c.readFirst);
        patience.runOutWhen(gate.arrived(c.readFirst + 1));
        // A command that waited for its work would return only once the gate opens by itself.
        gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
        runPageCommand(*reader, c.command);
        ASSERT_FALSE(gate.openedByItself()) << c.label << ": the command waited for its work: it hung";
        EXPECT_EQ(gate.passed(), c.readFirst) << c.label;
        QProgressDialog* waiting = waitingWindow();
        ASSERT_TRUE(waiting) << c.label << ": no window offers to cancel";
        EXPECT_EQ(waiting->labelText().toStdString(), c.says) << c.label;
        if (c.cancelled)
            waiting->findChild<QPushButton*>()->click();
        gate.open();
        PageJob::waitForWorkers();
        // The work's end reaches the window's thread as a posted event.
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(waitingWindow()) << c.label << ": the window stayed";
        EXPECT_FALSE(frmPrinting::instance()->isVisible()) << c.label << ": the progress window stayed";
        if (c.command == Command::SavePage)
            EXPECT_EQ(!QImage(saveDialog.saveFile).isNull(), c.written == 1) << c.label;
        else
            EXPECT_EQ(QFile::exists(pdf) ? sheetsIn(pdf) : 0, c.written) << c.label;
        reader->close();
    }
}

TEST_F(PrintingTest, PrintPagePrintsTheShownPageAloneScaledByTheSheetsHeight)
{
    std::vector<QImage> pages = numberedPages(3);
    pages.push_back(solid(QSize(300, 3000))); // taller than any sheet
    QPointer<frmReader> reader = open(makeBook(QStringLiteral("Tall"), pages));
    const int height = sheetHeight();
    const struct
    {
        int page;
        QSize printed;
    } cases[] = {
        {1, QSize(101, 150)},                                              // smaller: its own size
        {3, QSize(static_cast<int>(double(height) / 3000 * 300), height)}, // as high as the sheet
    };
    for (const auto& c : cases) {
        reader->GoToPage(c.page);
        reader->menu->item(QStringLiteral("FilePrintPage"))->trigger();
        EXPECT_EQ(sheetsIn(pdf), 1) << "page " << c.page;
        EXPECT_EQ(picturesIn(pdf), std::vector<Embedded>({{1, c.printed}})) << "page " << c.page;
        EXPECT_FALSE(frmPrinting::instance()->isVisible()) << "no progress window for one page";
    }
    reader->close();
}

TEST_F(PrintingTest, CancellingThePrinterDialogPrintsNothing)
{
    dialog.pdf.clear(); // the user cancels
    QPointer<frmReader> reader = open(makeBook(QStringLiteral("Kept"), numberedPages(2)));
    reader->GoToPage(0);
    EXPECT_TRUE(reader->_FilePrint_Action());
    EXPECT_TRUE(reader->_FilePrintPage_Action());
    EXPECT_EQ(dialog.shown, 2);
    EXPECT_FALSE(QFile::exists(pdf));
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmPrinting*>(window) && window->isVisible()) << "no progress window";
    reader->close();
}

TEST_F(PrintingTest, PagesThatAreNotThereArePrintedAndSavedAsNothing)
{
    FileDialogsGuard saveDialog;
    saveDialog.saveFile = out.filePath(QStringLiteral("saved.jpg"));
    const auto gone = makeBook(QStringLiteral("Gone"), numberedPages(2));
    ASSERT_TRUE(QFile::remove(gone->Pages[1]->TheFile));
    const auto empty = makeBook(QStringLiteral("Empty"), {});
    const struct
    {
        const char* label;
        std::shared_ptr<theComic> book;
        int index;
    } cases[] = {
        {"a page whose file is gone", gone, 1},
        {"a book without pages", empty, 0},
        {"an index past the last page", gone, 2},
        {"a negative index", gone, -1},
    };
    for (const auto& c : cases) {
        PagePrinter::PrintPage(c.book, c.index);
        EXPECT_FALSE(QFile::exists(pdf)) << c.label;
        PageSaver::SavePage(c.book, c.index);
        EXPECT_FALSE(QFile::exists(saveDialog.saveFile)) << c.label;
    }
    PagePrinter::PrintBook(empty);
    EXPECT_FALSE(QFile::exists(pdf)) << "a book without pages prints no sheet";
    PagePrinter::PrintBook(gone);
    EXPECT_EQ(sheetsIn(pdf), 2);
    EXPECT_EQ(picturesIn(pdf), std::vector<Embedded>({{1, QSize(100, 150)}}))
        << "within a book, the sheet of the page that is gone is empty";
    EXPECT_EQ(dialog.shown, 2) << "a printer is asked for only when the book holds the page";
}
