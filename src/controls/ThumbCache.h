#pragma once

#include <QCache>
#include <QImage>
#include <utility>

class TolThumbnailPicture;

// Covers recently scaled for the grid's thumbnails, so that repaints and scrolling draw a cover
// without scaling it again. Keyed by the picture itself (a picture replaced in an item is a new
// key) and the thumbnail size; the least recently used go first once the budget is spent.
class ThumbCache
{
public:
    ThumbCache();

    // The item's picture fitted for a thumbnail of size (TolThumbnailPicture::fittedPicture).
    QImage fitted(const TolThumbnailPicture& item, int size);
    // Grows the budget to at least bytes; it never shrinks below the starting budget.
    void reserve(qint64 bytes);

private:
    static constexpr qint64 kMinBudget = 4 * 1024 * 1024;
    // Costs are counted in KB.
    QCache<std::pair<qint64, int>, QImage> m_images;
};
