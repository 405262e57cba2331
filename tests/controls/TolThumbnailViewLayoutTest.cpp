/*
 * Checks how TolThumbnailView lays out and paints its items. It covers cell positions, the height
 * of the grid picture and the scroll maximum, captions, shadows, the highlight, wheel scrolling
 * and suspended drawing. It also checks that the canvas, which renders only the rows in view,
 * matches gridPicture, the whole grid drawn at once. The helpers grab the canvas, rebuild the
 * expected view from gridPicture at the scroll offset, and search pictures for a colour or for
 * dark ink.
 */
#include "GridTestSupport.h"

#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailPicture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <limits>

namespace {
// What the canvas shows now, as a plain picture.
QImage shown(const TolThumbnailView& grid)
{
    // Converting to RGB32 makes the grab comparable pixel for pixel with expectedView.
    return grid.canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the canvas must show: the background, and the whole grid's picture at the scroll offset.
QImage expectedView(const TolThumbnailView& grid)
{
    // The background fill covers any part of the canvas below the end of the grid picture.
    QImage view(grid.canvas()->size(), QImage::Format_RGB32);
    view.fill(grid.BackGroundColor());
    QPainter g(&view);
    // Drawing at minus the scroll value shows the rows that the scroll offset brings into view.
    g.drawImage(QPoint(0, -grid.scrollBar()->value()), grid.gridPicture());
    return view;
}

bool hasColour(const QImage& picture, QRect area, QColor colour)
{
    // Clipping to the picture lets callers pass areas reaching past its edges.
    area &= picture.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The leftmost and rightmost columns with dark ink on white within the rows.
std::pair<int, int> inkColumns(const QImage& picture, int top, int bottom)
{
    int first = -1, last = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 160) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

void wheel(TolThumbnailView& grid, int notchesDown)
{
    // An angle delta of 120 is one notch, and a negative value scrolls down, so notchesDown > 0
    // moves the view down.
    QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120 * notchesDown), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.canvas(), &event);
}
} // namespace

TEST(TolThumbnailViewLayout, TwelveItemsOnTheLibraryWindowsCanvas)
{
    auto grid = openGrid();
    // The canvas is the window less 16 pixels for the scroll bar: 612 wide gives 596.
    ASSERT_EQ(grid->canvas()->size(), QSize(596, 380));
    addItems(*grid, 12);
    // Five columns fit, since 10 + 4 * 115 + 100 = 570 <= 596, while a sixth would end at 685.
    const int xs[] = {10, 125, 240, 355, 470};
    const int ys[] = {10, 140, 270};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(grid->thumbPos(i), QPoint(xs[i % 5], ys[i / 5])) << "item " << i;
    // Three rows of 130 make 390; the scroll maximum is 390 - 380 = 10.
    EXPECT_EQ(grid->gridPicture().size(), QSize(596, 390));
    EXPECT_EQ(grid->scrollBar()->maximum(), 10);

    // Item 0's highlight is the rounded rectangle (5, 5) of 110 x 125.
    grid->Selected(0, true);
    const QImage picture = grid->gridPicture();
    const QColor highlight(0, 30, 100);
    // The highlight runs from (5, 5) to (114, 129): 5 pixels around the 100-pixel cell, and down
    // past the caption.
    EXPECT_EQ(picture.pixelColor(5, 60), highlight);
    EXPECT_EQ(picture.pixelColor(114, 60), highlight);
    EXPECT_EQ(picture.pixelColor(60, 5), highlight);
    EXPECT_EQ(picture.pixelColor(60, 129), highlight);
    EXPECT_EQ(picture.pixelColor(4, 60), Qt::white);
    EXPECT_EQ(picture.pixelColor(115, 60), Qt::white);
    EXPECT_EQ(picture.pixelColor(60, 130), Qt::white);
    EXPECT_EQ(picture.pixelColor(5, 5), Qt::white) << "the corners are rounded";
}

TEST(TolThumbnailViewLayout, RowsFollowTheCountWithoutAnEmptyLastRow)
{
    struct Case
    {
        int count;
        int height;
        int scrollMax;
    };
    // 10 items fill exactly two rows, so the height is 260 with no empty third row; 11 items need
    // three rows (390), which gives a maximum of 10.
    const Case cases[] = {{3, 130, 0}, {5, 130, 0}, {10, 260, 0}, {11, 390, 10}, {15, 390, 10}};
    for (const auto& c : cases) {
        auto grid = openGrid();
        addItems(*grid, c.count);
        EXPECT_EQ(grid->gridPicture().height(), c.height) << c.count << " items";
        EXPECT_EQ(grid->scrollBar()->maximum(), c.scrollMax) << c.count << " items";
    }
}

TEST(TolThumbnailViewLayout, GridsWithNothingToShowPaintTheirBackgroundAndDoNotScroll)
{
    struct Case
    {
        const char* what;
        QSize size;
        int zoom;
        int horizontal;
        int vertical;
    };
    // Column pitch = zoom + 15 + horizontal: 0 + 15 - 15 = 0, and -40 + 15 = -25. Row pitch = 100
    // + 25 - 200 = -75. The 100-pixel window leaves an 84-pixel canvas, too narrow for 10 + 100.
    const Case cases[] = {
        {"no whole column fits", {100, 380}, 100, 0, 5}, {"column pitch 0", {612, 380}, 0, -15, 5},
        {"column pitch below 0", {612, 380}, -40, 0, 5}, {"row pitch below 0", {612, 380}, 100, 0, -200},
        {"canvas without width", {10, 380}, 100, 0, 5},
    };
    for (const auto& c : cases) {
        auto grid = openGrid(c.size);
        grid->setThumbSpacingHorizontal(c.horizontal);
        grid->setThumbSpacingVertical(c.vertical);
        grid->setZoom(c.zoom);
        addItems(*grid, 30);
        EXPECT_EQ(grid->scrollBar()->maximum(), 0) << c.what;
        // The size check is skipped when the canvas has no width.
        if (grid->canvas()->width() > 0) {
            EXPECT_EQ(grid->gridPicture().size(), grid->canvas()->size()) << c.what;
        }
        const QImage view = shown(*grid);
        // The shadow colour appears only where an item is drawn.
        EXPECT_FALSE(hasColour(view, view.rect(), QColor(90, 90, 90))) << c.what << ": no item is drawn";
    }
    auto empty = openGrid();
    empty->scrollBar()->setValue(5);
    // Relaying out an empty grid pulls the earlier scroll value of 5 back to 0.
    empty->setZoom(100);
    EXPECT_EQ(empty->scrollBar()->maximum(), 0);
    EXPECT_EQ(empty->scrollBar()->value(), 0);
}

TEST(TolThumbnailViewLayout, CaptionsAreCentredUnderTheCellOrStartAtItsLeftEdge)
{
    auto grid = openGrid();
    grid->setDrawThumbShadow(false);
    const QFontMetrics metrics{QFont()};
    const QString shortName = QStringLiteral("Tintin");
    const QString longName = QStringLiteral("A caption far wider than the hundred-pixel cell under it");
    grid->AddNewPicture(cover(), shortName);
    grid->AddNewPicture(cover(), longName);
    const QImage picture = grid->gridPicture();
    // The caption baseline is 15 pixels below the cell's bottom edge at 10 + 100.
    const int baseline = 10 + 100 + 15;
    const int top = baseline - metrics.ascent();
    const int bottom = baseline + metrics.descent();

    const int w = metrics.horizontalAdvance(shortName);
    // Example: a width of 37 gives 10 + 50 - 18.5 = 41.5, truncated to 41.
    const int expectedX = static_cast<int>(10 + (50 - w / 2.0));
    // Only the first cell's 115 columns are searched, so the second caption is not counted.
    const auto shortInk = inkColumns(picture.copy(0, 0, 115, picture.height()), top, bottom);
    EXPECT_NEAR(shortInk.first, expectedX, 2);
    EXPECT_NEAR(shortInk.second, expectedX + w - 1, 2);

    // Columns 115 to 234 hold the second cell, so its ink must stay within x 10 to 110 of that
    // copy.
    const auto longInk = inkColumns(picture.copy(115, 0, 120, picture.height()), top, bottom);
    EXPECT_GE(longInk.first, 10);
    EXPECT_LE(longInk.second, 10 + 100) << "shortened with an ellipsis to the cell's width";
    // The rows just below the captions hold no black, so the long caption is not continued on a
    // further line.
    EXPECT_FALSE(hasColour(picture, QRect(0, bottom + 2, 596, 3), Qt::black));
}

// A caption's x is X + (zoom / 2 - w / 2) with the fraction of its measured width w dropped and
// then the fraction of the sum: the caption strip must match text drawn at exactly that x.
TEST(TolThumbnailViewLayout, CaptionXDropsTheFractionOfTheMeasuredWidth)
{
    for (const char* name : {"Book 12", "Persepolis", "Tintin", "Watchmen", "Il"}) {
        auto grid = openGrid();
        grid->setDrawThumbShadow(false);
        grid->AddNewPicture(cover(), QString::fromLatin1(name));
        const QImage picture = grid->gridPicture();
        // The strip starts one row under the cell and spans 19 rows and the whole 115-pixel
        // column, so it holds item 0's caption.
        const QRect strip(0, 10 + 100 + 1, 115, 19);

        QImage expected = picture.copy();
        QPainter g(&expected);
        g.fillRect(strip, Qt::white);
        g.setFont(QFont());
        g.setPen(Qt::black);
        // Example: a measured width of 45.7 becomes 45, then 50 - 22.5 = 27.5 becomes 27, which
        // draws the caption at x 37.
        const int w = static_cast<int>(QFontMetricsF(g.fontMetrics()).horizontalAdvance(name));
        g.drawText(QPoint(10 + static_cast<int>(100 / 2.0 - w / 2.0), 10 + 100 + 15),
                   QString::fromLatin1(name));
        g.end();
        EXPECT_EQ(picture.copy(strip), expected.copy(strip)) << name;
    }
}

TEST(TolThumbnailViewLayout, ShadowFollowsTheCoverAndHidesUnderTheHighlight)
{
    auto grid = openGrid();
    grid->AddNewPicture(cover(Qt::red), "a"); // drawn 100 x 75 at (10, 22)
    const QColor shadow(90, 90, 90);
    QImage picture = grid->gridPicture();
    // The cover ends at x 109 and y 96, so a shadow 2 pixels out covers x 111 and y 98.
    EXPECT_EQ(picture.pixelColor(111, 60), shadow) << "right of the cover, two pixels out";
    EXPECT_EQ(picture.pixelColor(60, 98), shadow) << "below the cover";
    // The transparent strip above the cover (y 10 to 21) casts no shadow, though y 17 lies within
    // it shifted by 2.
    EXPECT_EQ(picture.pixelColor(60, 17), Qt::white) << "no shadow over the transparent strip";
    EXPECT_EQ(picture.pixelColor(60, 60), Qt::red);

    grid->setThumbShadowDistance(5);
    grid->Selected(0, true);
    // A selected item draws no shadow, even 5 pixels out.
    EXPECT_FALSE(hasColour(grid->gridPicture(), QRect(0, 0, 140, 140), shadow));

    grid->Selected(0, false);
    grid->setDrawThumbShadow(false);
    picture = grid->gridPicture();
    EXPECT_FALSE(hasColour(picture, picture.rect(), shadow));
    EXPECT_EQ(picture.pixelColor(60, 60), Qt::red);
}

TEST(TolThumbnailViewLayout, ThumbnailsStayAt200PixelsInLargerCells)
{
    auto grid = openGrid({800, 400});
    grid->setDrawThumbShadow(false);
    // Zoom 250 makes the column pitch 265, but GetThumb caps the thumbnail at 200.
    grid->setZoom(250);
    grid->AddNewPicture(cover(Qt::red), "a");
    grid->AddNewPicture(cover(Qt::blue), "b");
    const QImage picture = grid->gridPicture();
    EXPECT_EQ(grid->thumbPos(1), QPoint(10 + 265, 10));
    // The 200x150 thumbnail starts at the cell's corner and is centred within its 200-pixel square
    // at y offset 25, so x 209 is cover and x 210 is background.
    EXPECT_EQ(picture.pixelColor(10 + 199, 10 + 25 + 10), Qt::red);
    EXPECT_EQ(picture.pixelColor(10 + 200, 10 + 25 + 10), Qt::white);
}

TEST(TolThumbnailViewLayout, WheelScrollsThreePixelsAStepWithinTheRange)
{
    auto grid = openGrid({612, 200});
    // The canvas is 200 high, so 390 - 200 = 190.
    addItems(*grid, 12); // 390 pixels high: scroll maximum 190
    wheel(*grid, 1);
    // One notch moves 3 pixels, and the value is clamped to the range: -5 notches stop at 0, and
    // 100 notches stop at 190.
    EXPECT_EQ(grid->scrollBar()->value(), 3);
    wheel(*grid, -5);
    EXPECT_EQ(grid->scrollBar()->value(), 0);
    wheel(*grid, 100);
    EXPECT_EQ(grid->scrollBar()->value(), 190);

    // Half a notch at a time still adds up to whole steps.
    QWheelEvent half(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 60), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->canvas(), &half);
    EXPECT_EQ(grid->scrollBar()->value(), 190);
    QApplication::sendEvent(grid->canvas(), &half);
    EXPECT_EQ(grid->scrollBar()->value(), 187);

    while (grid->PictureCount() > 5)
        grid->RemovePictureAtIndex(0);
    // Five items make one 130-pixel row, within the 200-pixel canvas, so the maximum drops to 0
    // and the value follows.
    EXPECT_EQ(grid->scrollBar()->value(), 0) << "a grid that fits scrolls back to the top";
}

TEST(TolThumbnailViewLayout, SuspendedDrawingPaintsOnlyTheBackground)
{
    auto grid = openGrid();
    addItems(*grid, 3);
    // While suspended, the canvas shows only the background, which is white after the open step.
    grid->setSuspendDrawing(true);
    grid->AddNewPicture(cover(), "more");
    QImage plain(grid->canvas()->size(), QImage::Format_RGB32);
    plain.fill(Qt::white);
    EXPECT_EQ(shown(*grid), plain);
    grid->setSuspendDrawing(false);
    EXPECT_NE(shown(*grid), plain);
}

// The canvas renders only the rows in view; it must show exactly what one picture of the whole grid
// shows at the same offset, also where highlights, shadows and captions reach into neighbouring rows.
TEST(TolThumbnailViewLayout, RowsRenderedOnDemandMatchTheWholeGridPicture)
{
    struct Case
    {
        const char* what;
        int rowSpacing;
        int shadowDistance;
    };
    // Negative row spacing overlaps rows, long shadows reach the next row, and negative distances
    // throw shadows up and left, each of which draws into rows beside the item's own.
    const Case cases[] = {
        {"default gaps", 5, 2},
        {"rows overlapping", -40, 2},
        {"long shadows", 5, 30},
        {"shadows up and left", -20, -12},
    };
    for (const auto& c : cases) {
        auto grid = openGrid({400, 260});
        grid->setThumbSpacingVertical(c.rowSpacing);
        grid->setThumbShadowDistance(c.shadowDistance);
        addItems(*grid, 23);
        // Highlights on these items also reach past their cells into neighbouring rows.
        for (int i : {0, 4, 7, 12, 22})
            grid->Selected(i, true);
        const int max = grid->scrollBar()->maximum();
        ASSERT_GT(max, 100) << c.what;
        // 129 and 131 sit on either side of the default 130-pixel row boundary; the range's ends
        // are checked too.
        for (int v : {0, 1, 37, 129, 131, max / 2, max - 1, max}) {
            grid->scrollBar()->setValue(v);
            EXPECT_EQ(shown(*grid), expectedView(*grid)) << c.what << " at scroll " << v;
        }
    }
}

// The grid draws each item's thumbnail and shadow from the thumbnail's fitted rectangle; that must
// give the pixels of drawing GetThumb's picture and a shadow shaped by its mask.
TEST(TolThumbnailViewLayout, ItemsLookLikeTheirThumbnailAndItsMaskShapedShadow)
{
    // Alpha 100 everywhere leaves no fully opaque pixel, so this cover casts no shadow.
    QImage seeThrough(150, 200, QImage::Format_ARGB32);
    seeThrough.fill(QColor(0, 0, 255, 100));
    struct Case
    {
        const char* what;
        QImage picture;
        int zoom;
    };
    const Case cases[] = {
        {"wide cover", cover(Qt::red, {200, 150}), 100},
        {"tall cover with transparency", seeThrough, 100},
        {"odd free space", cover(Qt::green, {97, 60}), 77},
        {"cell larger than a thumbnail", cover(Qt::red, {200, 150}), 250},
        {"cell smaller than a thumbnail", cover(Qt::red, {200, 150}), 3},
    };
    for (const auto& c : cases) {
        auto grid = openGrid({800, 400});
        grid->setZoom(c.zoom);
        grid->setThumbShadowDistance(4);
        grid->AddNewPicture(c.picture, QString());
        const auto item = grid->ThumbnailPictureAtIndex(0);
        const QImage thumb = item->GetThumb(c.zoom);

        QImage expected = grid->gridPicture();
        expected.fill(Qt::white);
        // The shadow takes only fully opaque pixels and is clipped to the cell's square: at zoom 3
        // the 5-pixel thumbnail gives a 3x3 shadow.
        QImage shadow = thumb.copy(0, 0, std::min(c.zoom, thumb.width()), std::min(c.zoom, thumb.height()));
        for (int y = 0; y < shadow.height(); ++y)
            for (int x = 0; x < shadow.width(); ++x)
                shadow.setPixelColor(
                    x, y, qAlpha(shadow.pixel(x, y)) == 255 ? QColor(90, 90, 90) : Qt::transparent);
        QPainter g(&expected);
        // The shadow distance of 4 offsets the shadow from the cell corner (10, 10) to (14, 14).
        g.drawImage(QPoint(14, 14), shadow);
        g.drawImage(QPoint(10, 10), thumb);
        g.end();
        EXPECT_EQ(grid->gridPicture(), expected) << c.what;
    }
}

// A hand-edited preferences file can hand the grid any Int32. Its layout and drawing must not
// overflow: covers still show where the look places them, and the spacing reads back unchanged.
TEST(TolThumbnailViewLayout, LookValuesAtTheEndsOfTheInt32RangeStillShowTheCovers)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case
    {
        const char* what;
        int zoom;
        int horizontal;
        int vertical;
        int shadowDistance;
        bool coversShow;
    };
    const Case cases[] = {
        {"shadow distance at the minimum", 100, 0, 5, kMin, true},
        {"shadow distance at the maximum", 100, 0, 5, kMax, true},
        {"huge cells on the usual pitches", kMax - 5, 100 - (kMax - 5), 105 - (kMax - 5), 2, true},
        {"spacing at the maximum", 100, kMax, kMax, 2, false},
        {"spacing at the minimum", 100, kMin, kMin, 2, false},
    };
    for (const auto& c : cases) {
        auto grid = openGrid();
        grid->setZoom(c.zoom);
        grid->setThumbSpacingHorizontal(c.horizontal);
        grid->setThumbSpacingVertical(c.vertical);
        grid->setThumbShadowDistance(c.shadowDistance);
        grid->setSuspendDrawing(true);
        for (int i = 0; i < 12; ++i)
            grid->AddNewPicture(cover(Qt::red), QStringLiteral("Book"));
        grid->setSuspendDrawing(false);
        grid->Selected(1, true);
        EXPECT_EQ(grid->ThumbSpacingHorizontal(), c.horizontal) << c.what;
        EXPECT_EQ(grid->ThumbSpacingVertical(), c.vertical) << c.what;
        // (60, 60) lies inside the first cell's cover wherever the grid places it normally.
        EXPECT_EQ(shown(*grid).pixelColor(60, 60), c.coversShow ? QColor(Qt::red) : QColor(Qt::white))
            << c.what;
        // Both the top and the bottom of the scroll range must match the whole grid picture.
        for (int v : {0, grid->scrollBar()->maximum()}) {
            grid->scrollBar()->setValue(v);
            EXPECT_EQ(shown(*grid), expectedView(*grid)) << c.what << " at scroll " << v;
        }
    }
}
