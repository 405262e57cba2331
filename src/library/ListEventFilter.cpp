/*
 * Hands the events that reach a list's viewport to the owner's handlers. filter() sorts events by
 * type; presses, menu requests and drags each have a helper that also decides whether the list
 * still sees the event.
 */
#include "library/ListEventFilter.h"

#include "library/BookmarkList.h"
#include "library/DraggedText.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

ListEventFilter::ListEventFilter(QListWidget* list, Handlers handlers)
    : m_list(list), m_on(std::move(handlers))
{
    // Drag and mouse events go to the viewport, not the list, so it is the viewport that must take
    // drops and report moves made with no button held.
    rows()->setAcceptDrops(true);
    rows()->setMouseTracking(true);
}

QWidget* ListEventFilter::rows() const
{
    return m_list->viewport();
}

bool ListEventFilter::filter(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (m_on.MouseMove)
            m_on.MouseMove(at.x(), at.y());
        // False lets the list still see the move, for its own hover handling.
        return false;
    }
    case QEvent::Leave:
        if (m_on.MouseExit)
            m_on.MouseExit();
        return false;
    case QEvent::MouseButtonPress:
        return pressed(event);
    case QEvent::MouseButtonDblClick:
        // Only a left-button double click reaches the handler; the list sees every double click.
        if (m_on.DoubleClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_on.DoubleClick();
        return false;
    case QEvent::ContextMenu:
        return menuRequested(event);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return dragged(event);
    default:
        return false;
    }
}

bool ListEventFilter::pressed(QEvent* event)
{
    if (!m_on.CellClick)
        return false;
    const auto* click = static_cast<QMouseEvent*>(event);
    const QPoint at = click->position().toPoint();
    const int row = m_list->indexAt(at).row();
    // An invalid index gives row -1, which becomes the row count. With 5 rows, a click below the
    // last row reports row 5.
    return m_on.CellClick(row < 0 ? m_list->count() : row, at.x(), at.y(),
                          BookmarkList::isContextualClick(*click));
}

bool ListEventFilter::menuRequested(QEvent* event)
{
    if (!m_on.ConstructContextualMenu)
        return false;
    // Whatever the list does not offer goes nowhere else: the window offers no menu of its own.
    const auto* request = static_cast<QContextMenuEvent*>(event);
    QMenu menu;
    if (m_on.ConstructContextualMenu(&menu, request->pos().x(), request->pos().y()))
        menu.exec(request->globalPos());
    // True even when no menu is shown, so the request never goes on to the window.
    return true;
}

bool ListEventFilter::dragged(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        if (m_on.DragEnter)
            m_on.DragEnter();
        // Qt sends no moves or drop for a drag whose entry was refused, so only text drags go on.
        event->setAccepted(DraggedText::isCarriedBy(static_cast<QDropEvent*>(event)->mimeData()));
        return true;
    case QEvent::DragMove: {
        const QPoint at = static_cast<QDragMoveEvent*>(event)->position().toPoint();
        // With no DragOver handler every position is accepted.
        event->setAccepted(!(m_on.DragOver && m_on.DragOver(at.x(), at.y())));
        return true;
    }
    // Only Drop reaches this case, because filter() sends dragged() just the three drag events.
    default: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        if (m_on.DropObject)
            m_on.DropObject(drop->mimeData());
        return true;
    }
    }
}
