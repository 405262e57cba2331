/*
 * Checks how a page picture is scaled to cover size and how a cover is drawn from a book's name.
 * ScaleComicPageTo fits a picture inside a square of the given side, keeping its aspect and
 * truncating the short side, and the cases below pin its results. MakeCoverPictureFromName gives a
 * 500x800 picture of one ground colour with the title drawn on it. The helpers make blank pictures
 * and look for any pixel off that ground.
 */
#include "PalettePictures.h"
#include "PictureDifference.h"
#include "catalogue/Pictures.h"
#include "catalogue/modDB.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace modDB;

namespace {
QImage blank(QSize size)
{
    // Only the size of this picture matters to the scaling cases; the grey fill just gives it
    // defined pixels.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    return picture;
}

QColor ground()
{
    // The cover's ground colour. hasTextIn treats any pixel that differs from it as part of the
    // drawn title.
    return QColor(131, 61, 22);
}

// Whether any pixel of the band differs from the cover's ground.
bool hasTextIn(const QImage& cover, int top, int bottom)
{
    // The band runs from top up to but not including bottom, so a band with top >= bottom holds no
    // rows and gives false.
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < cover.width(); ++x)
            if (cover.pixelColor(x, y) != ground())
                return true;
    return false;
}
} // namespace

TEST(ScaleComicPageTo, KeepsAspectAndTruncatesTowardZero)
{
    struct Case
    {
        QSize in;
        int size;
        QSize out;
    };
    // The longer side becomes the given size and the other is scaled and truncated: 1000x1500 at
    // 200 gives 1000*200/1500 = 133.3, so 133; 900x600 at 22 gives 600*22/900 = 14.7, so 14.
    // 1000x1 would give 0.2, yet the short side stays 1.
    const Case cases[] = {
        {{201, 100}, 200, {200, 99}},    {{322, 161}, 200, {200, 99}}, {{1600, 1200}, 200, {200, 150}},
        {{1000, 1500}, 200, {133, 200}}, {{300, 900}, 200, {66, 200}}, {{400, 400}, 200, {200, 200}},
        {{125, 200}, 50, {31, 50}},      {{900, 600}, 22, {22, 14}},   {{1600, 1200}, 50, {50, 37}},
        {{150, 180}, 50, {41, 50}},      {{1000, 1}, 200, {200, 1}}, // the short side would truncate to 0
        {{2, 5000}, 22, {1, 22}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleComicPageTo(blank(c.in), c.size).size(), c.out)
            << c.in.width() << "x" << c.in.height();
}

TEST(ScaleComicPageTo, ReturnsAPictureThatFitsItself)
{
    for (QSize size : {QSize(200, 200), QSize(150, 180), QSize(1, 1)}) {
        const QImage picture = blank(size);
        // An equal cacheKey shows the very picture came back, not a scaled copy; each of these
        // sizes already fits within 200.
        EXPECT_EQ(ScaleComicPageTo(picture, 200).cacheKey(), picture.cacheKey()) << size.width();
    }
    // With no size given, the scaling uses 200: 1600x1200 comes out as 200x150.
    EXPECT_EQ(ScaleComicPage(blank({1600, 1200})).size(), QSize(200, 150));
}

// Scaled in its own format, a picture with a colour table comes back dithered or quantised to a
// table, a two-colour one in black and white; scaled for a cover it keeps its colours, as the same
// picture in RGB does.
TEST(ScaleComicPageTo, KeepsTheColoursOfAPictureWithAColourTable)
{
    for (const PalettePictures::Case& c : PalettePictures::cases()) {
        const QImage scaled = ScaleComicPageTo(c.picture, 200);
        const QImage expected = ScaleComicPageTo(c.picture.convertToFormat(QImage::Format_RGB32), 200);
        ASSERT_EQ(scaled.size(), expected.size()) << c.label;
        // The first of the pair is the largest difference between the two pictures, so at most 2
        // allows only rounding.
        EXPECT_LE(difference(scaled, expected).first, 2) << c.label;
    }
}

TEST(ScaleComicPageTo, NullPictureGivesNull)
{
    EXPECT_TRUE(ScaleComicPageTo(QImage(), 200).isNull());
}

TEST(MakeCoverPictureFromName, DrawsTheTitleOnTheGround)
{
    const QImage cover = MakeCoverPictureFromName(QStringLiteral("Issue 01"));
    // The bottom-right pixel (499, 799) stays the ground colour: no text or border reaches the
    // corner.
    EXPECT_EQ(cover.size(), QSize(500, 800));
    EXPECT_EQ(cover.pixelColor(499, 799), ground());
    EXPECT_TRUE(hasTextIn(cover, 20, 80)) << "the first line sits on the baseline at 70";
    EXPECT_FALSE(hasTextIn(cover, 100, 800)) << "a short title takes one line";
    // 500x800 fitted into 200 gives 200*500/800 = 125 by 200.
    EXPECT_EQ(ScaleComicPage(cover).size(), QSize(125, 200));
}

TEST(MakeCoverPictureFromName, DropsOnlyABookExtension)
{
    const QImage plain = MakeCoverPictureFromName(QStringLiteral("Issue 01"));
    // Both extensions are dropped whatever their case, so these covers equal the plain title's; a
    // .md or .rtf name keeps its extension and draws a different title.
    EXPECT_EQ(MakeCoverPictureFromName(QStringLiteral("Issue 01.TXT")), plain);
    EXPECT_EQ(MakeCoverPictureFromName(QStringLiteral("Issue 01.cbz")), plain);
    for (const char* kept : {"Notes.md", "Notes.rtf"})
        EXPECT_NE(MakeCoverPictureFromName(QString::fromLatin1(kept)),
                  MakeCoverPictureFromName(QStringLiteral("Notes")))
            << kept;
}

TEST(MakeCoverPictureFromName, EmptyNameAndLongNames)
{
    // An empty name draws nothing anywhere on the 800 rows.
    EXPECT_FALSE(hasTextIn(MakeCoverPictureFromName(QString()), 0, 800));
    const QImage wrapped =
        MakeCoverPictureFromName(QStringLiteral("A title far too long to fit on one line of the cover"));
    // A title too wide for one line wraps onto a second line, which falls in rows 100 to 200.
    EXPECT_TRUE(hasTextIn(wrapped, 100, 200)) << "wraps onto a second line";
}
