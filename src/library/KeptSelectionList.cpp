/*
 * Keeps a list's selection from being cleared by rewriting the selection command a click would
 * give.
 */
#include "library/KeptSelectionList.h"

QItemSelectionModel::SelectionFlags KeptSelectionList::selectionCommand(const QModelIndex& index,
                                                                        const QEvent* event) const
{
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const auto command = QListWidget::selectionCommand(index, event);
    // A Ctrl-click on the selected row gives Toggle; rewritten, it selects that row alone again.
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}
