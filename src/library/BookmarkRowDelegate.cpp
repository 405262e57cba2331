/*
 * Paints each row by moving the painter's origin to the cell, clipping to it, and calling the
 * background handler and then the text handler. Save and restore keep these changes out of the
 * next row's painting.
 */
#include "library/BookmarkRowDelegate.h"

#include <QPainter>

BookmarkRowDelegate::BookmarkRowDelegate(CellPaint background, CellPaint text, QObject* parent)
    : QStyledItemDelegate(parent), m_background(std::move(background)), m_text(std::move(text))
{
}

void BookmarkRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const QRect cell(QPoint(0, 0), option.rect.size());
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setClipRect(cell, Qt::IntersectClip);
    m_background(*painter, cell.size(), index.row());
    m_text(*painter, cell.size(), index.row());
    painter->restore();
}
