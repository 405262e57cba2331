#pragma once

#include "catalogue/ZipPageUnpack.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <mutex>

// Holds the unpacking worker before each member it extracts until the test opens it.
class UnpackGate
{
public:
    UnpackGate()
    {
        ZipPageUnpack::setBeforeEachMember([this] { pass(); });
    }
    ~UnpackGate() { ZipPageUnpack::setBeforeEachMember(nullptr); }
    UnpackGate(const UnpackGate&) = delete;
    UnpackGate& operator=(const UnpackGate&) = delete;

    void open()
    {
        {
            const std::lock_guard guard(m_lock);
            m_open = true;
        }
        m_opened.notify_all();
    }
    // Opens it from the event loop a moment later: whoever waits meanwhile must keep it running. A
    // gate gone by then (a test that ended early) is not touched.
    void openSoon()
    {
        QTimer::singleShot(30, &m_timerContext, [this] { open(); });
    }

private:
    void pass()
    {
        std::unique_lock guard(m_lock);
        m_opened.wait(guard, [this] { return m_open; });
    }

    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
    QObject m_timerContext;
};
