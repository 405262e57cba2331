#pragma once

#include <QImage>
#include <QString>
#include <QVariantList>

#include <functional>

// One item of the thumbnail grid: a picture of at most 200 pixels on its longer side, a caption
// and the database row id of the book it shows.
//
// The picture is either given (setPicture) or arrives later: a loader reads it when it is first
// needed, and a picture that came from a loader may be let go again and read anew, so a grid of
// many books keeps only the pictures near its view.
class TolThumbnailPicture
{
public:
    // The longest side a stored picture keeps, and the largest thumbnail.
    static constexpr int kMaxSide = 200;

    // Reads an item's picture as it was given to the item; a null picture when there is none to
    // read. Called on worker threads as well as on the user-interface thread.
    using PictureLoader = std::function<QImage()>;

    // The stored picture itself (shared, not copied); null while none was assigned. An item whose
    // picture arrives later reads it through its loader now when it is not at hand yet.
    QImage Picture() const;
    // Stores the picture, or a 32-bit copy reduced to 200 pixels on its longer side. A null
    // picture is refused: nothing is stored and the answer is false. A loader set before is
    // forgotten: the item keeps this picture.
    bool setPicture(const QImage& value);

    // The picture arrives later through the loader.
    void setPictureLoader(PictureLoader loader);
    const PictureLoader& pictureLoader() const { return m_loader; }
    // Whether Picture() answers without reading: a given picture, or one read (or found
    // unreadable) since the loader was set or the picture was last let go.
    bool pictureReady() const { return m_ready; }
    // Takes a picture its loader brought on another thread, already in stored form.
    void takeLoadedPicture(const QImage& stored);
    // Lets go of a picture that the loader can bring back; a given picture stays.
    void dropPicture();

    // The picture as setPicture stores it: the picture itself when neither side exceeds 200,
    // otherwise a reduced 32-bit copy. Safe on any thread.
    static QImage storedForm(const QImage& value);

    // A new square picture of size x size (size kept within 5 to 200) with the stored picture
    // fitted and centred in it; the free strips are transparent. Null without a stored picture.
    QImage GetThumb(int size) const;

    // The side of GetThumb's square for a requested size.
    static int thumbSide(int size);
    // Where GetThumb puts the picture in its square: the only part that is not transparent.
    // Empty without a stored picture.
    QRect thumbRect(int size) const;
    static QRect thumbRect(const QImage& stored, int size);
    // The stored picture scaled to thumbRect's size: what GetThumb draws. Safe on any thread.
    QImage fittedPicture(int size) const;
    static QImage fittedPicture(const QImage& stored, int size);

    QVariantList Tag;
    QString Name;
    qint32 dbRowID = 0;

private:
    // Read through the loader on first use, so reading the picture stays a const operation.
    mutable QImage OriginalPicture;
    mutable bool m_ready = true;
    PictureLoader m_loader;
};
