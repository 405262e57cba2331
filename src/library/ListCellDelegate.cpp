/*
 * Paints each list cell in two layers, background and then text. Each layer goes first to the
 * owner's handler, on a painter moved to the cell and clipped to it. A layer the handler declines
 * is drawn by the list's style.
 */
#include "library/ListCellDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {
// Runs draw on the painter moved to the cell's corner and clipped to the cell.
template <typename Draw> bool onCell(QPainter& painter, const QRect& cell, Draw draw)
{
    painter.save();
    painter.translate(cell.topLeft());
    // IntersectClip keeps any clip the view already set, such as its update region, so the handler
    // cannot draw outside it.
    painter.setClipRect(QRect(QPoint(0, 0), cell.size()), Qt::IntersectClip);
    const bool drawn = draw(painter);
    // Restoring undoes the move and the clip, so neither carries over to the next cell or to the
    // standard drawing.
    painter.restore();
    return drawn;
}

// The standard cell's text alone: no panel, selection or focus frame, but the colour the
// selection gives the text.
QStyleOptionViewItem textOnly(const QStyleOptionViewItem& cell)
{
    QStyleOptionViewItem text(cell);
    // Without this, a background the model gives the cell would be painted over what the
    // background layer left.
    text.backgroundBrush = Qt::NoBrush;
    if (cell.state & QStyle::State_Selected) {
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            text.palette.setColor(group, QPalette::Text,
                                  cell.palette.color(group, QPalette::HighlightedText));
    }
    // The text colour is swapped before these states go. Without the states the style draws no
    // highlight panel and no focus frame, yet selected text keeps its highlighted colour.
    text.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    return text;
}
} // namespace

ListCellDelegate::ListCellDelegate(BackgroundPaint background, TextPaint text, QObject* parent)
    : QStyledItemDelegate(parent), m_background(std::move(background)), m_text(std::move(text))
{
}

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    // Fills the option from the model (text, font, icon) so the style measures and draws this
    // cell's own content.
    initStyleOption(&cell, index);
    const QWidget* list = option.widget;
    const QStyle* style = list ? list->style() : QApplication::style();
    const int row = index.row();
    const int column = index.column();

    if (!onCell(*painter, cell.rect,
                [&](QPainter& g) { return m_background(g, cell.rect.size(), row, column); })) {
        QStyleOptionViewItem background(cell);
        // With the text cleared, the style draws only the panel, selection and focus frame, and
        // the text layer comes after it.
        background.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, list);
    }
    const QRect textPlace = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, list);
    // The text place becomes relative to the cell, and the ascent moves it down to the baseline.
    // For example, a cell at (0,40), text at (5,42) and ascent 11 give (5,13).
    const QPoint textAt = textPlace.topLeft() - cell.rect.topLeft() + QPoint(0, cell.fontMetrics.ascent());
    if (!onCell(*painter, cell.rect,
                [&](QPainter& g) { return m_text(g, row, column, textAt.x(), textAt.y()); })) {
        const QStyleOptionViewItem text = textOnly(cell);
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, list);
    }
}
