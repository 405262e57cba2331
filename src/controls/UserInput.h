#pragma once

class QEvent;

// The kinds of the user's input, and what becomes of each while a question is up over a window
// (QuestionGate) and while the window's thread waits for work the quit stops (HeldInput). One
// table (UserInput.cpp) holds both, each row with its reason; the quit itself goes on in any wait
// whatever its kind (the application says what is one), and so does the input of a window that
// answers during the waits (HeldInput::Answering).
namespace UserInput {

enum class Kind
{
    Keys,            // keys pressed and let go, and the shortcuts they make
    InputMethodText, // the text an input method makes of keys
    Pointer,         // a button pressed, let go or double-clicked
    PointerMoves,    // the pointer (a mouse, a tablet's pen) moved
    Wheel,
    Touch,
    Tablet,      // a pen pressed on a tablet or lifted
    ContextMenu, // the window system's request for a context menu
    Close,       // the window system's close of a window
    EnterLeave,  // the pointer, a drag or a pen coming into a window (or range) or leaving it
    DragAndDrop, // a drag coming in, moving over a window, dropped
    Other        // the window system's own requests (show, resize, activation), and what is not known
};

// Input of a kind to the windows while a question is up: it reaches only the questions on screen
// (and a modal box shown meanwhile), or it goes on to every window.
enum class WithAQuestionUp
{
    OnlyTheQuestion,
    GoesOn
};

// Input of a kind during a wait the quit reaches: kept, and given back in the order it came once
// the last such wait is over (dropped once the quit is acted on), or gone on at once.
enum class DuringAWait
{
    Kept,
    GoesOn
};

WithAQuestionUp withAQuestionUp(Kind kind);
DuringAWait duringAWait(Kind kind);

// The kind of the toolkit's event as it reaches a window or a widget.
Kind kindOf(const QEvent& event);
// Whether the event is the user's close of a window, through the window system, rather than the
// program's own close of it.
bool isClosedByTheUser(const QEvent& event);

} // namespace UserInput
