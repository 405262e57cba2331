#pragma once

#include "catalogue/ZipPageUnpack.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

// Holds an unpacking worker at a point of its work (by default before each member the early unpack
// extracts) until the test lets it through.
class UnpackGate
{
public:
    using Hook = void (*)(std::function<void()>);

    explicit UnpackGate(Hook hook = &ZipPageUnpack::setBeforeEachMember) : m_hook(hook)
    {
        m_hook([this] { pass(); });
    }
    ~UnpackGate()
    {
        m_hook(nullptr);
        open();
        if (m_fallback.joinable())
            m_fallback.join();
    }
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
    // Opens it from a thread of its own once the time is up, unless it was opened before: a test
    // whose opener needs the user-interface thread ends even when that thread is blocked.
    void openFromAnotherThreadAfter(std::chrono::milliseconds time)
    {
        m_fallback = std::thread([this, time] {
            std::unique_lock guard(m_lock);
            if (!m_opened.wait_for(guard, time,
                                   [this] { return m_allowed == std::numeric_limits<int>::max(); }))
                m_allowed = std::numeric_limits<int>::max();
            m_opened.notify_all();
        });
    }
    // How many members the worker has been let through.
    int passed()
    {
        const std::lock_guard guard(m_lock);
        return m_passed;
    }
    // How many times the worker has come to the gate in all, held there or let through.
    int arrivals()
    {
        const std::lock_guard guard(m_lock);
        return m_arrivals;
    }
    // Returns once the worker has come to the gate so many times in all, having done everything
    // before it (a member found damaged has been told of), without running the caller's events.
    void waitForArrivals(int arrivals)
    {
        std::unique_lock guard(m_lock);
        m_opened.wait(guard, [this, arrivals] { return m_arrivals >= arrivals; });
    }

private:
    void pass()
    {
        std::unique_lock guard(m_lock);
        ++m_arrivals;
        m_opened.notify_all();
        m_opened.wait(guard, [this] { return m_passed < m_allowed; });
        ++m_passed;
    }

    const Hook m_hook;
    std::mutex m_lock;
    std::condition_variable m_opened;
    int m_allowed = 0;
    int m_passed = 0;
    int m_arrivals = 0;
    QObject m_timerContext;
    std::thread m_fallback;
};
