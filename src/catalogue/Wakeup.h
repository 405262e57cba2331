#pragma once

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

// A condition that threads wait for while another thread changes the state it reads. The state is
// guarded by the lock given; whoever changes it calls wake() afterwards.
//
// On the user-interface thread a wait runs a local event loop that holds the user's input but lets
// timers fire, and that ends on a queued wake: it holds no worker thread, so the very work it waits
// for can run even when it needs the last one free. On any other thread it waits on a condition
// variable.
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
