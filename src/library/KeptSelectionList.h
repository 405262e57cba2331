#pragma once

#include <QListWidget>

// A one-row-at-most list whose selection, once made, the user cannot clear: a click on the
// selected row with a modifier or below the last row keeps the row selected.
class KeptSelectionList : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};
