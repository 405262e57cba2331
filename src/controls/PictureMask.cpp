/*
 * Lowers each pixel's alpha to 255 minus the mask's grey, over the area both images cover. The
 * premultiplied colour is rescaled so it stays within the new alpha.
 */
#include "controls/PictureMask.h"

#include <algorithm>

namespace {
// Limits a premultiplied pixel to a lower alpha, scaling its colour with it.
QRgb limitAlpha(QRgb pixel, int alpha)
{
    const int own = qAlpha(pixel);
    // This also returns before any division when own is 0, since alpha is never negative.
    if (alpha >= own)
        return pixel;
    // Rounds to the nearest value: own 200, alpha 100 and red 150 give (15000 + 100) / 200 = 75.
    const auto scale = [&](int c) { return (c * alpha + own / 2) / own; };
    return qRgba(scale(qRed(pixel)), scale(qGreen(pixel)), scale(qBlue(pixel)), alpha);
}
} // namespace

QImage applyMask(const QImage& picture, const QImage& mask)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull() || out.isNull())
        return out;
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    const int width = std::min(out.width(), grey.width());
    const int height = std::min(out.height(), grey.height());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* greyRow = grey.constScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = limitAlpha(row[x], 255 - greyRow[x]);
    }
    return out;
}
