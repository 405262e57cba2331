#include "GridTestSupport.h"

#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailPicture.h"

#include <QApplication>
#include <QScrollBar>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace {
QImage shown(const TolThumbnailView& grid)
{
    return grid.canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Covers of different sizes and colours, some larger than an item keeps.
QImage coverFor(int i)
{
    return cover(QColor::fromHsv(i * 37 % 360, 200, 200), i % 3 ? QSize(200, 150) : QSize(300, 420));
}

// Lets the grid plan its pictures after a paint and waits for the workers to read them.
void settle(TolThumbnailView& grid)
{
    QApplication::processEvents();
    grid.prefetcher().waitForRequests();
}

int readyCount(const TolThumbnailView& grid)
{
    int ready = 0;
    for (int i = 0; i < grid.PictureCount(); ++i)
        ready += grid.ThumbnailPictureAtIndex(i)->pictureReady();
    return ready;
}
} // namespace

TEST(TolThumbnailPicture, ALoaderReadsThePictureWhenItIsFirstNeededAndAgainAfterItWasLetGo)
{
    int reads = 0;
    TolThumbnailPicture item;
    item.setPictureLoader([&] {
        ++reads;
        return cover(Qt::red, {400, 300});
    });
    EXPECT_FALSE(item.pictureReady());
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(item.Picture().size(), QSize(200, 150)) << "stored as a given picture would be";
    item.Picture();
    EXPECT_EQ(reads, 1);
    item.dropPicture();
    EXPECT_FALSE(item.pictureReady());
    item.Picture();
    EXPECT_EQ(reads, 2);

    item.setPicture(cover(Qt::blue));
    item.dropPicture();
    EXPECT_TRUE(item.pictureReady()) << "a given picture is never let go";
    EXPECT_EQ(item.Picture().pixelColor(0, 0), QColor(Qt::blue));

    TolThumbnailPicture unreadable;
    unreadable.setPictureLoader([] { return QImage(); });
    EXPECT_TRUE(unreadable.Picture().isNull());
    EXPECT_TRUE(unreadable.thumbRect(100).isEmpty());
}

// The view of a grid whose pictures arrive later is the view of the same grid given every picture
// at once, wherever it is scrolled, while far pictures are let go and near ones read ahead.
TEST(TolThumbnailViewLazy, ShowsWhatAnEagerGridShowsAndKeepsOnlyPicturesNearTheView)
{
    const int count = 600;
    auto eager = openGrid();
    auto lazy = openGrid();
    std::atomic<int> reads = 0;
    eager->setSuspendDrawing(true);
    lazy->setSuspendDrawing(true);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Book %1").arg(i);
        eager->AddNewPictureWithDBInfo(coverFor(i), name, i + 1);
        lazy->addLazyPicture(
            [i, &reads] {
                ++reads;
                return coverFor(i);
            },
            name, i + 1);
    }
    eager->setSuspendDrawing(false);
    lazy->setSuspendDrawing(false);
    EXPECT_EQ(reads, 0) << "adding reads no picture";

    const int max = lazy->scrollBar()->maximum();
    ASSERT_GT(max, 4000);
    for (const int value : {0, 130, max / 2, max, 260, max / 3}) {
        eager->scrollBar()->setValue(value);
        lazy->scrollBar()->setValue(value);
        EXPECT_EQ(shown(*lazy), shown(*eager)) << "scrolled to " << value;
        settle(*lazy);
    }
    EXPECT_LT(readyCount(*lazy), count / 2) << "pictures far from the view are let go";

    // Pictures just below the view are read by the workers before they come into view.
    lazy->scrollBar()->setValue(0);
    shown(*lazy);
    settle(*lazy);
    shown(*lazy);
    int below = 0;
    while (lazy->thumbPos(below).y() < lazy->canvas()->height())
        ++below;
    EXPECT_TRUE(lazy->ThumbnailPictureAtIndex(below + 5)->pictureReady()) << "the row after the next";
    EXPECT_FALSE(lazy->ThumbnailPictureAtIndex(count - 1)->pictureReady());
}

// A row's new picture takes the place of its item's picture, and a read of the old one that was
// under way when it came never brings the old one back.
TEST(TolThumbnailViewLazy, ARowsNewPictureOutlivesAReadOfTheOldOneUnderWay)
{
    auto grid = openGrid();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    int target = -1;
    grid->setSuspendDrawing(true);
    for (int i = 0; i < 60; ++i)
        grid->addLazyPicture(
            [i, &target, released] {
                if (i == target)
                    released.wait();
                return cover(Qt::blue);
            },
            QStringLiteral("Book %1").arg(i), i + 1);
    grid->setSuspendDrawing(false);
    int below = 0;
    while (grid->thumbPos(below).y() < grid->canvas()->height())
        ++below;
    target = below + 5; // the row after the next, read ahead by a worker
    shown(*grid);
    QApplication::processEvents();
    ASSERT_TRUE(grid->prefetcher().requested(target));

    EXPECT_TRUE(grid->replacePictureOfRow(target + 1, cover(Qt::red)));
    release.set_value();
    settle(*grid);
    grid->scrollBar()->setValue(grid->thumbPos(target).y());
    shown(*grid);

    EXPECT_EQ(grid->PictureCount(), 60);
    EXPECT_EQ(grid->ThumbnailPictureAtIndex(target)->Picture().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(grid->replacePictureOfRow(61, cover(Qt::red))) << "no item holds the row";
    EXPECT_FALSE(grid->replacePictureOfRow(1, QImage())) << "a null picture is refused";
    EXPECT_EQ(grid->ThumbnailPictureAtIndex(0)->Picture().pixelColor(0, 0), QColor(Qt::blue));
}
