#pragma once

class QEventLoop;

// The local event loop in which the window's thread waits (BackgroundWork, Wakeup): timers, queued
// calls and repaints run in it, while the user's input (clicks, keys, a window's close) is held
// until the wait is over, as it was when the work ran in place. A step that must not act while
// that input is held back, such as a reader's question at its start, asks whether a wait is
// running and puts itself off: a close held by the wait would reach its window only once the
// question is up.
class WaitLoop
{
public:
    // What becomes of a quit the user asks for during the wait: held with the rest of the input, for
    // the program's own work, which ends by itself; or acted on at once, for an outside tool, which
    // may hang to its time limit and which the quit stops (HeldInput keeps the rest meanwhile).
    enum class Quit
    {
        Held,
        ActedOn
    };

    // Runs the loop until it quits, holding the user's input meanwhile.
    static void run(QEventLoop& loop, Quit quit = Quit::Held);
    // Whether the window's thread is inside such a wait now, however deep.
    static bool running();
};
