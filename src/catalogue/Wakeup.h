#pragma once

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

// A condition that threads wait for while another thread changes the state it reads. The state is
// guarded by the lock given; whoever changes it calls wake() afterwards.
//
// On the user-interface thread a wait runs a local event loop that holds the user's input but lets
// timers fire and queued calls run, and that ends on a queued wake: it holds no worker thread, so
// the very work it waits for can run even when it needs the last one free. On any other thread it
// waits on a condition variable.
//
// What a timer or a queued call starts during a wait on the user-interface thread runs before the
// wait returns, so code reached from them must expect to run in the middle of a wait, and whatever
// they can change (a book's pages, a cache, a window) may have changed or be gone when it returns.
// No caller holds a reference, iterator or pointer into such things across a wait: it takes what
// it needs by value and checks again after.
class Wakeup : public QObject
{
    Q_OBJECT
public:
    explicit Wakeup(std::mutex& lock) : m_lock(lock) {}

    // Returns once done(), always asked with the lock held, is true.
    void waitUntil(const std::function<bool()>& done);
    // Every waiter asks done() again.
    void wake();

signals:
    void woken();

private:
    std::mutex& m_lock;
    std::condition_variable m_changed;
};
