/*
 * Checks how BackgroundWork runs work and waits for it when called from the Qt user-interface
 * thread. run hands the work to a worker only on that thread, runs it in place on any other, and
 * returns its result or rethrows what it threw. runStoppable's wait acts at once on the input that
 * HeldInput::setIsQuit names as the quit, and holds other user input, the user's window closes and
 * input-method text until the wait ends, then gives them back in order. Each wait is kept busy on
 * a semaphore that a zero-delay timer, posted before the wait, releases from inside it.
 */
#include "WindowSystemInput.h"

#include "catalogue/BackgroundWork.h"
#include "controls/HeldInput.h"

#include <QAction>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

TEST(BackgroundWork, RunsOnAWorkerFromTheUserInterfaceThreadAndInPlaceElsewhere)
{
    QThread* here = QThread::currentThread();
    // The lambda returns the thread it ran on; from the test's own thread that must differ from
    // the caller's, so the work went to a worker.
    EXPECT_NE(BackgroundWork::run([] { return QThread::currentThread(); }), here);

    QThread* worker = nullptr;
    QThread* ranOn = nullptr;
    // A std::thread is not the user-interface thread, so run executes the work right there and
    // returns the same QThread the thread saw for itself.
    std::thread other([&] {
        worker = QThread::currentThread();
        ranOn = BackgroundWork::run([] { return QThread::currentThread(); });
    });
    other.join();
    EXPECT_EQ(ranOn, worker);

    int done = 0;
    // run returns only once void work has finished, so the counter is already 1 here with no
    // further waiting.
    BackgroundWork::run([&] { ++done; });
    EXPECT_EQ(done, 1) << "work without a result is waited for too";
}

TEST(BackgroundWork, WhatTheWorkThrowsReachesTheCaller)
{
    // Both the form that returns a result and the void form rethrow the exception in the caller.
    EXPECT_THROW(BackgroundWork::run([]() -> int { throw std::runtime_error("disk gone"); }),
                 std::runtime_error);
    EXPECT_THROW(BackgroundWork::run([] { throw std::runtime_error("disk gone"); }), std::runtime_error);
}

namespace {
// A window that notes the user's input in the order it takes it: keys, clicks and its two commands.
class NotingWindow : public QWidget
{
public:
    NotingWindow()
    {
        // Ctrl+Q is kept in quit so a test can connect to its triggered signal; Ctrl+R is a second
        // command whose place relative to the quit is checked.
        quit = command(Qt::CTRL | Qt::Key_Q, QStringLiteral("quit"));
        command(Qt::CTRL | Qt::Key_R, QStringLiteral("command"));
        resize(200, 100);
        show();
    }
    QStringList taken;
    QAction* quit = nullptr;

protected:
    // The modifier keys pressed for a command say nothing of their own.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->text().isEmpty())
            taken << QStringLiteral("key ") + event->text();
    }
    void mousePressEvent(QMouseEvent*) override { taken << QStringLiteral("click"); }

private:
    QAction* command(QKeyCombination keys, const QString& name)
    {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(keys));
        addAction(action);
        // name is captured by value because the reference argument is gone once command returns.
        connect(action, &QAction::triggered, this, [this, name] { taken << name; });
        return action;
    }
};
} // namespace

TEST(BackgroundWork, OnlyAWaitForAToolActsOnTheQuitAtOnceAndTheRestComesAfterInOrder)
{
    struct Case
    {
        const char* label;
        std::function<void(QSemaphore& workEnds)> wait;
        QStringList duringTheWait;
    };
    // duringTheWait lists what reaches the window before the wait ends: nothing for run, only the
    // quit for runStoppable.
    const Case cases[] = {
        {"the program's own work",
         [](QSemaphore& ends) { BackgroundWork::run([&ends] { ends.acquire(); }); },
         {}},
        {"an outside tool",
         [](QSemaphore& ends) { BackgroundWork::runStoppable([&ends] { ends.acquire(); }); },
         {"quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NotingWindow window;
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Marks Ctrl+Q as the quit; it is reset to an empty rule after the case so later tests see
        // no quit.
        HeldInput::setIsQuit([](const HeldInput::Input& input) {
            return input.kind == UserInput::Kind::Keys &&
                   input.keys == QKeyCombination(Qt::ControlModifier, Qt::Key_Q);
        });
        QWindow* handle = window.windowHandle();
        QStringList duringTheWait;
        QSemaphore workEnds;
        // Fires only once the wait below runs the event loop, so the input and the inner timer
        // both happen inside the wait.
        QTimer::singleShot(0, [&] {
            WindowSystemInput::keyClick(handle, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            WindowSystemInput::mouseClick(handle, QPoint(10, 10));
            WindowSystemInput::keyClick(handle, Qt::Key_R, Qt::ControlModifier);
            WindowSystemInput::keyClick(handle, Qt::Key_Q, Qt::ControlModifier);
            // The wait takes in what the window system brings, or leaves it there, before it ends.
            QTimer::singleShot(50, [&] {
                duringTheWait = window.taken;
                workEnds.release();
            });
        });
        // Blocks while the work sits in workEnds.acquire, until the inner timer releases it.
        c.wait(workEnds);
        const QStringList whenTheWaitEnded = window.taken;
        // Input that comes while older input is still to be given back comes after it.
        WindowSystemInput::keyClick(handle, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.taken.size() == 5; }, 60000));
        HeldInput::setIsQuit({});

        EXPECT_EQ(duringTheWait, c.duringTheWait);
        EXPECT_EQ(whenTheWaitEnded, c.duringTheWait) << "input reached the window inside the wait";
        QStringList inOrder{"key a", "click", "command", "quit", "key b"};
        // Example for the tool case: "quit" moves from index 3 to 0, giving quit, key a, click,
        // command, key b.
        for (const QString& atOnce : c.duringTheWait)
            inOrder.move(inOrder.indexOf(atOnce), 0);
        EXPECT_EQ(window.taken, inOrder);
    }
}

TEST(BackgroundWork, AWaitForAToolKeepsTheUsersCloseOfAWindowForItsEndButNotTheProgramsOwn)
{
    // A window closed in the middle of a step would be gone under the step once the wait returns.
    QWidget closedByTheUser;
    QWidget closedByTheProgram;
    for (QWidget* window : {&closedByTheUser, &closedByTheProgram})
        window->show();
    // Each flag starts opposite to the expected result, so a timer that never ran fails both
    // checks.
    bool userClosedDuringTheWait = true;
    bool programClosedDuringTheWait = false;
    QSemaphore workEnds;
    QTimer::singleShot(0, [&] {
        // A close coming through the window system counts as the user's and is held; close()
        // called directly is the program's own and acts at once.
        WindowSystemInput::close(closedByTheUser.windowHandle());
        closedByTheProgram.close();
        QTimer::singleShot(50, [&] {
            userClosedDuringTheWait = !closedByTheUser.isVisible();
            programClosedDuringTheWait = !closedByTheProgram.isVisible();
            workEnds.release();
        });
    });
    BackgroundWork::runStoppable([&workEnds] { workEnds.acquire(); });
    EXPECT_FALSE(userClosedDuringTheWait);
    EXPECT_TRUE(programClosedDuringTheWait);
    // The held close has to be given back after the wait and in the end hide the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !closedByTheUser.isVisible(); }, 60000))
        << "the user's close was lost";
}

TEST(BackgroundWork, AWaitTheQuitReachesKeepsAnInputMethodsTextForItsEnd)
{
    // An input method sends the text it made of keys it took before the wait straight to the widget
    // with the focus, past the window system's queue.
    struct TextField : QWidget
    {
        QStringList texts;
        void inputMethodEvent(QInputMethodEvent* event) override { texts << event->commitString(); }
    } field;
    // Starts non-empty so that a timer that never ran fails the isEmpty check.
    QStringList duringTheWait{QStringLiteral("not looked at")};
    QSemaphore workEnds;
    QTimer::singleShot(0, [&] {
        QInputMethodEvent text;
        text.setCommitString(QStringLiteral("é"));
        // sendEvent goes straight to the field, past the window system's queue, and the wait must
        // still keep the text from it.
        QCoreApplication::sendEvent(&field, &text);
        duringTheWait = field.texts;
        workEnds.release();
    });
    BackgroundWork::runStoppable([&workEnds] { workEnds.acquire(); });
    EXPECT_TRUE(duringTheWait.isEmpty()) << "the text reached the field inside the wait";
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.texts == QStringList{QStringLiteral("é")}; }, 60000));
}

// The program quits inside a wait the quit reaches: the input it held, and the input that comes
// until the wait ends, text an input method sends included, go nowhere, as they were made for a
// program that is ending. The next such wait keeps the input again.
TEST(BackgroundWork, AQuitInsideAWaitDropsTheInputHeldAndWhatComesUntilItsEnd)
{
    NotingWindow window;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct TextField : QWidget
    {
        QStringList texts;
        void inputMethodEvent(QInputMethodEvent* event) override { texts << event->commitString(); }
    } field;
    const auto type = [&field](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(&field, &event);
    };
    HeldInput::setIsQuit([](const HeldInput::Input& input) {
        return input.kind == UserInput::Kind::Keys &&
               input.keys == QKeyCombination(Qt::ControlModifier, Qt::Key_Q);
    });
    const QMetaObject::Connection quits =
        QObject::connect(window.quit, &QAction::triggered, [] { HeldInput::dropAll(); });
    QWindow* handle = window.windowHandle();
    const auto waitWhile = [](const std::function<void()>& input) {
        QSemaphore workEnds;
        QTimer::singleShot(0, [&] {
            input();
            // Waits for the window system's queue to empty, so every input given has been taken
            // in, held or delivered, before the work ends.
            EXPECT_TRUE(QTest::qWaitFor(
                [] { return QWindowSystemInterface::windowSystemEventsQueued() == 0; }, 60000));
            workEnds.release();
        });
        BackgroundWork::runStoppable([&workEnds] { workEnds.acquire(); });
    };

    waitWhile([&] {
        type(QStringLiteral("é"));
        WindowSystemInput::keyClick(handle, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        WindowSystemInput::mouseClick(handle, QPoint(10, 10));
        WindowSystemInput::keyClick(handle, Qt::Key_Q, Qt::ControlModifier);
        WindowSystemInput::keyClick(handle, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        WindowSystemInput::mouseClick(handle, QPoint(10, 10));
        // The quit reaches the window at once, so waiting for it here makes sure ü is typed after
        // the drop and must be dropped too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.taken.contains(QStringLiteral("quit")); }, 60000));
        type(QStringLiteral("ü"));
    });
    QObject::disconnect(quits);
    waitWhile([&] {
        type(QStringLiteral("ß"));
        WindowSystemInput::keyClick(handle, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    });
    // Of all the input, only the quit, 'c' and ß survive: a, both clicks, b, é and ü are gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.taken.size() == 2 && field.texts.size() == 1; }, 60000));
    HeldInput::setIsQuit({});

    EXPECT_EQ(window.taken, QStringList({"quit", "key c"}));
    EXPECT_EQ(field.texts, QStringList{QStringLiteral("ß")});
}
