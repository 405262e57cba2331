#pragma once

#include "catalogue/ZipPageUnpack.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <limits>
#include <mutex>

// Holds the unpacking worker before each member it extracts until the test lets it through.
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

    // Lets every member through from now on.
    void open() { allow(std::numeric_limits<int>::max()); }
    // Lets so many more members through, then holds the worker again.
    void allow(int members)
    {
        {
            const std::lock_guard guard(m_lock);
            m_allowed = members > std::numeric_limits<int>::max() - m_allowed
                            ? std::numeric_limits<int>::max()
                            : m_allowed + members;
        }
        m_opened.notify_all();
    }
    // Opens it from the event loop a moment later: whoever waits meanwhile must keep it running. A
    // gate gone by then (a test that ended early) is not touched.
    void openSoon() { openAfter(30); }
    void openAfter(int ms)
    {
        QTimer::singleShot(ms, &m_timerContext, [this] { open(); });
    }
    // How many members the worker has been let through.
    int passed()
    {
        const std::lock_guard guard(m_lock);
        return m_passed;
    }

private:
    void pass()
    {
        std::unique_lock guard(m_lock);
        m_opened.wait(guard, [this] { return m_passed < m_allowed; });
        ++m_passed;
    }

    std::mutex m_lock;
    std::condition_variable m_opened;
    int m_allowed = 0;
    int m_passed = 0;
    QObject m_timerContext;
};
