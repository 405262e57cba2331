#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

// The window that says printing or saving goes on by itself, while it is up.
inline QProgressDialog* waitingWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* waiting = qobject_cast<QProgressDialog*>(window);
        if (waiting && waiting->isVisible())
            return waiting;
    }
    return nullptr;
}
