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

QImage TolThumbnailPicture::GetThumb(int size) const
{
    const int s = std::clamp(size, 5, kMaxSide);
    if (OriginalPicture.isNull())
        return {};
    const double W = OriginalPicture.width();
    const double H = OriginalPicture.height();
    QRect drawn;
    if (H < W) {
        const int dh = side(H * (s / W));
        drawn = QRect(0, static_cast<int>((s - dh) / 2.0), s, dh);
    } else {
        const int dw = side(W * (s / H));
        drawn = QRect(static_cast<int>((s - dw) / 2.0), 0, dw, s);
    }

    // A new picture starts opaque white, so a cover with transparent parts shows white there.
    QImage p(s, s, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::white);
    {
        QPainter g(&p);
        g.drawImage(drawn.topLeft(),
                    OriginalPicture.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QImage mask(s, s, QImage::Format_Grayscale8);
    mask.fill(255);
    {
        QPainter g(&mask);
        g.fillRect(drawn, Qt::black);
    }
    return applyMask(p, mask);
}
