#include "../reader/HeldPatience.h"
#include "../reader/PrintedPdf.h"
#include "PrinterDialogGuard.h"
#include "QuitChild.h"
#include "UnpackGate.h"
#include "WaitingWindow.h"
#include "reader/PageWork.h"

#include <QFile>
#include <QProgressDialog>

#include <gtest/gtest.h>

namespace {
constexpr int kPages = 20;
// The sheets printed before the work is held.
constexpr int kPrinted = 3;
} // namespace

// Runs only as the child of QuitWhilePrinting. Starts as the program does, opens the ZIP book,
// every page of which is then on disk, and prints it, the work held before its fourth page as a long
// print holds it; the command's patience runs out there, whatever the machine's speed. Once the
// command has returned, quits as the user does. The held work goes on once the waiting window is
// cancelled, as the quit closes it: a quit that waited for the print would hold the child for good,
// and QuitRun fails it as hung. Nothing opens the gate by itself, which would let such a quit end.
TEST(QuitChild, QuitsWhilePrintingABookWhosePagesAreThere)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhilePrinting.ABookWhosePagesAreThereStopsAtOnceLeavingAWholeFile";
    const PrinterDialogGuard printerDialog(qEnvironmentVariable(kChildOutput));
    UnpackGate gate(&PageWork::setBeforeEachPage);
    gate.allow(kPrinted);
    HeldPatience patience;
    patience.runOutWhen(gate.arrived(kPrinted + 1));
    runTheProgram([&gate](frmMain* library) {
        frmReader* reader = openTheBook();
        // Only the command reads pages.
        reader->Timer1->stop();
        reader->timePageCache->stop();
        reader->_FilePrint_Action();
        if (QProgressDialog* waiting = waitingWindow())
            QObject::connect(waiting, &QProgressDialog::canceled, [&gate] { gate.open(); });
        quitAsTheUser(library);
    });
}

TEST(QuitWhilePrinting, ABookWhosePagesAreThereStopsAtOnceLeavingAWholeFile)
{
    // Every page is on disk, but the print outlasts the command's patience: Ctrl+Q and the library
    // window's close are acted on once it has returned, stop the print and end the program, the
    // sheets printed by then a PDF that reads.
    for (const char* way : {"quit", "close"}) {
        SCOPED_TRACE(way);
        const QuitRun run(QStringLiteral("QuitChild.QuitsWhilePrintingABookWhosePagesAreThere"), {},
                          numberedZipBook(kPages), QString::fromLatin1(way));
        run.expectEnded();
        EXPECT_EQ(QFile::exists(run.output()) ? sheetsIn(run.output()) : 0, kPrinted)
            << "the quit waited for the print";
    }
}
