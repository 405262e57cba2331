/*
 * Computes the grid's columns, rows and height from the width, item count, cell side and spacings,
 * and maps an index to its cell.
 */
#include "controls/ThumbGridLayout.h"

#include <limits>

ThumbGridLayout ThumbGridLayout::compute(int width, int count, int zoom, qint64 horSpacing, qint64 verSpacing)
{
    ThumbGridLayout l;
    l.width = width;
    l.count = count;
    l.zoom = zoom;
    l.columnPitch = zoom + horSpacing;
    l.rowPitch = zoom + verSpacing;
    l.columns = l.columnPitch > 0 && width > 0 ? static_cast<int>(width / l.columnPitch) : 0;
    if (l.columns == 0)
        return l;
    // Rounds up: 7 items in 3 columns make 3 rows.
    l.rows = (qint64(count) + l.columns - 1) / l.columns;
    l.height = l.rows * l.rowPitch;
    return l;
}

QPoint ThumbGridLayout::cellAt(int index) const
{
    return {static_cast<int>(index % columns * columnPitch) + kMargin,
            static_cast<int>(index / columns * rowPitch) + kMargin};
}

bool ThumbGridLayout::canRender() const
{
    // Keeps the height plus the margin within an int.
    return count > 0 && columns > 0 && height > 0 && height <= std::numeric_limits<int>::max() - kMargin;
}
