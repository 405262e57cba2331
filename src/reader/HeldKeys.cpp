/*
 * Tracks held keys with an application-wide event filter. Presses that are not auto-repeats add a
 * key and releases remove it. The window's activation and deactivation empty the set. The filter
 * returns false, so each event still reaches its target.
 */
#include "reader/HeldKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

HeldKeys::HeldKeys(QWidget* window) : QObject(window), m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat())
            break;
        if (event->type() == QEvent::KeyPress)
            m_down.insert(key->key());
        else
            m_down.remove(key->key());
        break;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (watched == m_window)
            m_down.clear();
        break;
    default:
        break;
    }
    return false;
}
