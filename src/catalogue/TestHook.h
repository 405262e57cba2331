#pragma once

#include <functional>
#include <memory>
#include <mutex>

// A call that tests put in a worker's way, to hold it at a point of its work or to change a file
// meanwhile; the program itself sets none. A test sets its call while a worker of the test before
// may still come to that point, so the call is set and taken under a lock, and a worker runs the
// call it took, which lives on until it returns however soon another call replaces it. The call
// runs outside the lock, so a call that holds the worker holds no one who sets the next.
class TestHook
{
public:
    using Call = std::function<void()>;

    // Replaces the call; an empty one removes it.
    void set(Call call);
    // Runs the call set, if any.
    void run() const;
    // Whether a call is set.
    bool isSet() const;

    // A hook for a function-local static to hold, never destroyed: a worker the exit does not wait
    // for may still come to it.
    static TestHook& lasting();

private:
    mutable std::mutex m_lock;
    std::shared_ptr<const Call> m_call;
};
