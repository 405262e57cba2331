#include "PrinterDialogGuard.h"
#include "QuitChild.h"
#include "UnpackGate.h"
#include "WaitingWindow.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/WorkStops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {
constexpr int kPages = 20;

// Starts as the program does and opens the child's ZIP book at its first page, the rest of it
// unpacked behind that page but held before its next member; does what `meanwhile` does with the
// reader, then quits as the user does. The hold lets the unpacking go on only once the quit has
// begun, which waits for its workers without running the event loop: an unpacking the quit did not
// stop would then write every member left. No time opens it, however slow the start: a quit that
// never came would hold the child, which QuitRun fails as hung.
void quitWhileTheBookUnpacks(const std::function<void(frmReader&)>& meanwhile)
{
    UnpackGate gate;
    std::atomic<bool> ended = false;
    // The quit's stop tells no one when it begins: the opener looks for it again and again. The quit
    // has asked the unpacking to stop by then. A program that ended with no such stop lets it go.
    std::thread openOnceTheQuitBegins([&gate, &ended] {
        while (!WorkStops::stopping() && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gate.open();
    });
    runTheProgram([&meanwhile](frmMain* library) {
        frmReader* reader = openTheBookAtItsFirstPage();
        // Only the unpacking and the command read the book.
        reader->Timer1->stop();
        reader->timePageCache->stop();
        EXPECT_TRUE(WorkFolder::filling(kChildBookRow)) << "the rest of the book is not held";
        meanwhile(*reader);
        quitAsTheUser(library);
    });
    ended = true;
    openOnceTheQuitBegins.join();
    EXPECT_FALSE(WorkFolder::filling(kChildBookRow)) << "the book still unpacks";
    EXPECT_LE(gate.passed(), 1) << "the unpacking went on past the quit";
}
} // namespace

// Runs only as a child of QuitWhileABookUnpacks: the reader's close, as the quit closes it, is the
// last let-go of the book's folder.
TEST(QuitChild, QuitsWhileABookStillUnpacks)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileABookUnpacks.ItsUnpackingStopsBeforeTempGoes";
    quitWhileTheBookUnpacks([](frmReader&) {});
}

// Runs only as a child of QuitWhileABookUnpacks: Print Book waits for the second page, which the
// unpacking has not reached, and goes on by itself, holding the book's folder past its reader's
// close; the quit stops the unpacking all the same.
TEST(QuitChild, QuitsWhileABookStillUnpacksForAPrint)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileABookUnpacks.ItsUnpackingStopsBeforeTempGoes";
    const PrinterDialogGuard printerDialog(qEnvironmentVariable(kChildOutput));
    quitWhileTheBookUnpacks([](frmReader& reader) {
        reader._FilePrint_Action();
        EXPECT_TRUE(waitingWindow()) << "the print did not go on by itself";
    });
}

TEST(QuitWhileABookUnpacks, ItsUnpackingStopsBeforeTempGoes)
{
    // Ctrl+Q and the library window's close, while a book still unpacks behind the page its reader
    // shows, stop the unpacking before Temp goes, whether the reader lets go of the book's folder
    // last or a print that went on by itself still holds it: nothing is written into Temp
    // afterwards, and the program ends.
    for (const char* child :
         {"QuitChild.QuitsWhileABookStillUnpacks", "QuitChild.QuitsWhileABookStillUnpacksForAPrint"}) {
        for (const char* way : {"quit", "close"}) {
            SCOPED_TRACE(std::string(child) + ", " + way);
            QuitRun(QString::fromLatin1(child), {}, numberedZipBook(kPages), QString::fromLatin1(way))
                .expectEnded();
        }
    }
}
