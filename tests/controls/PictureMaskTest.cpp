/*
 * Checks that applyMask sets each pixel's alpha to the lower of its own alpha and 255 minus the
 * mask's grey, keeping its colour. Pixels past a smaller mask, or with no mask at all, keep their
 * alpha.
 */
#include "controls/PictureMask.h"

#include <gtest/gtest.h>

TEST(applyMask, AlphaIsTheLowerOfOwnAlphaAndTheMasksInverseGrey)
{
    struct Case
    {
        QRgb pixel; // unpremultiplied
        int grey;
        int alpha;
    };
    // Worked values: grey 127 gives 255 - 127 = 128. Own alpha 100 with grey 200 gives the lower
    // of 100 and 55, so 55.
    const Case cases[] = {
        {qRgba(200, 100, 50, 255), 0, 255},   // black mask: opaque
        {qRgba(200, 100, 50, 255), 255, 0},   // white mask: transparent
        {qRgba(200, 100, 50, 255), 127, 128}, // grey: partly
        {qRgba(200, 100, 50, 100), 0, 100},   // the picture's own transparency stays
        {qRgba(200, 100, 50, 100), 200, 55},
    };
    for (const auto& c : cases) {
        QImage picture(1, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, c.pixel);
        QImage mask(1, 1, QImage::Format_Grayscale8);
        mask.fill(QColor(c.grey, c.grey, c.grey));
        const QImage out = applyMask(picture, mask);
        const QRgb px = out.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
        EXPECT_EQ(qAlpha(px), c.alpha) << "grey " << c.grey << " own alpha " << qAlpha(c.pixel);
        if (c.alpha > 0) {
            // Only pixels left visible are checked for colour, and red is allowed a drift of up to
            // 4 from 200.
            EXPECT_NEAR(qRed(px), 200, 4) << "colour kept under grey " << c.grey;
        }
    }
}

TEST(applyMask, ASmallerOrMissingMaskLeavesTheRestAlone)
{
    QImage picture(4, 1, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.fill(255);
    const QImage out = applyMask(picture, mask);
    // The white two-pixel mask makes pixel 1 transparent; pixel 2 lies past the mask's width and
    // stays opaque.
    EXPECT_EQ(qAlpha(out.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(out.pixel(2, 0)), 255);
    EXPECT_EQ(qAlpha(applyMask(picture, QImage()).pixel(3, 0)), 255);
}
