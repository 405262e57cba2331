/*
 * Checks the item store of TolThumbnailView: a new grid's defaults, adding items with a caption
 * and row id, removing items, and the selection flags. Flags are kept by index apart from the
 * items, so a flag can be set before its item exists and moves with its item on removal. It also
 * checks that spacing reads back unchanged, that look changes render, and that suspended drawing
 * delays rendering.
 */
#include "GridTestSupport.h"

#include "controls/TolThumbnailPicture.h"

#include <QScrollBar>
#include <gtest/gtest.h>

TEST(TolThumbnailViewItems, NewGridDefaults)
{
    TolThumbnailView grid;
    EXPECT_EQ(grid.PictureCount(), 0);
    EXPECT_TRUE(grid.SelectedThumbs().isEmpty());
    EXPECT_EQ(grid.Zoom(), 100);
    EXPECT_EQ(grid.ThumbSpacingHorizontal(), 0);
    EXPECT_EQ(grid.ThumbSpacingVertical(), 5);
    EXPECT_TRUE(grid.DrawThumbShadow());
    EXPECT_EQ(grid.ThumbShadowDistance(), 2);
    // The double-click interval is counted in clock ticks, not milliseconds.
    EXPECT_EQ(grid.DoubleClickTime, 15);
    // An index with no item and no flag reads as not selected.
    EXPECT_FALSE(grid.Selected(10000));
    EXPECT_EQ(grid.BackGroundColor(), QColor(0, 0, 0));
    // The grid starts with a black background, and Event_Open sets the white look colours.
    grid.Event_Open();
    EXPECT_EQ(grid.BackGroundColor(), QColor(255, 255, 255));
    EXPECT_EQ(grid.TextColor(), QColor(0, 0, 0));
    EXPECT_EQ(grid.SelectionColor(), QColor(0, 30, 100));
    EXPECT_EQ(grid.SelectionTextColor(), QColor(255, 255, 255));
    EXPECT_EQ(grid.ThumbShadowColor(), QColor(90, 90, 90));
    EXPECT_EQ(grid.renderCount(), 0) << "the open step renders nothing";
}

TEST(TolThumbnailViewItems, AddsItemsWithCaptionAndRowId)
{
    TolThumbnailView grid;
    // The row id given here is stored on the item, and AddNewPicture leaves it at 0.
    EXPECT_TRUE(grid.AddNewPictureWithDBInfo(cover(), "Watchmen", 7));
    EXPECT_TRUE(grid.AddNewPicture(cover(Qt::red, {400, 300}), "Other"));
    ASSERT_EQ(grid.PictureCount(), 2);
    EXPECT_EQ(grid.ThumbnailPictureAtIndex(0)->Name, "Watchmen");
    EXPECT_EQ(grid.ThumbnailPictureAtIndex(0)->dbRowID, 7);
    EXPECT_EQ(grid.ThumbnailPictureAtIndex(1)->dbRowID, 0);
    // A 400x300 cover is stored reduced to 200x150 by TolThumbnailPicture.
    EXPECT_EQ(grid.ThumbnailPictureAtIndex(1)->Picture().size(), QSize(200, 150));

    // A null cover is refused, and indexes outside the items give nullptr.
    EXPECT_FALSE(grid.AddNewPicture(QImage(), "no cover"));
    EXPECT_EQ(grid.PictureCount(), 2);
    EXPECT_EQ(grid.ThumbnailPictureAtIndex(2), nullptr);
    EXPECT_EQ(grid.ThumbnailPictureAtIndex(-1), nullptr);
}

TEST(TolThumbnailViewItems, RemovingAnItemMovesTheLaterFlagsWithTheirItems)
{
    TolThumbnailView grid;
    for (int i = 0; i < 5; ++i)
        grid.AddNewPictureWithDBInfo(cover(), QString::number(i), i);
    grid.Selected(1, true);
    grid.Selected(3, true);
    // Removing item 1 drops its flag and shifts the flag of item 3 down to 2, together with that
    // item (row id 3).
    grid.RemovePictureAtIndex(1);
    EXPECT_EQ(grid.PictureCount(), 4);
    EXPECT_EQ(grid.SelectedThumbs(), QList<int>({2}));
    EXPECT_EQ(grid.ThumbnailPictureAtIndex(2)->dbRowID, 3);

    // Index 4 equals the count, so it is already outside.
    grid.RemovePictureAtIndex(4); // outside the items: nothing changes
    grid.RemovePictureAtIndex(-1);
    EXPECT_EQ(grid.PictureCount(), 4);

    grid.RemoveAllThumbs();
    EXPECT_EQ(grid.PictureCount(), 0);
    EXPECT_TRUE(grid.SelectedThumbs().isEmpty());
}

TEST(TolThumbnailViewItems, SelectionFlagsAnyIndexUpTo10000AndListsAscending)
{
    TolThumbnailView grid;
    grid.Selected(9, true);
    grid.Selected(2, true);
    grid.Selected(5, true);
    EXPECT_EQ(grid.SelectedThumbs(), QList<int>({2, 5, 9}));
    // 10000 is the highest index a flag accepts with no item there, while 10001 and -1 are
    // ignored.
    grid.Selected(10000, true);
    EXPECT_TRUE(grid.Selected(10000));
    grid.Selected(10001, true); // beyond every item and the fixed range: ignored
    grid.Selected(-1, true);
    EXPECT_FALSE(grid.Selected(10001));
    EXPECT_EQ(grid.SelectedThumbs(), QList<int>({2, 5, 9, 10000}));

    // A flag set before its item exists shows on the item added at that index.
    grid.AddNewPicture(cover(), "a");
    grid.AddNewPicture(cover(), "b");
    grid.AddNewPicture(cover(), "c");
    // The flag set at index 2 earlier now marks the third item.
    EXPECT_TRUE(grid.Selected(2));
}

TEST(TolThumbnailViewItems, MoreThan10001ItemsKeepTheirFlags)
{
    TolThumbnailView grid;
    const QImage picture = cover();
    // Suspending drawing keeps each of the 10050 adds from rendering.
    grid.setSuspendDrawing(true);
    for (int i = 0; i < 10050; ++i)
        grid.AddNewPicture(picture, QString());
    grid.Selected(10040, true);
    EXPECT_EQ(grid.SelectedThumbs(), QList<int>({10040}));
    grid.setSuspendDrawing(false); // one column on the 184-pixel canvas of a new grid
    // The row pitch is 130, so item 10049 sits 10049 rows down.
    EXPECT_EQ(grid.thumbPos(10049), QPoint(10, 10049 * 130 + 10));
    grid.RemovePictureAtIndex(0);
    // Flags beyond 10000 that belong to real items shift down like the rest.
    EXPECT_EQ(grid.SelectedThumbs(), QList<int>({10039}));
}

TEST(TolThumbnailViewItems, SpacingReadsBackWhatWasWritten)
{
    TolThumbnailView grid;
    grid.resize(250, 300);
    grid.setThumbSpacingHorizontal(2);
    grid.setThumbSpacingVertical(2);
    EXPECT_EQ(grid.ThumbSpacingHorizontal(), 2);
    EXPECT_EQ(grid.ThumbSpacingVertical(), 2);
    // Writing back what was read leaves the value unchanged however often it is repeated.
    for (int i = 0; i < 3; ++i) {
        grid.setThumbSpacingHorizontal(grid.ThumbSpacingHorizontal());
        grid.setThumbSpacingVertical(grid.ThumbSpacingVertical());
    }
    grid.AddNewPicture(cover(), "a");
    grid.AddNewPicture(cover(), "b");
    grid.show();
    // The column pitch is zoom + 15 + horizontal spacing (100 + 15 + 2 = 117), and the row pitch
    // is zoom + 25 + vertical spacing (127).
    EXPECT_EQ(grid.thumbPos(1), QPoint(10 + 117, 10)) << "column gap 17";
    grid.resize(150, 300);
    EXPECT_EQ(grid.thumbPos(1), QPoint(10, 10 + 127)) << "row gap 27";
}

TEST(TolThumbnailViewItems, EveryLookChangeRendersAndSuspendedDrawingRendersOnceAtTheEnd)
{
    auto grid = openGrid();
    const int before = grid->renderCount();
    // Setting the same colour again still renders, with no check for an unchanged value.
    grid->setBackGroundColor(Qt::black);
    grid->setBackGroundColor(Qt::black);
    EXPECT_EQ(grid->renderCount(), before + 2);

    grid->setSuspendDrawing(true);
    grid->setSuspendDrawing(true);
    for (int i = 0; i < 500; ++i)
        grid->AddNewPicture(cover(), QString::number(i));
    EXPECT_EQ(grid->renderCount(), before + 2);
    // With 5 columns, 500 items make 100 rows of 130 pixels; the maximum is that height less the
    // 380-pixel canvas, and it is updated while drawing is suspended.
    EXPECT_EQ(grid->scrollBar()->maximum(), 100 * 130 - 380) << "the scroll range follows the count";
    // Resuming renders exactly once, however many changes were held.
    grid->setSuspendDrawing(false);
    EXPECT_EQ(grid->renderCount(), before + 3);
    EXPECT_EQ(grid->thumbPos(499), QPoint(470, 99 * 130 + 10));
}
