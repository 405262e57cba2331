/*
 * Helpers the library window's lists share, for setting a list up and for drawing rows in the
 * custom style.
 */
#include "library/ListRows.h"

#include <QListWidget>
#include <QPainter>

namespace ListRows {

QListWidget* prepareList(QListWidget* list, const char* name, QRect place)
{
    list->setObjectName(QLatin1String(name));
    list->setGeometry(place);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return list;
}

void outlineRounded(QPainter& g, const QRect& place, const QColor& colour)
{
    g.setPen(colour);
    g.setBrush(Qt::NoBrush);
    // With a one-pixel pen, a rectangle w pixels wide covers w+1 pixels. The adjustment keeps the
    // right and bottom edges inside the given place.
    g.drawRoundedRect(place.adjusted(0, 0, -1, -1), 5, 5);
}

void paintRowBackground(QPainter& g, QSize cell, bool selected)
{
    // The whole cell is painted black first, so nothing of the standard selection shows through.
    g.fillRect(QRect(QPoint(0, 0), cell), QColor(0, 0, 0));
    if (selected)
        outlineRounded(g, QRect(1, 1, 118, cell.height() - 2), QColor(50, 50, 100));
}

void paintRowText(QPainter& g, const QString& text, bool selected, int baseline)
{
    g.setPen(selected ? QColor(170, 220, 255) : QColor(100, 155, 255));
    QFont font = g.font();
    font.setPixelSize(12);
    g.setFont(font);
    // The text always starts 3 pixels from the cell's left edge; only the baseline comes from the
    // caller.
    g.drawText(QPoint(3, baseline), text);
}

int rowAt(const QListWidget* list, int x, int y)
{
    // An invalid index, at a point below the last row, gives -1.
    return list->indexAt(QPoint(x, y)).row();
}

} // namespace ListRows
