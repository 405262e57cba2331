#pragma once

class QMimeData;

// What the library window's drop targets take: dragged text, such as the grid's drag of thumbnails.
namespace DraggedText {

// Whether a drag carries text. Qt's hasText() also holds for a drag of files alone (their URLs
// count as text), which is no dragged text.
bool isCarriedBy(const QMimeData* drag);

} // namespace DraggedText
