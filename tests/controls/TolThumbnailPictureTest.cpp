/*
 * Checks how TolThumbnailPicture stores a picture and builds thumbnails from it. setPicture keeps
 * a picture up to 200 pixels a side as given, scales larger ones so the longer side is 200, and
 * refuses a null image. GetThumb fits the stored picture into a square and centres it, leaving the
 * rest transparent. The helpers build solid images and locate the fully opaque pixels, which mark
 * where the picture was drawn.
 */
#include "controls/TolThumbnailPicture.h"

#include <gtest/gtest.h>

namespace {
QImage blank(QSize size, QColor colour = Qt::red)
{
    // Format_RGB32 has no alpha channel, so every source pixel is opaque and the thumbnail's
    // opaque area is exactly the drawn picture.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The columns whose top pixel is opaque, as a [first, last] range; {-1, -1} when none is.
std::pair<int, int> opaqueColumns(const QImage& thumb, int row)
{
    // -1 stays in both ends when no pixel of the row is opaque.
    int first = -1, last = -1;
    for (int x = 0; x < thumb.width(); ++x) {
        if (qAlpha(thumb.pixel(x, row)) == 255) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

QRect opaqueRect(const QImage& thumb)
{
    // A default QRect is null, and uniting a null rect with a pixel gives that pixel, so r grows
    // into the bounding box of the opaque pixels and stays null if there are none.
    QRect r;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x)
            if (qAlpha(thumb.pixel(x, y)) == 255)
                r |= QRect(x, y, 1, 1);
    return r;
}
} // namespace

TEST(TolThumbnailPicture, StoresSmallPicturesItselfAndReducesLargerOnes)
{
    struct Case
    {
        QSize in;
        QSize stored;
    };
    // The longer side becomes 200 and the other is scaled and truncated: 400x300 scales by 0.5 to
    // 200x150, and 201x100 scales by 200/201 to 99.5, stored as 99.
    const Case cases[] = {
        {{200, 200}, {200, 200}}, {{201, 100}, {200, 99}},  {{100, 201}, {99, 200}},
        {{400, 300}, {200, 150}}, {{300, 400}, {150, 200}}, {{250, 250}, {200, 200}},
        {{289, 289}, {199, 200}}, // (200 / 289) * 289 lies just below 200
        {{1000, 4}, {200, 1}},    // a side that would come to 0 keeps one pixel
        {{4, 1000}, {1, 200}},
    };
    for (const auto& c : cases) {
        TolThumbnailPicture item;
        const QImage picture = blank(c.in);
        ASSERT_TRUE(item.setPicture(picture));
        EXPECT_EQ(item.Picture().size(), c.stored) << c.in.width() << "x" << c.in.height();
        // Scaled copies are 32 bits deep as well, like the RGB32 source.
        EXPECT_EQ(item.Picture().depth(), 32);
    }
    TolThumbnailPicture item;
    const QImage small = blank({200, 200});
    item.setPicture(small);
    // Equal cache keys mean the stored image shares the caller's data rather than holding a new
    // one.
    EXPECT_EQ(item.Picture().cacheKey(), small.cacheKey()) << "a picture that fits is kept, not copied";
}

TEST(TolThumbnailPicture, RefusesANullPictureAndKeepsTheOldOne)
{
    TolThumbnailPicture item;
    // An item with no picture yet gives a null thumbnail.
    EXPECT_TRUE(item.GetThumb(100).isNull());
    item.setPicture(blank({50, 60}));
    EXPECT_FALSE(item.setPicture(QImage()));
    EXPECT_EQ(item.Picture().size(), QSize(50, 60));
}

TEST(TolThumbnailPicture, ThumbFitsAndCentresThePictureInATransparentSquare)
{
    struct Case
    {
        QSize stored;
        int size;
        int side;
        QRect drawn;
    };
    // Example: 150x200 at size 100 scales by 0.5 to 75x100 and is centred at x (100 - 75) / 2 =
    // 12.5, truncated to 12. The side is clamped to at least 5 and at most 200, as the sizes 0, 4,
    // 201 and 1000 show.
    const Case cases[] = {
        {{150, 200}, 100, 100, {12, 0, 75, 100}},
        {{200, 150}, 100, 100, {0, 12, 100, 75}},
        {{200, 200}, 100, 100, {0, 0, 100, 100}},
        {{97, 97}, 100, 100, {0, 0, 99, 100}},
        {{200, 1}, 100, 100, {0, 49, 100, 1}}, // would be 0 pixels high: kept at one
        {{10, 10}, 0, 5, {0, 0, 5, 5}},
        {{10, 10}, 4, 5, {0, 0, 5, 5}},
        {{10, 10}, 5, 5, {0, 0, 5, 5}},
        {{200, 200}, 201, 200, {0, 0, 200, 200}},
        {{200, 200}, 1000, 200, {0, 0, 200, 200}},
    };
    for (const auto& c : cases) {
        TolThumbnailPicture item;
        item.setPicture(blank(c.stored));
        const QImage thumb = item.GetThumb(c.size);
        const QString what =
            QStringLiteral("%1x%2 at %3").arg(c.stored.width()).arg(c.stored.height()).arg(c.size);
        EXPECT_EQ(thumb.size(), QSize(c.side, c.side)) << what.toStdString();
        EXPECT_EQ(opaqueRect(thumb), c.drawn) << what.toStdString();
    }
}

TEST(TolThumbnailPicture, TransparentStripsAroundTheCoverAreFullyClear)
{
    TolThumbnailPicture item;
    item.setPicture(blank({150, 200}, Qt::blue));
    const QImage thumb = item.GetThumb(100);
    // 75 opaque columns starting at 12 end at 86.
    EXPECT_EQ(opaqueColumns(thumb, 50), std::make_pair(12, 86));
    EXPECT_EQ(qAlpha(thumb.pixel(11, 50)), 0);
    EXPECT_EQ(qAlpha(thumb.pixel(87, 50)), 0);
    // The picture's own colour comes through unchanged inside the fitted area.
    EXPECT_EQ(QColor(thumb.pixel(50, 50)), QColor(Qt::blue));
}
