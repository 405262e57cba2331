#include "catalogue/BackgroundWork.h"

#include "catalogue/WaitLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QException>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>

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
    if (onUserInterfaceThread()) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        // The watcher reports an end that comes after this test from inside the loop.
        if (!future.isFinished())
            WaitLoop::run(loop);
    }
    // What the work threw reaches the caller as it would have in place.
    try {
        future.waitForFinished();
    } catch (const QUnhandledException& thrown) {
        if (thrown.exception())
            std::rethrow_exception(thrown.exception());
        throw;
    }
}
