#pragma once

#include <QTest>
#include <QWidget>

// A double-click ended as the user ends one, by letting the button go. QTest's own double-click on a
// widget sends the second press alone, and QTest then takes the button as held: every later move
// it makes, in this test or the next, is a drag.
inline void doubleClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                        QPoint pos = {})
{
    QTest::mouseDClick(widget, button, modifiers, pos);
    QTest::mouseRelease(widget, button, modifiers, pos);
}
