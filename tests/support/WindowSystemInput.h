#pragma once

#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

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

inline void mouseClick(QWindow* window, QPoint at)
{
    const QPointF global = window->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
}

// The window system's close of the window, as its close box asks for it.
inline void close(QWindow* window)
{
    QWindowSystemInterface::handleCloseEvent(window);
}

} // namespace WindowSystemInput
