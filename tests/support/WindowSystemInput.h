#pragma once

#include <QWindow>

#include <algorithm>

#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

// The user's input as the window system brings it: queued for the event loop to take in, so that a
// wait which leaves the window system's input where it is (WaitLoop) holds it. QTest's own input
// reaches a window at once, past any wait.
namespace WindowSystemInput {

inline void keyClick(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString())
{
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
}

// The window system's clock, in the milliseconds its input is stamped with.
inline ulong now()
{
    return QWindowSystemInterfacePrivate::eventTime.elapsed();
}

// The latest time the pointer's input was stamped with, for a test to let the clock pass it before
// input that is to count apart from it.
inline ulong& latestStamp()
{
    static ulong stamp = 0;
    return stamp;
}

// The left button pressed or released, or the pointer moved with the buttons held, at a point of the
// window, stamped with the time given.
inline void mouse(QWindow* window, QPoint at, QEvent::Type type, ulong timestamp,
                  Qt::MouseButtons held = Qt::NoButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : held;
    QWindowSystemInterface::handleMouseEvent(window, timestamp, at, window->mapToGlobal(at), buttons, button,
                                             type);
    latestStamp() = std::max(latestStamp(), timestamp);
}

inline void mouseClick(QWindow* window, QPoint at, ulong timestamp = now())
{
    mouse(window, at, QEvent::MouseButtonPress, timestamp);
    mouse(window, at, QEvent::MouseButtonRelease, timestamp);
}

// The left button pressed at one point, held for the milliseconds given and let go at another,
// the pointer moving between them in even steps of place and time.
inline void mouseDrag(QWindow* window, QPoint from, QPoint to, ulong held = 0)
{
    constexpr int kSteps = 4;
    const ulong pressedAt = now();
    mouse(window, from, QEvent::MouseButtonPress, pressedAt);
    for (int step = 1; step <= kSteps; ++step)
        mouse(window, from + (to - from) * step / kSteps, QEvent::MouseMove, pressedAt + held * step / kSteps,
              Qt::LeftButton);
    mouse(window, to, QEvent::MouseButtonRelease, pressedAt + held);
}

// The window system's close of the window, as its close box asks for it.
inline void close(QWindow* window)
{
    QWindowSystemInterface::handleCloseEvent(window);
}

// The window system tells the toolkit that none of the program's windows is active any more: as a
// window manager leaves it when it refuses the toolkit's hand-back of the focus to a modal window,
// the focus staying on the window the user clicked, which the modal window blocks.
inline void noWindowActive()
{
    QWindowSystemInterface::handleWindowActivated(nullptr, Qt::ActiveWindowFocusReason);
}

} // namespace WindowSystemInput
