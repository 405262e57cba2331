#include "controls/ThumbCache.h"

#include "controls/TolThumbnailPicture.h"

ThumbCache::ThumbCache() : m_images(kMinBudget / 1024) {}

QImage ThumbCache::fitted(const TolThumbnailPicture& item, int size)
{
    const auto key = std::make_pair(item.Picture().cacheKey(), TolThumbnailPicture::thumbSide(size));
    if (const QImage* cached = m_images.object(key))
        return *cached;
    QImage picture = item.fittedPicture(size);
    m_images.insert(key, new QImage(picture), std::max<qint64>(1, picture.sizeInBytes() / 1024));
    return picture;
}

void ThumbCache::reserve(qint64 bytes)
{
    const qint64 kb = std::max(kMinBudget, bytes) / 1024;
    if (kb > m_images.maxCost())
        m_images.setMaxCost(kb);
}
