#pragma once

#include <functional>

class QEvent;
class QListWidget;
class QMenu;
class QMimeData;
class QWidget;

// Turns the events that reach a list's rows (its viewport) into its owner's handlers, in the form
// the library window's list handlers take, and makes the rows take dragged text and report the
// pointer's moves. The owner installs itself as the rows' event filter and hands their events on
// here; a handler left empty leaves its event to the list.
class ListEventFilter
{
public:
    struct Handlers
    {
        std::function<void(int x, int y)> MouseMove{};
        std::function<void()> MouseExit{};
        // A drag comes in, before its first move; only a drag of text goes on from there.
        std::function<void()> DragEnter{};
        // Returns true to refuse the drop.
        std::function<bool(int x, int y)> DragOver{};
        std::function<void(const QMimeData* drop)> DropObject{};
        // Before the list's own handling of a press; row is the row count below the last row.
        // Returns true to keep the press from the list.
        std::function<bool(int row, int x, int y, bool contextual)> CellClick{};
        std::function<void()> DoubleClick{};
        // Fills the menu for a menu request; true shows it. With this handler the request goes no
        // further than the list.
        std::function<bool(QMenu* base, int x, int y)> ConstructContextualMenu{};
    };

    ListEventFilter(QListWidget* list, Handlers handlers);

    // The widget whose events filter() takes.
    QWidget* rows() const;
    // Runs the handler of one event of the rows; true when the list must not see the event.
    bool filter(QEvent* event);

private:
    bool pressed(QEvent* event);
    bool menuRequested(QEvent* event);
    bool dragged(QEvent* event);

    QListWidget* m_list;
    Handlers m_on;
};
