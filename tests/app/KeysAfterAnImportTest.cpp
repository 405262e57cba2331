#include "FileDialogsGuard.h"
#include "QuitChild.h"

#include "catalogue/BookFileCopy.h"
#include "catalogue/frmImport.h"
#include "controls/WaitLoop.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Returns once the toolkit has taken in what the window system brought.
void takenIn()
{
    // Only a hang reaches this bound: the input is taken in at the next turn of the event loop.
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QWindowSystemInterface::windowSystemEventsQueued() == 0; }, 60000));
}

// Keys as the window system brings them to the window, once taken in.
void press(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    WindowSystemInput::keyClick(window, key, modifiers);
    takenIn();
}

// What the user does while the import window is up, as the child's command says: clicks the library
// window, which the import window blocks, where the window manager then refuses the toolkit's
// hand-back of the focus to the import window, so that no window of the program is active as far as
// the toolkit knows ("focus lost"); presses Ctrl+Q on the library window ("ctrl+q").
void actWhileTheImportIsUp(frmMain* library, const QStringList& command)
{
    if (command.contains(QLatin1String("focus lost")))
        WindowSystemInput::noWindowActive();
    if (command.contains(QLatin1String("ctrl+q")))
        WindowSystemInput::keyClick(library->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    takenIn();
}

// Imports the child's book, the copy of it into its work folder held until the user has acted
// while the import window is up; inside another wait that lets the quit through where the child's
// command says so ("inside a wait"), as a drop on the grid imports during a book's load.
void importTheChildsBook(frmMain* library, const QStringList& command)
{
    QSemaphore acted;
    std::atomic<bool> held = false;
    BookFileCopy::setBeforeEachChunk([&] {
        if (held.exchange(true))
            return;
        QMetaObject::invokeMethod(
            library,
            [&] {
                actWhileTheImportIsUp(library, command);
                acted.release();
            },
            Qt::QueuedConnection);
        // Only a hang reaches this bound: the window's thread runs the user's acts inside the wait.
        EXPECT_TRUE(acted.tryAcquire(1, 60000));
    });
    const auto import = [] { frmImport::importItems({qEnvironmentVariable(kChildBook)}); };
    if (command.contains(QLatin1String("inside a wait"))) {
        QEventLoop wait;
        QTimer::singleShot(0, library, [&] {
            import();
            wait.quit();
        });
        WaitLoop::run(wait, WaitLoop::Input::HeldButTheQuit);
    } else {
        import();
    }
    BookFileCopy::setBeforeEachChunk(nullptr);
    EXPECT_TRUE(held) << "the import copied no book";
    // What the waits kept goes back into the window system's queue as the last of them ends.
    takenIn();
}

} // namespace

// Runs only as the child of TheLibraryKeys. Starts as the program does, imports its book as the
// library window does, the user acting meanwhile as the child's command says; once the import has
// ended, the library window answers its keys: a Ctrl+Q pressed during the import has not quit,
// Ctrl+Shift+O asks for a folder of books, and Ctrl+Q quits.
TEST(QuitChild, AnswersTheKeysOnceAnImportHasEnded)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by TheLibraryKeys.AnswerOnceAnImportHasEndedWhereverTheFocusWent";
    const QStringList command = qEnvironmentVariable(kChildCommand).split(QLatin1Char(','));
    runTheProgram([command](frmMain* library) {
        FileDialogsGuard dialogs; // asked for a folder, the user cancels
        library->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(library));
        importTheChildsBook(library, command);
        EXPECT_FALSE(frmImport::existing()) << "the import window is still up";
        EXPECT_FALSE(App::instance()->quitting()) << "a Ctrl+Q pressed during the import quit after it";
        press(library->windowHandle(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(dialogs.folderRequests.size(), 1) << "Ctrl+Shift+O asked for no folder";
        press(library->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        if (!App::instance()->quitting()) {
            ADD_FAILURE() << "Ctrl+Q did not quit";
            App::instance()->shutdown();
        }
    });
}

// The library window answers its keys once an import has ended, whatever became of the focus while
// the import window was up; a Ctrl+Q pressed meanwhile on the library window, which the import
// window blocks, is dropped.
TEST(TheLibraryKeys, AnswerOnceAnImportHasEndedWhereverTheFocusWent)
{
    const char* const commands[] = {
        // The import alone: the import window's close hands the focus to no window of the program
        // where nothing else does, as on a display with no window manager.
        "",
        "focus lost",
        "focus lost,ctrl+q",
        // The import inside another wait, which gives back the input it kept once the import window
        // has gone and the library window is active again.
        "ctrl+q,inside a wait",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const QuitRun run(QStringLiteral("QuitChild.AnswersTheKeysOnceAnImportHasEnded"), {},
                          numberedPdfBook(1), QString::fromLatin1(command));
        run.expectEnded();
    }
}
