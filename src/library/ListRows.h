#pragma once

#include <QRect>
#include <QSize>

class QColor;
class QListWidget;
class QPainter;
class QString;

// What the library window's lists share: how each is set up, and for the collections list and
// the device list the row at a point and the rows' custom style.
namespace ListRows {

// Names and places a list, one row selectable, scrolling up and down only; returns the list.
QListWidget* prepareList(QListWidget* list, const char* name, QRect place);

// Outlines a rounded rectangle inside the given pixels, its corners rounded over 10 pixels.
void outlineRounded(QPainter& g, const QRect& place, const QColor& colour);

// A row of the custom style: black, the selected row framed.
void paintRowBackground(QPainter& g, QSize cell, bool selected);

// A row's text in the custom style, lighter on the selected row.
void paintRowText(QPainter& g, const QString& text, bool selected, int baseline);

// The row at a point of the list's rows; -1 below the last row.
int rowAt(const QListWidget* list, int x, int y);

} // namespace ListRows
