/*
 * Caches thumbnail work in two least-recently-used QCaches: fitted covers keyed by the stored
 * picture's cacheKey and the thumbnail side and costed in KB, and captions keyed by font, width
 * and text at one unit each. fitted and insertFitted build the same key, so a cover fitted on a
 * worker is found by later paints; reserve only raises the budgets.
 */
#include "controls/ThumbCache.h"

#include "controls/TolThumbnailPicture.h"

// Starts with 4096 KB of covers and 500 captions.
ThumbCache::ThumbCache() : m_images(kMinBudget / 1024), m_captions(kMinCaptions) {}

ThumbCache::Caption ThumbCache::caption(const QString& text, int width, const QFontMetrics& metrics,
                                        const QString& fontKey)
{
    const QString key = fontKey + QLatin1Char('\n') + QString::number(width) + QLatin1Char('\n') + text;
    if (const Caption* cached = m_captions.object(key))
        return *cached;
    // A caption that fits is centred under the cell, measured with the fraction of its width
    // dropped (QFontMetrics would round it) and the fraction of its offset dropped too; a wider
    // one starts at the cell's left edge.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    const int measured = static_cast<int>(QFontMetricsF(metrics).horizontalAdvance(text));
    // Example: width 100 and a fitting text measured 37.6, truncated to 37, leave 50 - 18.5 =
    // 31.5, so the offset is 31; an elided text gets 0.
    const double free = shown == text ? width / 2.0 - measured / 2.0 : 0;
    auto* made = new Caption;
    made->offset = free > 0 ? static_cast<int>(free) : 0;
    made->shown.setTextFormat(Qt::PlainText);
    made->shown.setText(shown);
    m_captions.insert(key, made);
    return *made;
}

QImage ThumbCache::fitted(const TolThumbnailPicture& item, int size)
{
    const QImage stored = item.Picture();
    const auto key = std::make_pair(stored.cacheKey(), TolThumbnailPicture::thumbSide(size));
    if (const QImage* cached = m_images.object(key))
        return *cached;
    QImage picture = TolThumbnailPicture::fittedPicture(stored, size);
    insertFitted(stored, size, picture);
    return picture;
}

void ThumbCache::insertFitted(const QImage& stored, int size, const QImage& fitted)
{
    const auto key = std::make_pair(stored.cacheKey(), TolThumbnailPicture::thumbSide(size));
    // At least 1 KB, so even a tiny cover counts against the budget; the cache owns the copy.
    m_images.insert(key, new QImage(fitted), std::max<qint64>(1, fitted.sizeInBytes() / 1024));
}

void ThumbCache::reserve(qint64 cells, int thumbSide)
{
    // Four bytes a pixel: 200 cells of side 128 need 200 * 128 * 128 * 4 / 1024 = 12800 KB.
    const qint64 kb = cells * thumbSide * thumbSide * 4 / 1024;
    if (kb > m_images.maxCost())
        m_images.setMaxCost(kb);
    if (cells > m_captions.maxCost())
        m_captions.setMaxCost(cells);
}
