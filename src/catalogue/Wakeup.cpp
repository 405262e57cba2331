#include "catalogue/Wakeup.h"

#include "catalogue/BackgroundWork.h"
#include "controls/WaitLoop.h"

#include <QEventLoop>

void Wakeup::waitUntil(const std::function<bool()>& done)
{
    if (!BackgroundWork::onUserInterfaceThread()) {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, done);
        return;
    }
    QEventLoop loop;
    // Queued when woken from another thread, so a wake between the test and the loop's start waits
    // in the event queue for the loop instead of being lost.
    connect(this, &Wakeup::woken, &loop, &QEventLoop::quit);
    for (;;) {
        {
            const std::lock_guard guard(m_lock);
            if (done())
                return;
        }
        WaitLoop::run(loop);
    }
}

void Wakeup::wake()
{
    m_changed.notify_all();
    emit woken();
}
