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
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    area->setPalette(palette);
    return area;
}

} // namespace TextArea
