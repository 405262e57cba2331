#include "catalogue/BackgroundWork.h"

#include "controls/WaitLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QException>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

bool BackgroundWork::onUserInterfaceThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

QThreadPool& BackgroundWork::pool()
{
    static QThreadPool threads;
    return threads;
}

bool BackgroundWork::endsInLoop(const QFuture<void>& future, std::chrono::milliseconds most,
                                WaitLoop::Input input, const std::optional<QFuture<void>>& patience)
{
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    QTimer time;
    time.setSingleShot(true);
    QObject::connect(&time, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (most != std::chrono::milliseconds::max())
        time.start(most);
    QFutureWatcher<void> patienceEnd;
    if (patience) {
        QObject::connect(&patienceEnd, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        patienceEnd.setFuture(*patience);
    }
    // The watcher reports an end that comes after this test from inside the loop.
    if (!future.isFinished())
        WaitLoop::run(loop, input);
    return future.isFinished();
}

namespace {
// Waits for the end of the work, blocking; what the work threw reaches the caller as it would have
// in place.
void endOf(QFuture<void> future)
{
    try {
        future.waitForFinished();
    } catch (const QUnhandledException& thrown) {
        if (thrown.exception())
            std::rethrow_exception(thrown.exception());
        throw;
    }
}
} // namespace

void BackgroundWork::waitFor(QFuture<void> future)
{
    waitForEnd(future, WaitLoop::Input::Held);
}

void BackgroundWork::waitForEnd(QFuture<void> future, WaitLoop::Input input)
{
    // Once the program quits, its loops end at once: the quit has stopped the outside tools and
    // waited for the workers, and whatever is left of the work is waited for here.
    if (onUserInterfaceThread())
        endsInLoop(future, std::chrono::milliseconds::max(), input);
    endOf(future);
}

bool BackgroundWork::waitFor(QFuture<void> future, std::chrono::milliseconds most)
{
    return endsWithin(future, most, std::nullopt);
}

bool BackgroundWork::waitFor(QFuture<void> future, QFuture<void> patience)
{
    return endsWithin(future, std::chrono::milliseconds::max(), patience);
}

bool BackgroundWork::endsWithin(const QFuture<void>& future, std::chrono::milliseconds most,
                                const std::optional<QFuture<void>>& patience)
{
    if (onUserInterfaceThread() && !endsInLoop(future, most, WaitLoop::Input::Held, patience))
        return false;
    endOf(future);
    return true;
}
