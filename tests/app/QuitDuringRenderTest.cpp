#include "app/App.h"

#include "../reader/PrintedPdf.h"
#include "FileDialogsGuard.h"
#include "PrinterDialogGuard.h"
#include "QuitChild.h"
#include "catalogue/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// A GhostScript that has the real one render the page a second later: pages that each come well
// within the patience for one page.
QuitRun::StandIn pacedGhostScript()
{
    const QString real = QStandardPaths::findExecutable(QStringLiteral("gs"));
    EXPECT_FALSE(real.isEmpty()) << "GhostScript is not installed";
    return {QStringLiteral("gs"), "#!/bin/sh\n" + QuitRun::StandIn::tellsItsProcessId() + "sleep 1\n" +
                                      "exec '" + QFile::encodeName(real) + "' \"$@\"\n"};
}

// A GhostScript that renders nothing for half a minute: a page whose render is still under way
// when the user quits.
const QuitRun::StandIn kHeldGhostScript{QStringLiteral("gs")};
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
        QObject::connect(&watch, &QTimer::timeout, [&watch] {
            if (!ToolRuns(qEnvironmentVariable(kToolRuns)).any())
                return;
            watch.stop();
            App::instance()->shutdown();
        });
        watch.start(10);
    });
}

// Runs only as the child of QuitWhileAPageRenders.SavingOrPrintingAPageThatRendersHoldsNoQuit and
// QuitWhileAPageRenders.PrintingABookWhosePagesEachComeSoonHoldsNoQuit. Starts as the program does,
// opens the PDF book, saves or prints its first page or the whole book, and quits as soon as the
// command returns, as the user's quit would be acted on then.
TEST(QuitChild, QuitsWhileSavingOrPrintingAPageThatRenders)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileAPageRenders.SavingOrPrintingAPageThatRendersHoldsNoQuit";
    FileDialogsGuard saveDialog;
    saveDialog.saveFile = qEnvironmentVariable(kChildOutput);
    const PrinterDialogGuard printerDialog(qEnvironmentVariable(kChildOutput));
    runTheProgram([](frmMain*) {
        frmReader* reader = openTheBook();
        // Only the command asks for the page.
        reader->Timer1->stop();
        reader->timePageCache->stop();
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
    // GhostScript holds the page for half a minute: each command waits for it a short while only,
    // and the quit that follows stops the render and writes nothing.
    for (const char* command : {"save", "print page", "print book"}) {
        const QuitRun run(QStringLiteral("QuitChild.QuitsWhileSavingOrPrintingAPageThatRenders"),
                          kHeldGhostScript, numberedPdfBook(2), QString::fromLatin1(command));
        SCOPED_TRACE(command);
        run.expectEndedWithNoToolLeft();
        EXPECT_FALSE(QFileInfo::exists(run.output())) << "something was written";
    }
}

TEST(QuitWhileAPageRenders, PrintingABookWhosePagesEachComeSoonHoldsNoQuit)
{
    // Each page comes a second or so after it is asked for, well within the patience for one page:
    // Print Book still returns once it has waited that long in all, and the quit that follows stops
    // the render under way and prints no page more.
    constexpr int kPages = 8;
    const QuitRun run(QStringLiteral("QuitChild.QuitsWhileSavingOrPrintingAPageThatRenders"),
                      pacedGhostScript(), numberedPdfBook(kPages), QStringLiteral("print book"));
    run.expectEndedWithNoToolLeft();
    EXPECT_LT(QFile::exists(run.output()) ? sheetsIn(run.output()) : 0, kPages)
        << "the quit waited for the print";
}
