#pragma once

class QEventLoop;
class QTimer;

// The local event loop in which the window's thread waits (BackgroundWork, Wakeup): timers, queued
// calls and repaints run in it, while the user's input (clicks, keys, a window's close) is held
// until the wait is over, as it was when the work ran in place. A step that must not act while
// that input is held back, such as a reader's question at its start, is put off (putsOff): a close
// held by the wait would reach its window only once the question is up.
class WaitLoop
{
public:
    // What becomes of the user's input during the wait: held, the quit among it, for the program's
    // own work, which ends by itself (left in the window system's queue, all but drag and drop, which
    // the window system hands on at once and so goes on); or held but the
    // quit, which is acted on at once, for work that may hang to a tool's time limit and that the
    // quit stops (HeldInput keeps the rest meanwhile, and lets the input of a window that answers
    // during the waits through).
    enum class Input
    {
        Held,
        HeldButTheQuit
    };

    // Runs the loop until it quits, holding the user's input meanwhile as given.
    static void run(QEventLoop& loop, Input input = Input::Held);
    // Whether the window's thread is inside such a wait now, however deep.
    static bool running();
    // Puts off a step, timed by the timer, that must not act inside a wait: while one runs, the
    // timer is started again, so that the step comes after the wait and the input it held. Whether
    // the step was put off.
    static bool putsOff(QTimer& step);
};
