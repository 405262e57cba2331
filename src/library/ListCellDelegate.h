#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Paints a list's cells through its owner's paint handlers. Each handler draws on the cell (origin
// at the cell's top-left corner, clipped to it) and answers whether it drew the cell's background
// or its text; what it leaves is drawn in the list's standard way, and what it draws leaves the
// list nothing of its own there: no selection colour, no focus frame.
class ListCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using BackgroundPaint = std::function<bool(QPainter& g, QSize cell, int row, int column)>;
    // x and y: where the standard look puts the text's first character and its baseline.
    using TextPaint = std::function<bool(QPainter& g, int row, int column, int x, int y)>;

    ListCellDelegate(BackgroundPaint background, TextPaint text, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    BackgroundPaint m_background;
    TextPaint m_text;
};
