#pragma once

#include "catalogue/modDB.h"

#include <QImage>
#include <QList>
#include <QString>

// The cover files behind the thumbnail grid: which books a fill shows, and reading a cover when
// the grid needs its picture.
//
// A fill of a large library must not read every cover: it only makes sure each book's file and
// cover file are there and that the cover is a picture file. A JPEG cover is taken on the evidence
// of its first bytes and read when the grid comes near it; any other cover is read whole at once
// and written back as JPEG, as every cover the grid shows is kept.
class CoverFiles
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

    // Reads a cover file with the reader that recognises any picture format, and when that reads
    // nothing, with the JPEG reader. Null when neither reads it. Safe on any thread.
    static QImage read(const QString& coverFile);

private:
    // Whether the row is shown; the picture is filled when the cover had to be read whole.
    static bool check(const modDB::ComicRow& row, const QString& coverFile, QImage& picture);
};
