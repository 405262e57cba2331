#include "controls/UserInput.h"

#include <QEvent>

#include <cstddef>
#include <iterator>

namespace UserInput {

namespace {

struct Handling
{
    Kind kind;
    WithAQuestionUp question;
    DuringAWait wait;
};

using Question = WithAQuestionUp;
using Wait = DuringAWait;

// A row for each kind, in the order of the kinds, with what a question and a wait the quit reaches
// do with it, and why. The program's own waits (WaitLoop::Input::Held) read no row: they leave the
// user's input in the window system's queue until they end (Qt's ExcludeUserInputEvents), as their
// work ends by itself within a moment; all but drag and drop, which the window system hands on at
// once, so that it goes on during them as its row says.
constexpr Handling kHandlings[] = {
    // A question takes the keys, as a modal box would: the user answers it, with Return or Escape
    // among them. A wait keeps them, so that a key reaches what has the focus once it is over, and
    // the quit's keys go on.
    {Kind::Keys, Question::OnlyTheQuestion, Wait::Kept},
    // Keys too, made into text by an input method, which sends it straight to its widget: a wait
    // keeps it beside the rest, and gives it back after it.
    {Kind::InputMethodText, Question::OnlyTheQuestion, Wait::Kept},
    // A click elsewhere would act beside a question that is still to be answered. Kept by a wait, a
    // click selects what it was made on once the wait is over, and a double-click counts by the
    // times of its own clicks.
    {Kind::Pointer, Question::OnlyTheQuestion, Wait::Kept},
    // A move alone acts on nothing but what the pointer is over, so it goes on beside a question;
    // a wait keeps it among the clicks, whose drags it makes.
    {Kind::PointerMoves, Question::GoesOn, Wait::Kept},
    {Kind::Wheel, Question::OnlyTheQuestion, Wait::Kept},
    {Kind::Touch, Question::OnlyTheQuestion, Wait::Kept},
    {Kind::Tablet, Question::OnlyTheQuestion, Wait::Kept},
    // A context menu's commands would act beside the question.
    {Kind::ContextMenu, Question::OnlyTheQuestion, Wait::Kept},
    // Every window still closes beside a question (Qt's modality would drop the window system's
    // close of a window it blocks): a reader's close ends its question unanswered, the library
    // window's quits. A wait keeps a close but the quit's, and it comes again once the wait is over.
    {Kind::Close, Question::GoesOn, Wait::Kept},
    // The pointer's coming and going acts on nothing; a wait keeps it in order among the moves.
    {Kind::EnterLeave, Question::GoesOn, Wait::Kept},
    // A drop beside a question would act on the window under it (an import). The window system
    // wants a drag's answer at once, so no wait can keep one: it goes on.
    {Kind::DragAndDrop, Question::OnlyTheQuestion, Wait::GoesOn},
    // What the user did not make (a window shown, resized, activated) goes on, and so does what the
    // program does not know, rather than be lost.
    {Kind::Other, Question::GoesOn, Wait::GoesOn},
};

constexpr std::size_t kKinds = std::size_t(Kind::Other) + 1;

// Every kind has its one row where its value says, so a kind's row is found by its value and no
// look-up runs past the table.
constexpr bool eachKindHasItsRow()
{
    if (std::size(kHandlings) != kKinds)
        return false;
    for (std::size_t at = 0; at < kKinds; ++at) {
        if (kHandlings[at].kind != Kind(at))
            return false;
    }
    return true;
}
static_assert(eachKindHasItsRow(), "a kind of input has no row, or more than one, or one out of place");

constexpr const Handling& handlingOf(Kind kind)
{
    return kHandlings[std::size_t(kind)];
}

// A wait keeps a copy of the window system's event, to give back (HeldInput): no such event brings
// a drag, and one of a kind not known has no copy to keep.
static_assert(handlingOf(Kind::DragAndDrop).wait == Wait::GoesOn, "a wait cannot keep a drag");
static_assert(handlingOf(Kind::Other).wait == Wait::GoesOn, "a wait cannot keep input it does not know");

} // namespace

WithAQuestionUp withAQuestionUp(Kind kind)
{
    return handlingOf(kind).question;
}

DuringAWait duringAWait(Kind kind)
{
    return handlingOf(kind).wait;
}

Kind kindOf(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return Kind::Keys;
    case QEvent::InputMethod:
        return Kind::InputMethodText;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return Kind::Pointer;
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::HoverMove:
    case QEvent::TabletMove:
        return Kind::PointerMoves;
    case QEvent::Wheel:
        return Kind::Wheel;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return Kind::Touch;
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return Kind::Tablet;
    case QEvent::ContextMenu:
        return Kind::ContextMenu;
    case QEvent::Close:
        return Kind::Close;
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::DragLeave:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
        return Kind::EnterLeave;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return Kind::DragAndDrop;
    default:
        return Kind::Other;
    }
}

bool isClosedByTheUser(const QEvent& event)
{
    return kindOf(event) == Kind::Close && event.spontaneous();
}

} // namespace UserInput
