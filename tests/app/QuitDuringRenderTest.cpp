#include "app/App.h"

#include "../reader/HeldPatience.h"
#include "../reader/PrintedPdf.h"
#include "FileDialogsGuard.h"
#include "PrinterDialogGuard.h"
#include "QuitChild.h"
#include "catalogue/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// The page whose render the stand-in GhostScript holds while the book prints.
constexpr int kHeldPage = 3;

// A GhostScript that has the real one render every page but kHeldPage, whose run it holds as
// kHeldGhostScript holds each: the pages before it come, then the print waits. Only the held run
// tells its process id.
QuitRun::StandIn ghostScriptHoldingAPage()
{
    const QString real = QStandardPaths::findExecutable(QStringLiteral("gs"));
    EXPECT_FALSE(real.isEmpty()) << "GhostScript is not installed";
    return {QStringLiteral("gs"),
            "#!/bin/sh\ncase \" $* \" in *\" -dFirstPage=" + QByteArray::number(kHeldPage) + " \"*)\n" +
                QuitRun::StandIn::heldLines() + "exit 0 ;;\nesac\nexec '" + QFile::encodeName(real) +
                "' \"$@\"\n"};
}

// A GhostScript that renders nothing for half a minute: a page whose render is still under way
// when the user quits.
const QuitRun::StandIn kHeldGhostScript{QStringLiteral("gs")};

// Runs `then` once a run of the held tool has told its process id, as the watch given asks every
// 10 ms from now on.
void onceTheToolRuns(QTimer& watch, const std::function<void()>& then)
{
    QObject::connect(&watch, &QTimer::timeout, [&watch, then] {
        if (!ToolRuns(qEnvironmentVariable(kToolRuns)).any())
            return;
        watch.stop();
        then();
    });
    watch.start(10);
}
} // namespace

// Runs only as the child of QuitWhileAPageRenders; the test run leaves it out (a suite named
// ...Child). Starts as the program does, opens the PDF book in a comic reader, whose page cache
// renders its first page ahead, and quits once that render runs. The run then ends as the
// program's main does, through the exit's handlers.
TEST(QuitChild, QuitsWhileAPageRendersAhead)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileAPageRenders.EndsWithStatusZeroAndNoRenderLeft";
    QTimer watch;
    runTheProgram([&watch](frmMain*) {
        openTheBook()->timePageCache_Action();
        onceTheToolRuns(watch, [] { App::instance()->shutdown(); });
    });
}

// Runs only as the child of QuitWhileAPageRenders.SavingOrPrintingAPageThatRendersHoldsNoQuit and
// QuitWhileAPageRenders.PrintingABookWhoseFirstPagesCameHoldsNoQuit. Starts as the program does,
// opens the PDF book, saves or prints its first page or the whole book, and quits as soon as the
// command returns, as the user's quit would be acted on then. The command's patience runs out once
// the held render has begun, whatever the machine's speed.
TEST(QuitChild, QuitsWhileSavingOrPrintingAPageThatRenders)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileAPageRenders.SavingOrPrintingAPageThatRendersHoldsNoQuit";
    FileDialogsGuard saveDialog;
    saveDialog.saveFile = qEnvironmentVariable(kChildOutput);
    const PrinterDialogGuard printerDialog(qEnvironmentVariable(kChildOutput));
    HeldPatience patience;
    QPromise<void> renderBegun;
    renderBegun.start();
    patience.runOutWhen(renderBegun.future());
    QTimer watch;
    runTheProgram([&watch, &renderBegun](frmMain*) {
        frmReader* reader = openTheBook();
        // Only the command asks for the page.
        reader->Timer1->stop();
        reader->timePageCache->stop();
        onceTheToolRuns(watch, [&renderBegun] { renderBegun.finish(); });
        const QString command = qEnvironmentVariable(kChildCommand);
        if (command == QLatin1String("save"))
            reader->_PageSavePageasImage_Action();
        else if (command == QLatin1String("print page"))
            reader->_FilePrintPage_Action();
        else
            reader->_FilePrint_Action();
        App::instance()->shutdown();
    });
}

TEST(QuitWhileAPageRenders, EndsWithStatusZeroAndNoRenderLeft)
{
    QuitRun(QStringLiteral("QuitChild.QuitsWhileAPageRendersAhead"), kHeldGhostScript, numberedPdfBook(2))
        .expectEndedWithNoToolLeft();
}

TEST(QuitWhileAPageRenders, SavingOrPrintingAPageThatRendersHoldsNoQuit)
{
    // GhostScript holds the page for half a minute: each command waits for it only until its
    // patience runs out, and the quit that follows stops the render and writes nothing.
    for (const char* command : {"save", "print page", "print book"}) {
        const QuitRun run(QStringLiteral("QuitChild.QuitsWhileSavingOrPrintingAPageThatRenders"),
                          kHeldGhostScript, numberedPdfBook(2), QString::fromLatin1(command));
        SCOPED_TRACE(command);
        run.expectEndedWithNoToolLeft();
        EXPECT_FALSE(QFileInfo::exists(run.output())) << "something was written";
    }
}

TEST(QuitWhileAPageRenders, PrintingABookWhoseFirstPagesCameHoldsNoQuit)
{
    // The pages before the held one come: Print Book, its patience run out while that page renders,
    // returns all the same, and the quit that follows stops the render under way and prints no page
    // more, the sheets printed before a PDF that reads.
    constexpr int kPages = 8;
    const QuitRun run(QStringLiteral("QuitChild.QuitsWhileSavingOrPrintingAPageThatRenders"),
                      ghostScriptHoldingAPage(), numberedPdfBook(kPages), QStringLiteral("print book"));
    run.expectEndedWithNoToolLeft();
    EXPECT_EQ(QFile::exists(run.output()) ? sheetsIn(run.output()) : 0, kHeldPage - 1)
        << "the quit waited for the print";
}
