#include "library/BookmarkList.h"

#include <QMouseEvent>

#include <algorithm>

namespace {
constexpr int kRowHeight = 25;
constexpr int kBookmarkRole = Qt::UserRole + 1;
} // namespace

BookmarkList::BookmarkList(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    // Secondary-button presses and releases belong to the list's own contextual click; no context
    // menu event may reach the window behind it.
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
}

void BookmarkList::showRows(const QList<modDB::BookmarkRow>& rows)
{
    const int noted = std::max(selectedRow(), 0);
    bool changed = count() != rows.size();
    while (count() > rows.size())
        delete takeItem(count() - 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i < count()) {
            changed = fill(item(i), rows[i]) || changed;
            continue;
        }
        auto* added = new QListWidgetItem(this);
        added->setSizeHint(QSize(0, kRowHeight));
        fill(added, rows[i]);
    }
    if (m_icons.forgetStale(listedRowIds()))
        viewport()->update();
    // What a rebuild would select: the noted position while it is still a row, else row 0. The
    // current row is set only when that differs, as setting it scrolls to it.
    const int kept = noted < count() ? noted : 0;
    if (count() > 0 && (changed || selectedRow() != kept))
        setCurrentRow(kept);
}

bool BookmarkList::fill(QListWidgetItem* item, const modDB::BookmarkRow& row)
{
    const modDB::BookmarkRow shown{item->data(Qt::UserRole).toInt(), item->text(),
                                   item->data(kBookmarkRole).toInt()};
    if (shown == row)
        return false;
    item->setText(row.name);
    item->setData(Qt::UserRole, row.rowId);
    item->setData(kBookmarkRole, row.bookmark);
    return true;
}

QList<int> BookmarkList::listedRowIds() const
{
    QList<int> rowIds;
    for (int i = 0; i < count(); ++i)
        rowIds << rowIdAt(i);
    return rowIds;
}

int BookmarkList::selectedRow() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

int BookmarkList::rowIdAt(int row) const
{
    return item(row)->data(Qt::UserRole).toInt();
}

int BookmarkList::bookmarkAt(int row) const
{
    return item(row)->data(kBookmarkRole).toInt();
}

void BookmarkList::setCellClick(CellClick handler)
{
    m_cellClick = std::move(handler);
}

bool BookmarkList::isContextualClick(const QMouseEvent& event, Platform platform)
{
    if (event.button() == Qt::RightButton)
        return true;
    const Qt::KeyboardModifier control =
        platform == Platform::MacOSX ? Qt::MetaModifier : Qt::ControlModifier;
    return event.button() == Qt::LeftButton && event.modifiers().testFlag(control);
}

QItemSelectionModel::SelectionFlags BookmarkList::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const
{
    const auto command = QListWidget::selectionCommand(index, event);
    // A Control-click is a contextual click: it leaves its row selected instead of deselecting it.
    if (index.isValid() && command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}

void BookmarkList::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_cellClick && m_cellClick(indexAt(at).row(), isContextualClick(*event)))
        return;
    // A press below the last row leaves no row selected, so a double-click there opens nothing.
    if (!indexAt(at).isValid())
        clearSelection();
    QListWidget::mousePressEvent(event);
}

void BookmarkList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a contextual double-click is one more contextual click.
    if (isContextualClick(*event)) {
        mousePressEvent(event);
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DoubleClick();
}
