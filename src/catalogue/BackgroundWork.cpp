#include "catalogue/BackgroundWork.h"

#include "catalogue/WaitLoop.h"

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

void BackgroundWork::waitFor(QFuture<void> future)
{
    waitFor(future, std::chrono::milliseconds::max());
}

bool BackgroundWork::waitFor(QFuture<void> future, std::chrono::milliseconds most)
{
    if (onUserInterfaceThread()) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        QTimer patience;
        patience.setSingleShot(true);
        QObject::connect(&patience, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (most != std::chrono::milliseconds::max())
            patience.start(most);
        // The watcher reports an end that comes after this test from inside the loop.
        if (!future.isFinished())
            WaitLoop::run(loop);
        if (!future.isFinished())
            return false;
    }
    // What the work threw reaches the caller as it would have in place.
    try {
        future.waitForFinished();
    } catch (const QUnhandledException& thrown) {
        if (thrown.exception())
            std::rethrow_exception(thrown.exception());
        throw;
    }
    return true;
}
