#include "catalogue/TestHook.h"

void TestHook::set(Call call)
{
    std::shared_ptr<const Call> replaced = call ? std::make_shared<const Call>(std::move(call)) : nullptr;
    const std::lock_guard guard(m_lock);
    // The call replaced goes once the lock is let go, or with the last worker still running it.
    m_call.swap(replaced);
}

void TestHook::run() const
{
    std::shared_ptr<const Call> call;
    {
        const std::lock_guard guard(m_lock);
        call = m_call;
    }
    if (call)
        (*call)();
}

bool TestHook::isSet() const
{
    const std::lock_guard guard(m_lock);
    return m_call != nullptr;
}

TestHook& TestHook::lasting()
{
    return *new TestHook;
}
