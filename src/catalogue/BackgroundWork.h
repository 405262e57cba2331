#pragma once

#include "controls/WaitLoop.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

// Long work (unpacking a book, running a tool, copying a book file) done on a worker thread while
// its caller waits for the result, so the caller's steps keep their order.
//
// On the user-interface thread the caller waits in a local event loop: timers fire and windows
// repaint meanwhile, while the user's clicks and keys wait until the work is done, as they did when
// the work ran in place. What a timer starts during the wait runs before the wait returns, so code
// reached from timers must expect to run in the middle of a load. On any other thread the work
// simply runs in the calling thread. Either way, what the work throws reaches the caller.
class BackgroundWork
{
public:
    template <typename Work> static std::invoke_result_t<Work> run(Work work)
    {
        return runWaiting(std::move(work), WaitLoop::Input::Held);
    }
    // The same for work that the quit stops, such as a wait for an outside tool, which may hang to
    // its time limit: a quit the user asks for meanwhile is acted on at once, and stops the work; the
    // rest of the input is held as run() holds it.
    template <typename Work> static std::invoke_result_t<Work> runStoppable(Work work)
    {
        return runWaiting(std::move(work), WaitLoop::Input::HeldButTheQuit);
    }

    // Begins the work on a worker and returns at once, so that it runs while the caller does
    // something else; resultOf waits for it as run() does.
    template <typename Work> static QFuture<std::invoke_result_t<Work>> start(Work work)
    {
        return QtConcurrent::run(&pool(), std::move(work));
    }
    template <typename T> static T resultOf(QFuture<T> future)
    {
        waitFor(QFuture<void>(future));
        return future.result();
    }

    // Returns once the work has ended: on the user-interface thread in a local event loop as run()
    // waits, which holds no worker of the pool; elsewhere by blocking. What the work threw reaches
    // the caller.
    static void waitFor(QFuture<void> future);
    // The same, but the user-interface thread waits no longer than the time given, and the user's
    // input flows again once it is up; elsewhere it waits for the end. Whether the work has ended.
    static bool waitFor(QFuture<void> future, std::chrono::milliseconds most);
    // The same, but the user-interface thread waits only until the patience given has ended: a
    // patience that a test holds at a gate, so that the machine's speed never decides the wait.
    static bool waitFor(QFuture<void> future, QFuture<void> patience);

    // The thread of the application object: the one that must never block.
    static bool onUserInterfaceThread();

    // Book work runs in a pool of its own, so it never queues behind other work on Qt's shared one.
    // Tests shrink it to show that no wait holds one of its threads.
    static QThreadPool& pool();

private:
    template <typename Work> static std::invoke_result_t<Work> runWaiting(Work work, WaitLoop::Input input)
    {
        if (!onUserInterfaceThread())
            return work();
        const auto future = start(std::move(work));
        waitForEnd(QFuture<void>(future), input);
        if constexpr (!std::is_void_v<std::invoke_result_t<Work>>)
            return future.result();
    }
    // Returns once the work has ended, the user-interface thread waiting with the input as given.
    static void waitForEnd(QFuture<void> future, WaitLoop::Input input);
    // Runs a local event loop on the user-interface thread until the work has ended, the time is up
    // or the patience given has ended; whether the work has ended.
    static bool endsInLoop(const QFuture<void>& future, std::chrono::milliseconds most, WaitLoop::Input input,
                           const std::optional<QFuture<void>>& patience = std::nullopt);
    // Whether the work ended within the time or the patience given; elsewhere than on the
    // user-interface thread it always does, waited for to its end.
    static bool endsWithin(const QFuture<void>& future, std::chrono::milliseconds most,
                           const std::optional<QFuture<void>>& patience);
};
