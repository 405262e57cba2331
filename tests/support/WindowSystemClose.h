#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

// Closes a shown window as the window system does when the user closes it: through its window on
// the window system's side, so that the widget takes a spontaneous close. QWidget::close() is the
// program's own close.
inline void closeAsTheWindowSystemDoes(QWidget* window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}
