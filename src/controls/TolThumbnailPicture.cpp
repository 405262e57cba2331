#include "controls/TolThumbnailPicture.h"

#include "controls/FitToSize.h"
#include "controls/PictureMask.h"

#include <QPainter>
#include <algorithm>

bool TolThumbnailPicture::setPicture(const QImage& value)
{
    if (value.isNull())
        return false;
    if (value.width() <= kMaxSide && value.height() <= kMaxSide) {
        OriginalPicture = value;
        return true;
    }
    const QImage scaled =
        value.scaled(fitToSize(value.size(), kMaxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    OriginalPicture = scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                      : QImage::Format_RGB32);
    return true;
}

int TolThumbnailPicture::thumbSide(int size)
{
    return std::clamp(size, 5, kMaxSide);
}

QRect TolThumbnailPicture::thumbRect(int size) const
{
    if (OriginalPicture.isNull())
        return {};
    const int s = thumbSide(size);
    const QSize fitted = fitToSize(OriginalPicture.size(), s);
    // The fitted picture is centred along its shorter side, the offset's fraction dropped.
    return {(s - fitted.width()) / 2, (s - fitted.height()) / 2, fitted.width(), fitted.height()};
}

QImage TolThumbnailPicture::fittedPicture(int size) const
{
    if (OriginalPicture.isNull())
        return {};
    return OriginalPicture.scaled(thumbRect(size).size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage TolThumbnailPicture::GetThumb(int size) const
{
    if (OriginalPicture.isNull())
        return {};
    const int s = thumbSide(size);
    const QRect drawn = thumbRect(size);

    // A new picture starts opaque white, so a cover with transparent parts shows white there.
    QImage p(s, s, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::white);
    {
        QPainter g(&p);
        g.drawImage(drawn.topLeft(), fittedPicture(size));
    }
    QImage mask(s, s, QImage::Format_Grayscale8);
    mask.fill(255);
    {
        QPainter g(&mask);
        g.fillRect(drawn, Qt::black);
    }
    return applyMask(p, mask);
}
