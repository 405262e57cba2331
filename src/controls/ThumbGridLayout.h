#pragma once

#include <QPoint>
#include <QtGlobal>

// Where the thumbnail grid puts its square cells: items fill rows left to right from a 10-pixel
// margin at the left and the top, as many to a row as whole column pitches fit in the width.
struct ThumbGridLayout
{
    static ThumbGridLayout compute(int width, int count, int zoom, qint64 horSpacing, qint64 verSpacing);

    // The top-left corner of item index's cell in grid-picture coordinates.
    QPoint cellAt(int index) const;
    // Whether there is a grid picture to show: items, at least one whole column and a positive
    // height that a picture can have. Otherwise the grid shows only its background.
    bool canRender() const;

    static constexpr int kMargin = 10;

    int width = 0;
    int count = 0;
    int zoom = 0;
    // In 64 bits, as a look set far out of range (a hand-edited preferences file) must not overflow.
    qint64 columnPitch = 0;
    qint64 rowPitch = 0;
    // 0 when no whole column fits, a pitch of 0 or less included.
    int columns = 0;
    qint64 rows = 0;
    qint64 height = 0;
};
