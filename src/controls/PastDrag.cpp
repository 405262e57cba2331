/*
 * Replays a finished drag point by point. Each point looks up the target, swapping targets with a
 * leave and then an enter, and sends it a move. The target's last answer, kept in m_taken and
 * m_action, then decides at the release between a drop and a leave.
 */
#include "controls/PastDrag.h"

#include <QApplication>
#include <QDropEvent>

#include <utility>

PastDrag::PastDrag(const QMimeData& data, Qt::DropActions actions, Qt::KeyboardModifiers modifiers)
    : m_data(data), m_actions(actions), m_modifiers(modifiers)
{
}

void PastDrag::moveTo(QPoint global)
{
    m_pointer = global;
    QWidget* const widget = targetAt(global);
    // When another widget, or none, is under the pointer, the old target hears its leave first;
    // with none, no widget hears this point.
    if (widget != m_target) {
        leave();
        if (!widget)
            return;
        enter(widget, global);
    }
    // A handler may have closed the target meanwhile.
    if (!m_target)
        return;
    QDragMoveEvent move(m_target->mapFromGlobal(global), m_actions, &m_data, Qt::LeftButton, m_modifiers);
    move.setDropAction(m_action);
    // Preset with the last answer, so a handler that neither accepts nor ignores the move leaves
    // that answer standing.
    move.setAccepted(m_taken);
    QApplication::sendEvent(m_target, &move);
    answered(move);
}

void PastDrag::dropAt(QPoint global)
{
    if (m_pointer != global)
        moveTo(global);
    if (!m_target || !m_taken) {
        leave();
        return;
    }
    // Cleared before the drop is sent, so no later call sends a leave to a widget that took the
    // drop.
    const QPointer<QWidget> target = std::exchange(m_target, nullptr);
    QDropEvent drop(target->mapFromGlobal(global), m_actions, &m_data, Qt::NoButton, m_modifiers);
    QApplication::sendEvent(target, &drop);
}

QWidget* PastDrag::targetAt(QPoint global)
{
    QWidget* widget = QApplication::widgetAt(global);
    // Climbs to the nearest parent that takes drops and stops at the window, which counts only if
    // it takes drops itself.
    while (widget && !widget->isWindow() && !widget->acceptDrops())
        widget = widget->parentWidget();
    return widget && widget->acceptDrops() ? widget : nullptr;
}

// The widget becomes the target whatever it answers, as under the toolkit's drag: it hears the
// moves that follow, and a leave.
void PastDrag::enter(QWidget* widget, QPoint global)
{
    m_target = widget;
    QDragEnterEvent enter(widget->mapFromGlobal(global), m_actions, &m_data, Qt::LeftButton, m_modifiers);
    QApplication::sendEvent(widget, &enter);
    answered(enter);
}

void PastDrag::leave()
{
    m_taken = false;
    m_action = Qt::IgnoreAction;
    const QPointer<QWidget> target = std::exchange(m_target, nullptr);
    if (!target)
        return;
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
}

void PastDrag::answered(const QDropEvent& event)
{
    m_taken = event.isAccepted();
    m_action = m_taken ? event.dropAction() : Qt::IgnoreAction;
}
