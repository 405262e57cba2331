#pragma once

#include <QImage>
#include <QString>
#include <QVariantList>

// One item of the thumbnail grid: a picture of at most 200 pixels on its longer side, a caption
// and the database row id of the book it shows.
class TolThumbnailPicture
{
public:
    // The longest side a stored picture keeps, and the largest thumbnail.
    static constexpr int kMaxSide = 200;

    // The stored picture itself (shared, not copied); null while none was assigned.
    QImage Picture() const { return OriginalPicture; }
    // Stores the picture, or a 32-bit copy reduced to 200 pixels on its longer side. A null
    // picture is refused: nothing is stored and the answer is false.
    bool setPicture(const QImage& value);

    // A new square picture of size x size (size kept within 5 to 200) with the stored picture
    // fitted and centred in it; the free strips are transparent. Null without a stored picture.
    QImage GetThumb(int size) const;

    // The side of GetThumb's square for a requested size.
    static int thumbSide(int size);
    // Where GetThumb puts the picture in its square: the only part that is not transparent.
    // Empty without a stored picture.
    QRect thumbRect(int size) const;
    // The stored picture scaled to thumbRect's size: what GetThumb draws.
    QImage fittedPicture(int size) const;

    QVariantList Tag;
    QString Name;
    qint32 dbRowID = 0;

private:
    QImage OriginalPicture;
};
