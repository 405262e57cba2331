/*
 * Holds one item's picture, given directly or read lazily through a loader, and derives its
 * thumbnail geometry. Picture() reads through the loader only while m_ready is false, and the
 * loader is called only then; m_ready becomes false only when a non-empty loader is set or
 * dropPicture lets the picture go. All thumbnail helpers go through Picture(), so asking for any
 * thumbnail may trigger that read.
 */
#include "controls/TolThumbnailPicture.h"

#include "controls/FitToSize.h"
#include "controls/PictureMask.h"

#include <QPainter>
#include <algorithm>

QImage TolThumbnailPicture::Picture() const
{
    if (!m_ready) {
        // A loader result that is null is still marked ready, so a failed read is not retried
        // until the picture is dropped.
        OriginalPicture = storedForm(m_loader());
        m_ready = true;
    }
    return OriginalPicture;
}

QImage TolThumbnailPicture::storedForm(const QImage& value)
{
    if (value.isNull() || (value.width() <= kMaxSide && value.height() <= kMaxSide))
        return value;
    const QImage scaled =
        value.scaled(fitToSize(value.size(), kMaxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
}

bool TolThumbnailPicture::setPicture(const QImage& value)
{
    if (value.isNull())
        return false;
    OriginalPicture = storedForm(value);
    // Clearing the loader makes dropPicture return early from now on, so a given picture is never
    // let go.
    m_loader = nullptr;
    m_ready = true;
    return true;
}

void TolThumbnailPicture::setPictureLoader(PictureLoader loader)
{
    m_loader = std::move(loader);
    OriginalPicture = QImage();
    // An empty loader leaves the item ready with a null picture, so Picture() never calls it.
    m_ready = !m_loader;
}

void TolThumbnailPicture::takeLoadedPicture(const QImage& stored)
{
    OriginalPicture = stored;
    m_ready = true;
}

void TolThumbnailPicture::dropPicture()
{
    if (!m_loader)
        return;
    OriginalPicture = QImage();
    m_ready = false;
}

int TolThumbnailPicture::thumbSide(int size)
{
    // For example, 300 becomes 200 and 2 becomes 5.
    return std::clamp(size, 5, kMaxSide);
}

QRect TolThumbnailPicture::thumbRect(int size) const
{
    return thumbRect(Picture(), size);
}

QRect TolThumbnailPicture::thumbRect(const QImage& stored, int size)
{
    if (stored.isNull())
        return {};
    const int s = thumbSide(size);
    // If fitted is 100x60 in a square of 100, the rectangle is (0, 20, 100, 60).
    const QSize fitted = fitToSize(stored.size(), s);
    // The fitted picture is centred along its shorter side, the offset's fraction dropped.
    return {(s - fitted.width()) / 2, (s - fitted.height()) / 2, fitted.width(), fitted.height()};
}

QImage TolThumbnailPicture::fittedPicture(int size) const
{
    return fittedPicture(Picture(), size);
}

QImage TolThumbnailPicture::fittedPicture(const QImage& stored, int size)
{
    if (stored.isNull())
        return {};
    return stored.scaled(thumbRect(stored, size).size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage TolThumbnailPicture::GetThumb(int size) const
{
    const QImage stored = Picture();
    if (stored.isNull())
        return {};
    const int s = thumbSide(size);
    const QRect drawn = thumbRect(stored, size);

    // A new picture starts opaque white, so a cover with transparent parts shows white there.
    QImage p(s, s, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::white);
    {
        QPainter g(&p);
        g.drawImage(drawn.topLeft(), fittedPicture(stored, size));
    }
    QImage mask(s, s, QImage::Format_Grayscale8);
    // The mask is 255 everywhere except 0 over the drawn rectangle; applyMask combines it with the
    // white-backed square.
    mask.fill(255);
    {
        QPainter g(&mask);
        g.fillRect(drawn, Qt::black);
    }
    return applyMask(p, mask);
}
