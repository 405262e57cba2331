/*
 * Tests a TolPicView on its own. Each case builds a shown view with makeView, gives it a solid
 * page through setPicture, then checks the zoom read back, the size of the scaled copy in
 * myZoomedPic, the scroll offsets and pixels grabbed from canPic. The fixture sets the reader
 * background pref to pure blue before each test, so isPage can tell the reddish page from the
 * background in a grab. Timers are not waited on: timerScrollbars_Action and timePageTurn_Action
 * are called directly, and wheel events are sent straight to canPic.
 */
#include "ReaderTestSupport.h"

#include "controls/TolDBCanvas.h"
#include "reader/TolPicView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Pure blue, so no pixel of the reddish page below can be mistaken for it.
const QColor kBackground(0, 0, 255);
const QColor kPage(200, 30, 30);

// A shown view of that size whose bars have had their first visibility step, so the canvas fills it.
std::unique_ptr<TolPicView> makeView(QSize size)
{
    auto view = std::make_unique<TolPicView>();
    view->resize(size);
    view->show();
    view->Event_Open();
    view->SetScrollsVisible();
    return view;
}

// Red above 150 with blue below 80 matches kPage (200, 30, 30) and rejects kBackground (0, 0,
// 255), leaving room for a scaled copy's colours to drift a little.
bool isPage(QRgb pixel)
{
    return qRed(pixel) > 150 && qBlue(pixel) < 80;
}

void wheel(TolPicView& view, int notchesDown)
{
    const QPoint at(10, 10);
    // Each notch is an angle delta of 120, the usual step of one wheel notch, and a negative y
    // delta scrolls down, so notchesDown 3 gives -360; no pixel delta is set.
    QWheelEvent event(at, view.canPic->mapToGlobal(at), QPoint(), QPoint(0, -120 * notchesDown), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.canPic, &event);
}

class TolPicViewTest : public ReaderTest
{
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        // Every grab in these tests compares the area outside the page against this colour.
        modPrefs::prefReaderBGColor = kBackground;
    }
};

} // namespace

TEST_F(TolPicViewTest, FitsAndCentresPagesAsPinned)
{
    enum Fit
    {
        Page,
        Width
    };
    struct Case
    {
        QSize view, page;
        Fit fit;
        int zoom;
        QSize copy;
        QPoint at; // where the copy's top-left corner is drawn
    };
    // Fit to page scales into a square whose side is the view's shorter side: 522 / 1500 gives
    // zoom 34, a 340 x 510 copy drawn at ((814 - 340) / 2, (522 - 510) / 2) = (237, 6), and 522 /
    // 2000 gives 26 for the wide page. Fit to width uses 798 / 1000, zoom 79, and draws at the
    // top-left corner.
    const Case cases[] = {
        {{814, 522}, {1000, 1500}, Page, 34, {340, 510}, {237, 6}},
        {{814, 522}, {2000, 1200}, Page, 26, {520, 312}, {147, 105}},
        {{814, 522}, {400, 300}, Page, 100, {400, 300}, {207, 111}}, // fits the square: own size
        {{813, 522}, {300, 200}, Page, 100, {300, 200}, {256, 161}}, // trunc(-256.5) = -256
        {{798, 522}, {1000, 500}, Width, 79, {790, 395}, {0, 0}},    // 8 columns of background
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.page.width() << "x" << c.page.height() << " in " << c.view.width());
        auto view = makeView(c.view);
        view->ScaleToFit = c.fit == Page;
        view->ScaleToWidth = c.fit == Width;
        ASSERT_TRUE(view->setPicture(solid(c.page, kPage)));
        EXPECT_EQ(view->Zoom(), c.zoom);
        EXPECT_EQ(view->myZoomedPic.size(), c.copy);
        // A page smaller than the view is centred by a negative scroll offset, so the corner it is
        // drawn at is the two offsets negated.
        EXPECT_EQ(QPoint(-view->HorizontalScroll(), -view->VerticalScroll()), c.at);

        const QImage shot = view->canPic->grab().toImage();
        // The grab is the view's full size only while no bar takes room from the canvas.
        ASSERT_EQ(shot.size(), c.view);
        const QRect copy(c.at, c.copy);
        EXPECT_TRUE(isPage(shot.pixel(copy.topLeft())));
        EXPECT_TRUE(isPage(shot.pixel(copy.bottomRight())));
        // One pixel just past each side of the copy, checked only where it lies inside the shot.
        // Each must be background, which pins the copy to exactly that offset and size.
        const std::pair<bool, QPoint> outside[] = {
            {copy.left() > 0, {copy.left() - 1, copy.top()}},
            {copy.right() + 1 < shot.width(), {copy.right() + 1, copy.bottom()}},
            {copy.top() > 0, {copy.left(), copy.top() - 1}},
            {copy.bottom() + 1 < shot.height(), {copy.right(), copy.bottom() + 1}},
        };
        for (const auto& [inView, at] : outside) {
            if (inView) {
                EXPECT_EQ(QColor(shot.pixel(at)), kBackground) << at.x() << "," << at.y();
            }
        }
    }
}

TEST_F(TolPicViewTest, ZoomReadsBackTruncatedAndRefusesCopiesItCannotMake)
{
    auto view = makeView({814, 522});
    // Each pair is a zoom written and the value Zoom reads back. The read truncates, so 29, 57, 58
    // and 113 come back one lower, while 100 and 120 come back as written.
    const std::pair<int, int> readBack[] = {{29, 28}, {57, 56}, {58, 57}, {113, 112}, {100, 100}, {120, 120}};
    for (const auto& [written, read] : readBack) {
        view->setZoom(written);
        EXPECT_EQ(view->Zoom(), read) << written;
    }

    view->setZoom(100);
    ASSERT_TRUE(view->setPicture(solid({1000, 1500})));
    const QImage shown = view->myZoomedPic;
    for (int zoom : {0, 100000}) { // a side of 0 pixels; a copy of tens of gigabytes
        view->setZoom(zoom);
        // A refused zoom leaves both the zoom and the shown copy as they were.
        EXPECT_EQ(view->Zoom(), 100) << zoom;
        EXPECT_EQ(view->myZoomedPic.size(), shown.size()) << zoom;
    }
    // A fit that would give zoom 0: the page is refused and the one shown stays.
    view->ScaleToFit = true;
    // In the 814 x 522 view the fit is 522 / 60000 x 100, which truncates to 0.
    EXPECT_FALSE(view->setPicture(solid({1, 60000})));
    EXPECT_EQ(view->Picture().size(), QSize(1000, 1500));
    EXPECT_EQ(view->myZoomedPic.size(), shown.size());

    // No page at all: nothing to paint, both bars back to 0.
    EXPECT_TRUE(view->setPicture(QImage()));
    EXPECT_TRUE(view->myZoomedPic.isNull());
    EXPECT_EQ(view->scrlHor->maximum(), 0);
    EXPECT_EQ(view->scrlVer->maximum(), 0);
    // The pixel at (5, 5) of a view without a page differs from the background colour.
    EXPECT_NE(view->canPic->grab().toImage().pixel(5, 5), kBackground.rgb());
}

TEST_F(TolPicViewTest, BarsFollowTheScaledPageOnTheirVisibilityStep)
{
    auto view = makeView({400, 300});
    ASSERT_TRUE(view->setPicture(solid({1000, 1000}))); // zoom 100, no fit: larger both ways
    // Before the bars' visibility step the ranges use the whole 400 x 300 view: 600 and 700.
    EXPECT_EQ(view->scrlHor->maximum(), 1000 - 400);
    EXPECT_EQ(view->scrlVer->maximum(), 1000 - 300);
    EXPECT_TRUE(view->scrlHor->isHidden()) << "shown only by the next visibility step";
    view->timerScrollbars_Action();
    EXPECT_FALSE(view->scrlHor->isHidden());
    EXPECT_FALSE(view->scrlVer->isHidden());
    // Once shown, each bar takes 16 pixels from the canvas on its side.
    EXPECT_EQ(view->canPic->size(), QSize(400 - 16, 300 - 16));

    // Moving a bar moves the page; lowering its range brings the value down with it.
    view->scrlVer->setValue(650);
    EXPECT_EQ(view->VerticalScroll(), 650);
    view->resize(400, 500);
    EXPECT_EQ(view->scrlVer->maximum(), 1000 - (500 - 16));
    // At 500 high the canvas is 484, so the range drops to 1000 - 484 = 516 and the value of 650
    // is clamped to it.
    EXPECT_EQ(view->VerticalScroll(), 1000 - (500 - 16));
}

TEST_F(TolPicViewTest, DraggingMovesThePageWithHandCursors)
{
    auto view = makeView({400, 300});
    ASSERT_TRUE(view->setPicture(solid({1000, 1000})));
    view->scrlHor->setValue(100);
    QTest::mousePress(view->canPic, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(view->canPic->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(view->canPic, QPoint(80, 50));
    // The page follows the pointer: a move of 30 pixels to the right lowers the horizontal value
    // from 100 to 70.
    EXPECT_EQ(view->scrlHor->value(), 70);
    QTest::mouseMove(view->canPic, QPoint(200, 50));
    // Another 120 pixels right would give -50, which the bar clamps to 0, and the view's offset
    // follows the bar.
    EXPECT_EQ(view->scrlHor->value(), 0) << "the bar clamps";
    EXPECT_EQ(view->HorizontalScroll(), 0);
    QTest::mouseRelease(view->canPic, Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_EQ(view->canPic->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(TolPicViewTest, WheelTurnsThePageOnlyAfterArmingAtAnEnd)
{
    auto view = makeView({814, 522});
    // At zoom 100 with no fit, the 1022 rows exceed the 522-high view by 500.
    ASSERT_TRUE(view->setPicture(solid({500, 1022}))); // 500 rows to scroll
    ASSERT_EQ(view->scrlVer->maximum(), 500);
    QSignalSpy down(view.get(), &TolPicView::ScrollPageDown);
    QSignalSpy up(view.get(), &TolPicView::ScrollPageUp);
    view->scrlVer->setValue(480);

    wheel(*view, 3);
    // Three notches move 18 rows, from 480 to 498. The end is not reached, so the turn is not
    // armed.
    EXPECT_EQ(view->scrlVer->value(), 498);
    EXPECT_FALSE(view->timePageTurn->isActive());
    wheel(*view, 3);
    EXPECT_EQ(view->scrlVer->value(), 500) << "516 clamped";
    EXPECT_TRUE(view->timePageTurn->isActive()) << "reaching the end arms the turn";
    EXPECT_FALSE(view->CanTurnPageNow);
    wheel(*view, 3);
    EXPECT_EQ(down.count(), 0) << "sooner than 500 ms nothing happens";

    // Called in place of the turn timer firing, it allows one turn.
    view->timePageTurn_Action(); // the 500 ms have passed
    EXPECT_TRUE(view->CanTurnPageNow);
    wheel(*view, 3);
    EXPECT_EQ(down.count(), 1);
    EXPECT_FALSE(view->CanTurnPageNow);
    wheel(*view, 3);
    EXPECT_EQ(down.count(), 1) << "each turn needs arming again";

    // The flag outlives the page: armed, a purely horizontal step at the top asks for the page before.
    view->scrlVer->setValue(0);
    view->timePageTurn_Action();
    QWheelEvent sideways(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(-120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->canPic, &sideways);
    // A leftward sideways step with the bar at 0 emits ScrollPageUp.
    EXPECT_EQ(up.count(), 1);
}
