#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QWheelEvent>
#include <QWidget>

// A wheel turn down over the widget, as the user makes it.
inline void turnWheel(QWidget* widget)
{
    const QPoint at(10, 10);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
}
