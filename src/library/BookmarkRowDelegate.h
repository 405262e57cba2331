#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Paints the rows of a list through its owner's handlers, each on the cell's own surface: the
// painter's origin is the cell's top-left corner and nothing is drawn outside the cell. The list
// draws nothing of its own under a row: no selection colour, no focus frame.
class BookmarkRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // A handler gets the painter, the cell's size and the row.
    using CellPaint = std::function<void(QPainter& g, QSize cell, int row)>;

    BookmarkRowDelegate(CellPaint background, CellPaint text, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    CellPaint m_background;
    CellPaint m_text;
};
