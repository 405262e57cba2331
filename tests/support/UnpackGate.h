#pragma once

#include "catalogue/ZipPageUnpack.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Holds an unpacking worker at a point of its work (by default before each member the early unpack
// extracts) until the test lets it through. A worker may come to the point after the gate has gone
// (a test that ended with its unpack still running): the worker runs the call it took, which keeps
// the gate's state, open by then, for as long as it runs.
class UnpackGate
{
public:
    using Hook = void (*)(std::function<void()>);

    explicit UnpackGate(Hook hook = &ZipPageUnpack::setBeforeEachMember) : m_hook(hook)
    {
        m_hook([state = m_state] { state->pass(); });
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
        State& s = *m_state;
        {
            const std::lock_guard guard(s.lock);
            s.allowed = members > std::numeric_limits<int>::max() - s.allowed
                            ? std::numeric_limits<int>::max()
                            : s.allowed + members;
        }
        s.opened.notify_all();
    }
    // Opens it from the event loop a moment later: whoever waits meanwhile must keep it running. A
    // gate gone by then (a test that ended early) is not touched.
    void openSoon() { openAfter(30); }
    void openAfter(int ms)
    {
        QTimer::singleShot(ms, &m_timerContext, [this] { open(); });
    }
    // Opens it from a thread of its own once the time is up, unless it was opened before: a test
    // whose opener needs the user-interface thread ends even when that thread is blocked. Only a
    // hang reaches the time, and the test then fails as one (openedByItself), whatever the work did
    // meanwhile.
    void openFromAnotherThreadAfter(std::chrono::milliseconds time)
    {
        m_fallback = std::thread([state = m_state, time] {
            std::unique_lock guard(state->lock);
            if (!state->opened.wait_for(guard, time,
                                        [&] { return state->allowed == std::numeric_limits<int>::max(); })) {
                state->allowed = std::numeric_limits<int>::max();
                state->openedByItself = true;
            }
            state->opened.notify_all();
        });
    }
    // Whether the time of openFromAnotherThreadAfter ran out: a wait that should have ended before
    // it hung.
    bool openedByItself()
    {
        const std::lock_guard guard(m_state->lock);
        return m_state->openedByItself;
    }
    // How many members the worker has been let through.
    int passed()
    {
        const std::lock_guard guard(m_state->lock);
        return m_state->passed;
    }
    // How many times the worker has come to the gate in all, held there or let through.
    int arrivals()
    {
        const std::lock_guard guard(m_state->lock);
        return m_state->arrivals;
    }
    // Ends once the worker has come to the gate so many times in all, held there or let through: a
    // patience that runs out with the work at a known point (PageJob::setPatienceHold).
    QFuture<void> arrived(int arrivals)
    {
        QPromise<void> arrival;
        arrival.start();
        QFuture<void> future = arrival.future();
        const std::lock_guard guard(m_state->lock);
        m_state->awaited.emplace_back(arrivals, std::move(arrival));
        m_state->reportArrivals();
        return future;
    }
    // Returns once the worker has come to the gate so many times in all, having done everything
    // before it (a member found damaged has been told of), without running the caller's events.
    void waitForArrivals(int arrivals)
    {
        std::unique_lock guard(m_state->lock);
        m_state->opened.wait(guard, [&] { return m_state->arrivals >= arrivals; });
    }

private:
    struct State
    {
        void pass()
        {
            std::unique_lock guard(lock);
            ++arrivals;
            reportArrivals();
            opened.notify_all();
            opened.wait(guard, [this] { return passed < allowed; });
            ++passed;
        }

        // Ends the futures of the arrivals reached; under the lock.
        void reportArrivals()
        {
            for (auto a = awaited.begin(); a != awaited.end();) {
                if (a->first > arrivals) {
                    ++a;
                    continue;
                }
                a->second.finish();
                a = awaited.erase(a);
            }
        }

        std::mutex lock;
        std::condition_variable opened;
        int allowed = 0;
        int passed = 0;
        int arrivals = 0;
        bool openedByItself = false;
        std::vector<std::pair<int, QPromise<void>>> awaited;
    };

    const Hook m_hook;
    const std::shared_ptr<State> m_state = std::make_shared<State>();
    QObject m_timerContext;
    std::thread m_fallback;
};
