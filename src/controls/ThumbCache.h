#pragma once

#include <QCache>
#include <QFontMetrics>
#include <QImage>
#include <QStaticText>
#include <utility>

class TolThumbnailPicture;

// Covers recently scaled and captions recently laid out for the grid's thumbnails, so that
// repaints and scrolling draw them without scaling or shaping them again. A cover is keyed by the
// picture itself (a picture replaced in an item is a new key) and the thumbnail size, a caption by
// its text, width and font; the least recently used go first once the budget is spent.
class ThumbCache
{
public:
    // A caption as drawn under its cell: shortened with an ellipsis to the cell's width, and its
    // distance from the cell's left edge.
    struct Caption
    {
        QStaticText shown;
        int offset = 0;
    };

    ThumbCache();

    // The caption for text under a cell of width pixels, measured with the metrics of the font
    // whose key is fontKey.
    Caption caption(const QString& text, int width, const QFontMetrics& metrics, const QString& fontKey);

    // The item's picture fitted for a thumbnail of size (TolThumbnailPicture::fittedPicture).
    QImage fitted(const TolThumbnailPicture& item, int size);
    // Keeps a fitted picture made elsewhere (on a worker) for the stored picture it came from.
    void insertFitted(const QImage& stored, int size, const QImage& fitted);
    // Grows the budget to hold the covers and captions of at least that many cells with
    // thumbnails of that side; it never shrinks.
    void reserve(qint64 cells, int thumbSide);

private:
    static constexpr qint64 kMinBudget = 4 * 1024 * 1024;
    static constexpr qsizetype kMinCaptions = 500;
    // Costs are counted in KB for the covers and one a caption.
    QCache<std::pair<qint64, int>, QImage> m_images;
    QCache<QString, Caption> m_captions;
};
