#include "controls/HeldInput.h"

#include "Logging.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// The window system's queue as the toolkit holds it: what this program waits beside must be taken
// out of it and put back, which no public interface does; and whether a modal window blocks a
// window, as the toolkit judges it when it takes in that window's input.
#include <private/qwindow_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace {

using WindowSystem = QWindowSystemInterfacePrivate;
using Event = WindowSystem::WindowSystemEvent;

// A copy of the window system's event of the type given: the queue deletes the event it hands out
// as soon as it has been handled, and the copy goes back into the queue later.
template <typename Type> std::unique_ptr<Event> copyAs(const Event* event)
{
    return std::make_unique<Type>(*static_cast<const Type*>(event));
}

// The window of the window system's event of the type given, as most of them name it.
template <typename Type> const QWindow* windowOfA(const Event* event)
{
    return static_cast<const Type*>(event)->window;
}

const QWindow* noWindow(const Event*)
{
    return nullptr;
}

// Each type of the window system's event that brings the user's input: the kind of input it brings
// (a mouse's moves told apart from its buttons by kindOf), how a copy of it to keep is made, and
// the window it is for.
struct InputType
{
    int type;
    UserInput::Kind kind;
    std::unique_ptr<Event> (*copy)(const Event*);
    const QWindow* (*window)(const Event*);
};

constexpr InputType kInputTypes[] = {
    {WindowSystem::Close, UserInput::Kind::Close, &copyAs<WindowSystem::CloseEvent>,
     &windowOfA<WindowSystem::CloseEvent>},
    {WindowSystem::Enter, UserInput::Kind::EnterLeave, &copyAs<WindowSystem::EnterEvent>,
     [](const Event* e) -> const QWindow* { return static_cast<const WindowSystem::EnterEvent*>(e)->enter; }},
    {WindowSystem::Leave, UserInput::Kind::EnterLeave, &copyAs<WindowSystem::LeaveEvent>,
     [](const Event* e) -> const QWindow* { return static_cast<const WindowSystem::LeaveEvent*>(e)->leave; }},
    {WindowSystem::Mouse, UserInput::Kind::Pointer, &copyAs<WindowSystem::MouseEvent>,
     &windowOfA<WindowSystem::UserEvent>},
    {WindowSystem::Wheel, UserInput::Kind::Wheel, &copyAs<WindowSystem::WheelEvent>,
     &windowOfA<WindowSystem::UserEvent>},
    {WindowSystem::Key, UserInput::Kind::Keys, &copyAs<WindowSystem::KeyEvent>,
     &windowOfA<WindowSystem::UserEvent>},
    {WindowSystem::Touch, UserInput::Kind::Touch, &copyAs<WindowSystem::TouchEvent>,
     &windowOfA<WindowSystem::UserEvent>},
    {WindowSystem::Tablet, UserInput::Kind::Tablet, &copyAs<WindowSystem::TabletEvent>,
     &windowOfA<WindowSystem::UserEvent>},
    {WindowSystem::TabletEnterProximity, UserInput::Kind::EnterLeave,
     &copyAs<WindowSystem::TabletEnterProximityEvent>, &noWindow},
    {WindowSystem::TabletLeaveProximity, UserInput::Kind::EnterLeave,
     &copyAs<WindowSystem::TabletLeaveProximityEvent>, &noWindow},
    {WindowSystem::ContextMenu, UserInput::Kind::ContextMenu, &copyAs<WindowSystem::ContextMenuEvent>,
     &windowOfA<WindowSystem::ContextMenuEvent>},
};

// The row of the event's type; null for an event that brings no input this program knows.
const InputType* inputTypeOf(const Event* event)
{
    const auto row = std::find_if(std::begin(kInputTypes), std::end(kInputTypes),
                                  [event](const InputType& t) { return t.type == event->type; });
    return row == std::end(kInputTypes) ? nullptr : row;
}

// The kind of the window system's input, as the toolkit's events of it are of.
UserInput::Kind kindOf(const Event* event)
{
    const InputType* type = inputTypeOf(event);
    if (!type)
        return UserInput::Kind::Other;
    const bool moves = event->type == WindowSystem::Mouse &&
                       static_cast<const WindowSystem::MouseEvent*>(event)->buttonType == QEvent::MouseMove;
    return moves ? UserInput::Kind::PointerMoves : type->kind;
}

// The input as the application judges a quit by: a window's close, or a key press.
std::optional<HeldInput::Input> mayBeQuit(const Event* event)
{
    switch (kindOf(event)) {
    case UserInput::Kind::Close:
        return HeldInput::Input{
            UserInput::Kind::Close, static_cast<const WindowSystem::CloseEvent*>(event)->window, {}};
    case UserInput::Kind::Keys: {
        const auto* key = static_cast<const WindowSystem::KeyEvent*>(event);
        if (key->keyType != QEvent::KeyPress)
            return std::nullopt;
        return HeldInput::Input{UserInput::Kind::Keys, key->window,
                                QKeyCombination(key->modifiers, Qt::Key(key->key))};
    }
    default:
        return std::nullopt;
    }
}

// Keys pressed over a window that a modal window blocks: the toolkit drops them as it takes them in
// (a shortcut of the modal window's own aside), and so they are dropped as they come, not kept.
// Kept, they would go back only once the last wait ends, which may be after the modal window has
// gone: the import window closes inside a wait that began before it, and a Ctrl+Q it kept from the
// library window would then quit.
bool areKeysOverABlockedWindow(const Event* event)
{
    if (kindOf(event) != UserInput::Kind::Keys)
        return false;
    QWindow* window = static_cast<const WindowSystem::KeyEvent*>(event)->window.data();
    return window && QWindowPrivate::get(window)->blockedByModalWindow;
}

// Takes the user's input out of the window system's queue while a wait runs, as the queue hands it
// out, and puts it back at the queue's head once the last wait has ended. The input method's text
// comes to its receiver straight, not through the queue, and is kept beside it.
class Holder : public QObject, public QWindowSystemEventHandler
{
public:
    using QObject::QObject;

    HeldInput::IsQuit isQuit;
    // The windows whose input goes on during the waits.
    QList<QPointer<QWidget>> answering;

    void begin()
    {
        if (m_waits++ > 0)
            return;
        WindowSystem::installWindowSystemEventHandler(this);
        // The toolkit hands its queue to one handler at a time: with another in its place, the
        // user's input goes on at once during the wait, as the quit does.
        if (WindowSystem::eventHandler != this && !std::exchange(m_toldQueueHeld, true))
            qCWarning(lcControls) << "The user's input is not held during waits for outside tools: another "
                                     "handler holds the window system's queue";
        qApp->installEventFilter(this);
    }

    void end()
    {
        if (--m_waits > 0)
            return;
        qApp->removeEventFilter(this);
        WindowSystem::removeWindowSystemEventhandler(this);
        giveBack();
        m_dropping = false;
    }

    void drop()
    {
        if (m_waits == 0)
            return;
        m_dropping = true;
        m_kept.clear();
        m_texts.clear();
    }

    bool sendEvent(Event* event) override
    {
        if (UserInput::duringAWait(kindOf(event)) == UserInput::DuringAWait::GoesOn || letThrough(event))
            return QWindowSystemEventHandler::sendEvent(event);
        // A kind kept comes in a type of event of the table's.
        if (!m_dropping && !areKeysOverABlockedWindow(event))
            m_kept.push_back(inputTypeOf(event)->copy(event));
        return true;
    }

protected:
    // An input method's text is the one input that comes to its widget straight, not through the
    // queue.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const UserInput::Kind kind = UserInput::kindOf(*event);
        if (kind != UserInput::Kind::InputMethodText ||
            UserInput::duringAWait(kind) == UserInput::DuringAWait::GoesOn)
            return false;
        if (!m_dropping)
            m_texts.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

private:
    bool letThrough(const Event* event) const
    {
        const std::optional<HeldInput::Input> input = mayBeQuit(event);
        return (input && isQuit && isQuit(*input)) || isForAnAnsweringWindow(event);
    }

    bool isForAnAnsweringWindow(const Event* event) const
    {
        const InputType* type = inputTypeOf(event);
        const QWindow* window = type ? type->window(event) : nullptr;
        return window && std::ranges::any_of(answering, [window](const QPointer<QWidget>& widget) {
                   return widget && widget->windowHandle() == window;
               });
    }

    // Into the queue again, ahead of whatever came since, in the order it came; the event loop takes
    // it in as soon as no wait leaves it there. The texts follow, to receivers still there.
    void giveBack()
    {
        for (; !m_kept.empty(); m_kept.pop_back())
            WindowSystem::windowSystemEventQueue.prepend(m_kept.back().release());
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
        for (Text& text : std::exchange(m_texts, {})) {
            if (text.receiver)
                QCoreApplication::postEvent(text.receiver, text.event.release());
        }
    }

    struct Text
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    int m_waits = 0;
    bool m_toldQueueHeld = false;
    // The program quits: nothing is kept until the last wait ends.
    bool m_dropping = false;
    std::deque<std::unique_ptr<Event>> m_kept;
    std::deque<Text> m_texts;
};

Holder& holder()
{
    static Holder* const made = new Holder(qApp);
    return *made;
}

} // namespace

HeldInput::Answering::Answering(QWidget* window) : m_window(window)
{
    holder().answering << window;
}

HeldInput::Answering::~Answering()
{
    holder().answering.removeIf(
        [this](const QPointer<QWidget>& window) { return !window || window == m_window; });
}

void HeldInput::setIsQuit(IsQuit isQuit)
{
    holder().isQuit = std::move(isQuit);
}

void HeldInput::waitBegins()
{
    holder().begin();
}

void HeldInput::waitEnds()
{
    holder().end();
}

void HeldInput::dropAll()
{
    holder().drop();
}
