#pragma once

#include "controls/UserInput.h"

#include <QKeyCombination>

#include <functional>

class QWidget;
class QWindow;

// The user's input during a wait that the quit must reach: an outside tool may hang to its time
// limit, and only the quit stops it. The wait for the program's own work leaves the window system's
// input in the window system's queue until it is over (WaitLoop); this one takes it out of that
// queue as it comes, lets a quit (the application says what is one) through at once, and the input
// of a window that answers during the waits (Answering), and puts what it keeps back at the head of
// the queue, in the order it came, when the wait ends. The input is then taken in once, by the
// toolkit as the window system brought it, only later: each click selects what it was made on, a
// double-click counts by the times of its own clicks, a key goes to what has the focus then, a
// window's close comes again. Kept so, nothing the user did meanwhile is turned into the toolkit's
// events before its time, as events made early would already hold the state of the input that came
// after them. Window's thread only.
//
// What is kept and what goes on at once is the table's of UserInput (DuringAWait), kind by kind:
// the text an input method makes of keys it took before the wait is kept beside the rest and given
// back after it. Keys pressed over a window that a modal window blocks are dropped as they come, as
// the toolkit drops them: given back, they could act once the modal window has gone. Once the
// program quits (dropAll), nothing is kept any more: what was, and what comes until the last wait
// ends, is dropped, as it would act on a program that is ending.
class HeldInput
{
public:
    // What of the window system's input may ask the program to quit: the window system's close of a
    // window (UserInput::Kind::Close), or keys pressed over one (UserInput::Kind::Keys).
    struct Input
    {
        UserInput::Kind kind;
        const QWindow* window;
        QKeyCombination keys; // a key press's key and modifiers
    };
    // Whether the input asks the program to quit. None does until the application says so.
    using IsQuit = std::function<bool(const Input& input)>;
    static void setIsQuit(IsQuit isQuit);

    // While one lives, the user's input to its window goes on during these waits: an
    // application-modal window, which alone takes the user's input while it is up, and whose Cancel
    // stops the work waited for (the import's).
    class Answering
    {
    public:
        explicit Answering(QWidget* window);
        ~Answering();
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;

    private:
        QWidget* const m_window;
    };

    // A wait that lets the quit through begins, or ends; once the last ends, what was kept goes back.
    static void waitBegins();
    static void waitEnds();
    // The program quits inside such a wait: the input kept is dropped, not given back, and so is the
    // input that comes until the last wait ends (a click on a command would start work the quit
    // refuses). Outside these waits it does nothing.
    static void dropAll();
};
