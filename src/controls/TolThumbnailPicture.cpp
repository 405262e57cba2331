#include "controls/TolThumbnailPicture.h"

#include "controls/PictureMask.h"

#include <QPainter>
#include <algorithm>

namespace {
// A side computed in double precision, quotient first, fraction dropped. A side that would come to
// nothing keeps one pixel, so a very thin cover still makes a picture.
int side(double value)
{
    return std::max(1, static_cast<int>(value));
}
} // namespace

bool TolThumbnailPicture::setPicture(const QImage& value)
{
    if (value.isNull())
        return false;
    const int w = value.width();
    const int h = value.height();
    if (w <= kMaxSide && h <= kMaxSide) {
        OriginalPicture = value;
        return true;
    }
    const QSize reduced = h < w ? QSize(kMaxSide, side((double(kMaxSide) / w) * h))
                                : QSize(side((double(kMaxSide) / h) * w), kMaxSide);
    const QImage scaled = value.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    const double W = OriginalPicture.width();
    const double H = OriginalPicture.height();
    if (H < W) {
        const int dh = side(H * (s / W));
        return {0, static_cast<int>((s - dh) / 2.0), s, dh};
    }
    const int dw = side(W * (s / H));
    return {static_cast<int>((s - dw) / 2.0), 0, dw, s};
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
