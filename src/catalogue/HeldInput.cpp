#include "catalogue/HeldInput.h"

#include "catalogue/WaitLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// What the window system brings its windows of the user's keys and pointer.
constexpr std::array kWindowSystemInput = {
    QEvent::KeyPress,
    QEvent::KeyRelease,
    QEvent::MouseButtonPress,
    QEvent::MouseButtonRelease,
    QEvent::MouseButtonDblClick,
    QEvent::MouseMove,
    QEvent::Wheel,
    QEvent::TouchBegin,
    QEvent::TouchUpdate,
    QEvent::TouchEnd,
    QEvent::TouchCancel,
    QEvent::TabletPress,
    QEvent::TabletRelease,
    QEvent::TabletMove,
    QEvent::Enter,
    QEvent::Leave,
};

bool isWindowSystemInput(const QObject* receiver, const QEvent* event)
{
    return receiver->isWindowType() && event->spontaneous() &&
           std::ranges::find(kWindowSystemInput, event->type()) != kWindowSystemInput.end();
}

// The window whose close the user asked the window system for, or null. A close the program asks
// for reaches the window in the same way but not as the window system's, and goes on.
QWidget* windowClosedByTheUser(QObject* receiver, const QEvent* event)
{
    if (event->type() != QEvent::Close || !event->spontaneous() || !receiver->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(receiver);
    return widget->isWindow() ? widget : nullptr;
}

// What the user's keys make once the window system's key is taken in: a shortcut's command, an
// input method's text. They go to their receivers straight, not through a window.
bool isMadeByKeys(const QEvent* event)
{
    return event->type() == QEvent::Shortcut || event->type() == QEvent::InputMethod;
}

} // namespace

HeldInput& HeldInput::instance()
{
    static auto* held = [] {
        auto* made = new HeldInput(qApp);
        // Nothing kept outlives the program's event loop: the quit has been acted on.
        connect(qApp, &QCoreApplication::aboutToQuit, made, [made] {
            made->m_kept.clear();
            made->listenWhileNeeded();
        });
        return made;
    }();
    return *held;
}

void HeldInput::setIsQuit(IsQuit isQuit)
{
    instance().m_isQuit = std::move(isQuit);
}

void HeldInput::waitBegins()
{
    HeldInput& held = instance();
    ++held.m_waits;
    held.listenWhileNeeded();
}

void HeldInput::waitEnds()
{
    HeldInput& held = instance();
    --held.m_waits;
    held.listenWhileNeeded();
}

void HeldInput::waitsOver()
{
    HeldInput& held = instance();
    if (!held.m_kept.empty())
        QTimer::singleShot(0, &held, &HeldInput::giveBack);
}

bool HeldInput::eventFilter(QObject* receiver, QEvent* event)
{
    if (!holding())
        return false;
    QWidget* closed = windowClosedByTheUser(receiver, event);
    if (!closed && !isWindowSystemInput(receiver, event) && !isMadeByKeys(event))
        return false;
    if (m_isQuit && m_isQuit(receiver, event))
        return false;
    if (!closed) {
        keep(receiver, event);
        return true;
    }
    // The window stays open, and is closed again as the window system asks, once given back.
    event->ignore();
    keep(closed->windowHandle(), event);
    return true;
}

bool HeldInput::holding() const
{
    // What a kept event brings about as it is given back goes on, unless it waits for a tool.
    if (m_giving > 0)
        return m_waits > 0;
    return m_waits > 0 || !m_kept.empty();
}

void HeldInput::keep(QObject* receiver, const QEvent* event)
{
    m_kept.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    // Kept only so as not to overtake older input, it goes as soon as it may.
    if (!WaitLoop::running())
        QTimer::singleShot(0, this, &HeldInput::giveBack);
}

void HeldInput::giveBack()
{
    // Input reaches the windows in the order it came, and never inside a wait: a wait begun meanwhile
    // keeps the rest until its end.
    while (!m_kept.empty() && !WaitLoop::running()) {
        const Kept next = std::move(m_kept.front());
        m_kept.pop_front();
        if (!next.receiver)
            continue;
        ++m_giving;
        QCoreApplication::sendEvent(next.receiver, next.event.get());
        --m_giving;
    }
    listenWhileNeeded();
}

void HeldInput::listenWhileNeeded()
{
    const bool needed = m_waits > 0 || !m_kept.empty();
    if (needed == m_listening)
        return;
    m_listening = needed;
    if (needed)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}
