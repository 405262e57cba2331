#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class QDropEvent;
class QMimeData;

// A drag the user made and ended before the window's thread took its input in (the input was held
// during a wait), so that no drag of the toolkit can run for it: the button was let go long ago.
// It brings the drag's data, within this program, to the widgets under the pointer's path as the
// toolkit's own drag brings it: the widget under each point that takes drops (or its nearest parent
// that does, up to its window) gets an enter and a move, a move at each later point, a leave once
// the pointer goes to another, and at the button's release the drop, if the widget there took the
// last move, else a leave. Only this program's widgets can take the drop; elsewhere it goes nowhere.
class PastDrag
{
public:
    // The data lives as long as the drag.
    PastDrag(const QMimeData& data, Qt::DropActions actions, Qt::KeyboardModifiers modifiers);

    // The pointer at a point of the screen, the button held.
    void moveTo(QPoint global);
    // The button let go at a point of the screen, the pointer moved there first if it was elsewhere.
    void dropAt(QPoint global);

private:
    static QWidget* targetAt(QPoint global);
    void enter(QWidget* widget, QPoint global);
    void leave();
    void answered(const QDropEvent& event);

    const QMimeData& m_data;
    const Qt::DropActions m_actions;
    const Qt::KeyboardModifiers m_modifiers;
    std::optional<QPoint> m_pointer;
    QPointer<QWidget> m_target;
    // The target's last answer: whether it takes the drop there, and how.
    bool m_taken = false;
    Qt::DropAction m_action = Qt::IgnoreAction;
};
