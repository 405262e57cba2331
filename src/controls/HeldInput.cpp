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
// out of it and put back, which no public interface does.
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <deque>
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

// The kind of the window system's input, as the toolkit's events of it are of.
UserInput::Kind kindOf(const Event* event)
{
    using Kind = UserInput::Kind;
    switch (event->type) {
    case WindowSystem::Close:
        return Kind::Close;
    case WindowSystem::Enter:
    case WindowSystem::Leave:
    case WindowSystem::TabletEnterProximity:
    case WindowSystem::TabletLeaveProximity:
        return Kind::EnterLeave;
    case WindowSystem::Mouse:
        return static_cast<const WindowSystem::MouseEvent*>(event)->buttonType == QEvent::MouseMove
                   ? Kind::PointerMoves
                   : Kind::Pointer;
    case WindowSystem::Wheel:
        return Kind::Wheel;
    case WindowSystem::Key:
        return Kind::Keys;
    case WindowSystem::Touch:
        return Kind::Touch;
    case WindowSystem::Tablet:
        return Kind::Tablet;
    case WindowSystem::ContextMenu:
        return Kind::ContextMenu;
    default:
        return Kind::Other;
    }
}

// A copy of the user's input, to keep, of each type of the window system's event that input of a
// kind kept comes in.
std::unique_ptr<Event> copyOfInput(const Event* event)
{
    switch (event->type) {
    case WindowSystem::Close:
        return copyAs<WindowSystem::CloseEvent>(event);
    case WindowSystem::Enter:
        return copyAs<WindowSystem::EnterEvent>(event);
    case WindowSystem::Leave:
        return copyAs<WindowSystem::LeaveEvent>(event);
    case WindowSystem::Mouse:
        return copyAs<WindowSystem::MouseEvent>(event);
    case WindowSystem::Wheel:
        return copyAs<WindowSystem::WheelEvent>(event);
    case WindowSystem::Key:
        return copyAs<WindowSystem::KeyEvent>(event);
    case WindowSystem::Touch:
        return copyAs<WindowSystem::TouchEvent>(event);
    case WindowSystem::Tablet:
        return copyAs<WindowSystem::TabletEvent>(event);
    case WindowSystem::TabletEnterProximity:
        return copyAs<WindowSystem::TabletEnterProximityEvent>(event);
    case WindowSystem::TabletLeaveProximity:
        return copyAs<WindowSystem::TabletLeaveProximityEvent>(event);
    case WindowSystem::ContextMenu:
        return copyAs<WindowSystem::ContextMenuEvent>(event);
    default:
        return nullptr;
    }
}

// The window the user's input is for; null for input of no window.
const QWindow* windowOf(const Event* event)
{
    switch (event->type) {
    case WindowSystem::Close:
        return static_cast<const WindowSystem::CloseEvent*>(event)->window;
    case WindowSystem::Enter:
        return static_cast<const WindowSystem::EnterEvent*>(event)->enter;
    case WindowSystem::Leave:
        return static_cast<const WindowSystem::LeaveEvent*>(event)->leave;
    case WindowSystem::ContextMenu:
        return static_cast<const WindowSystem::ContextMenuEvent*>(event)->window;
    case WindowSystem::Mouse:
    case WindowSystem::Wheel:
    case WindowSystem::Key:
    case WindowSystem::Touch:
    case WindowSystem::Tablet:
        return static_cast<const WindowSystem::UserEvent*>(event)->window;
    default:
        return nullptr;
    }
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
        // A type of event that a later toolkit brings for a kind kept goes on rather than be lost.
        std::unique_ptr<Event> copy = copyOfInput(event);
        if (!copy)
            return QWindowSystemEventHandler::sendEvent(event);
        if (!m_dropping)
            m_kept.push_back(std::move(copy));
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
        const QWindow* window = windowOf(event);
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
