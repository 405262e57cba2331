#pragma once

#include "catalogue/modDB.h"

#include <QImage>
#include <QList>
#include <QString>

// Which books a thumbnail grid fill shows: those whose book file and cover file are there and
// whose cover is a picture. A fill of a large library must not read every cover; Covers tells a
// picture from its header where it can.
class GridRows
{
public:
    // A book a fill shows: its index in the rows checked, its cover file, and the cover's picture
    // when the fill read it whole (null when it is read later).
    struct Shown
    {
        int index = 0;
        QString coverFile;
        QImage picture;
    };

    // The rows, in their order, whose book file (an absolute path) and cover file exist and whose
    // cover is a picture. Many rows are checked on worker threads at once; the call returns when
    // all are checked.
    static QList<Shown> shownRows(const QList<modDB::ComicRow>& rows);

private:
    // Whether the row is shown; the picture is filled when the cover had to be read whole.
    static bool check(const modDB::ComicRow& row, const QString& coverFile, QImage& picture);
};
