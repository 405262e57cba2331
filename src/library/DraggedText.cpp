/*
 * Tells whether a drag holds plain text; a null drag never does.
 */
#include "library/DraggedText.h"

#include <QMimeData>

namespace DraggedText {

bool isCarriedBy(const QMimeData* drag)
{
    return drag && drag->hasFormat(QStringLiteral("text/plain"));
}

} // namespace DraggedText
