/*
 * Runs a local event loop and counts the waits nested inside one another, so running() and
 * putsOff() can tell whether any wait is active; HeldButTheQuit brackets the loop with HeldInput's
 * begin and end.
 */
#include "controls/WaitLoop.h"

#include "controls/HeldInput.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// Only the window's thread runs these loops.
int& depth()
{
    static int waits = 0;
    return waits;
}
} // namespace

void WaitLoop::run(QEventLoop& loop, Input input)
{
    ++depth();
    if (input == Input::HeldButTheQuit) {
        HeldInput::waitBegins();
        loop.exec();
        HeldInput::waitEnds();
    } else {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    --depth();
}

bool WaitLoop::running()
{
    return depth() > 0;
}

bool WaitLoop::putsOff(QTimer& step)
{
    if (!running())
        return false;
    step.start();
    return true;
}
