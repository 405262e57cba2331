#pragma once

#include "reader/PageJob.h"

#include <QFuture>
#include <QPromise>

#include <utility>

// The patience of printing and saving (PageJob) decided by the test for as long as it lives, so
// that the machine's speed never decides whether a command waits for its work or hands it over:
// held, a command waits for its whole work; told to, it runs out once a future of the test's ends
// (UnpackGate::arrived). The clock's patience comes back when it goes.
class HeldPatience
{
public:
    HeldPatience()
    {
        m_held.start();
        runOutWhen(m_held.future());
    }
    ~HeldPatience() { PageJob::setPatienceHold({}); }
    HeldPatience(const HeldPatience&) = delete;
    HeldPatience& operator=(const HeldPatience&) = delete;

    // From now on a command's patience runs out once the future given has ended.
    void runOutWhen(QFuture<void> end)
    {
        PageJob::setPatienceHold([end] { QFuture<void>(end).waitForFinished(); });
    }

private:
    QPromise<void> m_held;
};
