/*
 * Builds the program's multi-line fields at a given rectangle, finishing with setBlackOnWhite,
 * which changes only the Base and Text roles of the field's current palette and keeps its other
 * colours.
 */
#include "controls/TextArea.h"

#include <QTextEdit>

namespace TextArea {

QTextEdit* make(QWidget* parent, const QRect& place, bool readOnly)
{
    auto* area = new QTextEdit(parent);
    area->setGeometry(place);
    area->setReadOnly(readOnly);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setTabChangesFocus(true);
    setBlackOnWhite(*area);
    return area;
}

void setBlackOnWhite(QWidget& field)
{
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field.setPalette(palette);
}

} // namespace TextArea
