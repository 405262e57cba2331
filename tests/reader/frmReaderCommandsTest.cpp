/*
 * Drives a full frmReader through its menu items, toolbar buttons, keys, full-screen timer and Go
 * To Page dialog, and compares what each leaves behind. openAt builds a book of equal pages, runs
 * the start step by calling Timer1_Action and turns to a page. stateOf gathers the page, zoom, fit
 * flags, rotation, full screen, stored bookmark and toolbar visibility into a ReaderState, so each
 * command's effect is one comparison against defaults that match openAt's starting point. Timers
 * are fired by calling their action slots directly, and each reader is closed at the end of its
 * case; QPointer holds the readers and dialogs kept across steps.
 */
#include "ComicReaderTest.h"

#include "controls/TolDBCanvas.h"
#include "reader/frmGoToPage.h"
#include "reader/menuReader.h"
#include "reader/toolReader.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <ostream>

namespace {

// What the commands change in a reader.
struct ReaderState
{
    // The defaults are the state openAt leaves: page 1, with a 500 x 750 page fitted into the 814
    // x 522 view at trunc(522 / 750 x 100) = 69.
    int page = 1;
    int zoom = 69;
    bool toFit = true;
    bool toWidth = false;
    bool toHeight = false;
    int rotation = 0;
    bool fullScreen = false;
    // The bookmark as stored for the book, read through bookmarkOf. With auto-bookmark off it
    // stays 0 unless a bookmark command stores one.
    int bookmark = 0;
    bool toolbarHidden = false;

    // The defaulted comparison compares every field in order, so one EXPECT_EQ covers the whole
    // state.
    bool operator==(const ReaderState&) const = default;
};

// Googletest calls this to print a ReaderState when an expectation on one fails.
void PrintTo(const ReaderState& s, std::ostream* out)
{
    *out << "page " << s.page << ", zoom " << s.zoom << ", fit/width/height " << s.toFit << s.toWidth
         << s.toHeight << ", rotation " << s.rotation << ", full screen " << s.fullScreen << ", bookmark "
         << s.bookmark << ", toolbar hidden " << s.toolbarHidden;
}

class frmReaderCommandsTest : public ComicReaderTest
{
protected:
    // A reader on a book of 500 x 750 pages showing the given page, fitted into a view of 814 x 522
    // (zoom 69), with the bookmark left to the commands.
    frmReader* openAt(int pageCount, int page, QSize pageSize = {500, 750})
    {
        // Off so that turning pages stores no bookmark, and only the bookmark command changes it.
        modPrefs::prefAutoBookmark = false;
        m_book = makeBook(QStringLiteral("Commands"), std::vector<QImage>(pageCount, solid(pageSize)));
        frmReader* reader = open(m_book);
        // The bars' first visibility step and the start step are run by hand, so the page is shown
        // and fitted before GoToPage turns to the requested one.
        reader->picviewPage->SetScrollsVisible();
        reader->Timer1_Action();
        reader->GoToPage(page);
        return reader;
    }

    ReaderState stateOf(const frmReader& reader) const
    {
        const TolPicView& view = *reader.picviewPage;
        return {reader.OnPage,         view.Zoom(),        view.ScaleToFit,
                view.ScaleToWidth,     view.ScaleToHeight, reader.Rotation,
                reader.isFullScreen(), bookmarkOf(m_book), reader.toolReader1->isHidden()};
    }

    static QAction* button(const frmReader& reader, const char* name)
    {
        // Finds a toolbar action by its object name; null when no child has that name.
        return reader.toolReader1->findChild<QAction*>(QLatin1String(name));
    }

    static void sendKey(QWidget* to, QEvent::Type type, int key, bool autoRepeat = false)
    {
        // No text and no modifiers; autoRepeat marks the event as one the platform repeats while a
        // key is held.
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(to, &event);
    }

    // A page's size at a zoom in percent, each side truncated as the view does.
    static QSize atZoom(QSize page, int zoom)
    {
        // Each side truncates on its own: 500 x 750 at 69 gives 345 x 517.
        return {static_cast<int>(page.width() * (zoom / 100.0)),
                static_cast<int>(page.height() * (zoom / 100.0))};
    }

    // Kept so stateOf can read the book's stored bookmark.
    std::shared_ptr<theComic> m_book;
};

TEST_F(frmReaderCommandsTest, MenuItemAndToolbarButtonLeaveTheReaderInTheSameState)
{
    struct Case
    {
        const char* item;
        const char* button; // null: the command has no button
        bool startAtWidth;  // start fitted to the width (zoom 162) instead of to the page
        ReaderState after;
    };
    // From page 1 of 3 fitted at 69: Previous Page gives page 0, Scale To Width gives 814 / 500 =
    // 162, and Zoom In and Zoom Out step 20 either way. Scale To Height and a quarter turn keep
    // 69, since 522 / 750 decides them too.
    const Case cases[] = {
        {"PageNextPage", "toolNextPage", false, {.page = 2}},
        {"PagePreviousPage", "toolPreviousPage", false, {.page = 0}},
        {"PageBookmark", "toolBookmark", false, {.bookmark = 1}},
        {"ZoomScaleToFit", "toolScaleToFit", true, {}},
        {"ZoomScaleToWidth", "toolScaleToWidth", false, {.zoom = 162, .toFit = false, .toWidth = true}},
        {"ZoomScaleToHeight", "toolScaleToHeight", true, {.toFit = false, .toHeight = true}},
        {"ZoomActualSize", "toolActualSize", true, {.zoom = 100, .toFit = false}},
        {"ZoomZoomIn", "toolZoomIn", false, {.zoom = 89, .toFit = false}},
        {"ZoomZoomOut", "toolZoomOut", false, {.zoom = 49, .toFit = false}},
        {"ZoomFullScreen", "toolFullScreen", false, {.fullScreen = true}},
        {"ZoomRotateClockwise", nullptr, false, {.rotation = 90}},
        {"ViewShowHideToolbar", nullptr, false, {.toolbarHidden = true}},
    };
    for (const Case& c : cases) {
        // Each command runs once from its menu item and, where it has one, once from its button,
        // each on a fresh reader, so both paths must reach the same state.
        for (const bool fromMenu : {true, false}) {
            if (!fromMenu && !c.button)
                continue;
            SCOPED_TRACE(fromMenu ? c.item : c.button);
            QPointer<frmReader> reader = openAt(3, 1);
            if (c.startAtWidth) {
                reader->picviewPage->ScaleToFit = false;
                reader->picviewPage->ScaleToWidth = true;
                // UpdatePicture refits the shown page to the new flag, giving zoom 162 before the
                // command runs.
                reader->picviewPage->UpdatePicture();
            }
            if (fromMenu)
                reader->menu->item(QLatin1String(c.item))->trigger();
            else
                button(*reader, c.button)->trigger();
            EXPECT_EQ(stateOf(*reader), c.after);
            // Picture is the page as turned, so after the quarter turn the copy is 750 x 500 at
            // 69: 517 x 345.
            EXPECT_EQ(reader->picviewPage->myZoomedPic.size(),
                      atZoom(reader->picviewPage->Picture().size(), c.after.zoom))
                << "the page is shown at the zoom";
            reader->close();
        }
    }
}

TEST_F(frmReaderCommandsTest, SwitchesComeBackAndSeparatorsDoNothing)
{
    QPointer<frmReader> reader = openAt(3, 1);
    // Turned on after openAt so that each showing of the page stores it.
    modPrefs::prefAutoBookmark = true;
    QAction* rotate = reader->menu->item(QStringLiteral("ZoomRotateClockwise"));
    for (int turn = 0; turn < 4; ++turn) {
        // Clearing the bookmark before each quarter turn shows that the turn itself stores page 1
        // again.
        modDB::AddUpdateBookmark(m_book->dbRowID, 0);
        rotate->trigger();
        EXPECT_EQ(bookmarkOf(m_book), 1) << "the page shown again is bookmarked again";
    }
    EXPECT_EQ(reader->Rotation, 0);
    // Four quarter turns bring Rotation back to 0 and the page upright at its own 500 x 750.
    EXPECT_EQ(reader->picviewPage->Picture().size(), QSize(500, 750));

    // The toolbar hidden stays hidden through full screen, entered by one switch and left by the other.
    reader->menu->item(QStringLiteral("ViewShowHideToolbar"))->trigger();
    reader->menu->item(QStringLiteral("ZoomFullScreen"))->trigger();
    button(*reader, "toolFullScreen")->trigger();
    EXPECT_FALSE(reader->isFullScreen());
    EXPECT_TRUE(reader->toolReader1->isHidden());
    reader->menu->item(QStringLiteral("ViewShowHideToolbar"))->trigger();
    EXPECT_FALSE(reader->toolReader1->isHidden());
    // All 13 toolbar actions remain, separators included.
    EXPECT_EQ(reader->toolReader1->actions().size(), 13);

    const ReaderState before = stateOf(*reader);
    // Separator actions sent through the toolbar's Action signal must leave every field of the
    // state unchanged.
    for (const char* separator : {"ToolItem7", "ToolItem6", "ToolItem14"})
        emit reader->toolReader1->Action(button(*reader, separator));
    EXPECT_EQ(stateOf(*reader), before);
    reader->close();
}

TEST_F(frmReaderCommandsTest, ZoomStepsMayCrossTheirBoundOnce)
{
    struct Case
    {
        QSize page;
        const char* start;
        const char* step;
        std::vector<int> zooms; // after each step
    };
    // Zoom In adds 20 while the zoom is below 360, and Zoom Out takes 20 while it is above 20. So
    // 814 / 228 x 100 = 357 crosses once to 377 and 814 / 2600 x 100 = 31 goes once to 11, after
    // which each step is refused. From Actual Size the steps stop exactly at 360 and 20.
    const Case cases[] = {
        // Fitted to the width of the 814 pixel view: 357 and 31.
        {{228, 100}, "ZoomScaleToWidth", "ZoomZoomIn", {377, 377}},
        {{2600, 100}, "ZoomScaleToWidth", "ZoomZoomOut", {11, 11}},
        {{500, 750},
         "ZoomActualSize",
         "ZoomZoomIn",
         {120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 320, 340, 360, 360}},
        {{500, 750}, "ZoomActualSize", "ZoomZoomOut", {80, 60, 40, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " then " << c.step);
        // A book of one page of the case's size, shown at index 0.
        QPointer<frmReader> reader = openAt(1, 0, c.page);
        reader->menu->item(QLatin1String(c.start))->trigger();
        std::vector<int> zooms;
        for (std::size_t i = 0; i < c.zooms.size(); ++i) {
            reader->menu->item(QLatin1String(c.step))->trigger();
            zooms.push_back(reader->picviewPage->Zoom());
        }
        EXPECT_EQ(zooms, c.zooms);
        EXPECT_EQ(reader->picviewPage->myZoomedPic.size(), atZoom(c.page, c.zooms.back()));
        // A zoom step leaves every fit mode off.
        EXPECT_FALSE(reader->picviewPage->ScaleToFit || reader->picviewPage->ScaleToWidth ||
                     reader->picviewPage->ScaleToHeight);
        reader->close();
    }
}

namespace {

// A page whose four edges have colours of their own, in bands wide enough to survive scaling.
QImage framedPage(QSize size)
{
    constexpr int band = 8;
    QImage page(size, QImage::Format_RGB32);
    page.fill(QColor(128, 128, 128));
    QPainter g(&page);
    // The left and right bands are drawn after the top and bottom ones, so they take the corners;
    // the edge midpoints that edgesOf reads keep each band's own colour.
    g.fillRect(0, 0, size.width(), band, QColor(0, 0, 255));                      // top
    g.fillRect(0, size.height() - band, size.width(), band, QColor(255, 0, 255)); // bottom
    g.fillRect(0, 0, band, size.height(), QColor(255, 0, 0));                     // left
    g.fillRect(size.width() - band, 0, band, size.height(), QColor(0, 255, 0));   // right
    return page;
}

// The colours at the middle of each edge of the page as the view was given it (turned or not).
struct Edges
{
    QRgb left, right, top, bottom;
};
Edges edgesOf(const QImage& page)
{
    const int w = page.width();
    const int h = page.height();
    // The middle of each of the four edges. On a framed page these are its four band colours, read
    // from the page as turned, so a rotation moves them.
    return {page.pixel(0, h / 2), page.pixel(w - 1, h / 2), page.pixel(w / 2, 0), page.pixel(w / 2, h - 1)};
}

bool near(QRgb a, QRgb b)
{
    // A tolerance of 40 on each channel lets a band still match after scaling has blended its
    // colour.
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

bool shows(const QImage& shot, QRgb colour)
{
    // Scans every pixel and stops at the first near match; an empty shot gives false.
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (near(shot.pixel(x, y), colour))
                return true;
        }
    }
    return false;
}

// Whether some column (horizontal) or row (vertical) of the shot shows only the background.
bool hasBackgroundLine(const QImage& shot, Qt::Orientation axis)
{
    const bool columns = axis == Qt::Horizontal;
    const int lines = columns ? shot.width() : shot.height();
    const int length = columns ? shot.height() : shot.width();
    for (int line = 0; line < lines; ++line) {
        bool empty = true;
        for (int i = 0; i < length && empty; ++i)
            empty = shot.pixel(columns ? line : i, columns ? i : line) == qRgb(0, 0, 0);
        if (empty)
            return true;
    }
    return false;
}

// Drags the page by the given distance from the middle of the view, as the user would.
void dragBy(QWidget* canvas, QPoint by)
{
    // Starts at the canvas centre. The move carries the left button in its button state, as a real
    // drag does, and the release ends the drag at the far point.
    const QPointF from = canvas->rect().center();
    const QPointF to = from + by;
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &press);
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, canvas->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &release);
}

// On each axis a page larger than the view fills it, with its bar shown once the bars are laid
// out, and a smaller one shows both of its edges.
void expectPlacedWithinReach(const TolPicView& view, bool barsLaidOut)
{
    const QImage shot = view.canPic->grab().toImage();
    const Edges edges = edgesOf(view.Picture());
    const QSize page = view.myZoomedPic.size();
    const QSize canvas = view.canPic->size();
    // A page wider than the canvas must leave no background column, and a narrower one must show
    // both its left and right band colours somewhere.
    if (page.width() > canvas.width()) {
        EXPECT_FALSE(hasBackgroundLine(shot, Qt::Horizontal)) << "background beside a wide page";
    } else {
        EXPECT_TRUE(shows(shot, edges.left) && shows(shot, edges.right)) << "a narrow page cut off";
    }
    if (page.height() > canvas.height()) {
        EXPECT_FALSE(hasBackgroundLine(shot, Qt::Vertical)) << "background above or below a tall page";
    } else {
        EXPECT_TRUE(shows(shot, edges.top) && shows(shot, edges.bottom)) << "a short page cut off";
    }
    // Only after the bars' step must each bar be shown exactly when the copy is larger than the
    // canvas on its axis.
    if (barsLaidOut) {
        EXPECT_EQ(!view.scrlHor->isHidden(), page.width() > canvas.width());
        EXPECT_EQ(!view.scrlVer->isHidden(), page.height() > canvas.height());
    }
}

// Drags to each end of each axis on which the page is larger than the view: its edge there shows.
// The page is left at its right and bottom ends.
void expectEveryEdgeReachable(const TolPicView& view)
{
    const Edges edges = edgesOf(view.Picture());
    // Four times the copy's longer side overshoots any scroll range, so each drag ends clamped at
    // an end.
    const int far = 4 * std::max(view.myZoomedPic.width(), view.myZoomedPic.height());
    if (view.myZoomedPic.width() > view.canPic->width()) {
        // Dragging right moves the page right, bringing its left edge into view; the drag left
        // that follows leaves it at the right end.
        dragBy(view.canPic, {far, 0});
        EXPECT_TRUE(shows(view.canPic->grab().toImage(), edges.left)) << "left edge out of reach";
        dragBy(view.canPic, {-far, 0});
        EXPECT_TRUE(shows(view.canPic->grab().toImage(), edges.right)) << "right edge out of reach";
    }
    if (view.myZoomedPic.height() > view.canPic->height()) {
        dragBy(view.canPic, {0, far});
        EXPECT_TRUE(shows(view.canPic->grab().toImage(), edges.top)) << "top edge out of reach";
        dragBy(view.canPic, {0, -far});
        EXPECT_TRUE(shows(view.canPic->grab().toImage(), edges.bottom)) << "bottom edge out of reach";
    }
}

} // namespace

// A page larger than the view after Actual Size, a zoom step or a turn can be scrolled to each of
// its edges; one kept at an offset from an earlier size or turn is brought back within reach.
TEST_F(frmReaderCommandsTest, EveryEdgeOfAZoomedOrTurnedPageCanBeReached)
{
    modPrefs::prefAutoBookmark = false;
    m_book = makeBook(QStringLiteral("Framed"), {framedPage({800, 1200})});
    QPointer<frmReader> reader = open(m_book);
    TolPicView& view = *reader->picviewPage;
    // The height adds whatever the window holds besides the view, so that the view itself is 1000
    // x 800.
    reader->resize(1000, 800 + reader->height() - view.height());
    ASSERT_EQ(view.size(), QSize(1000, 800));
    view.SetScrollsVisible();
    reader->Timer1_Action(); // fitted into the view and centred

    // The 800 x 1200 page fitted into 800 rows is zoom 66. Actual Size makes it 1200 high, Zoom In
    // to 140 makes it 1120 wide as well, and each quarter turn at 100 swaps the sides.
    const char* const steps[] = {"ZoomActualSize",      "ZoomZoomIn",          "ZoomZoomIn",
                                 "ZoomZoomOut",         "ZoomZoomOut",         "ZoomZoomOut",
                                 "ZoomActualSize",      "ZoomRotateClockwise", "ZoomRotateClockwise",
                                 "ZoomRotateClockwise", "ZoomRotateClockwise"};
    for (const char* step : steps) {
        reader->menu->item(QLatin1String(step))->trigger();
        SCOPED_TRACE(testing::Message()
                     << step << " to zoom " << view.Zoom() << ", rotation " << reader->Rotation);
        // Checked before the bars' step as well, so the placement the command itself leaves must
        // already be within reach.
        expectPlacedWithinReach(view, /*barsLaidOut=*/false);
        view.timerScrollbars_Action(); // the bars' visibility step
        expectPlacedWithinReach(view, /*barsLaidOut=*/true);
        expectEveryEdgeReachable(view);
    }
    reader->close();
}

TEST_F(frmReaderCommandsTest, EveryKeyHeldDownTurnsOnEachKeyPress)
{
    enum Op
    {
        Press,
        Release,
        Repeat, // an auto-repeated press and release
        Deactivate,
        Activate,
    };
    struct Step
    {
        Op op;
        int key;
    };
    struct Case
    {
        const char* what;
        int start;
        std::vector<Step> steps;
        int page;
    };
    // Each key held down turns again on every later press. From page 4, Right then Page Down gives
    // 5, then 6 and 7. With Left and Right held, the second press turns back and then forward: 3,
    // then 2, then 3. A released key no longer turns, and an auto-repeated release keeps its key
    // held.
    const Case cases[] = {
        {"Right held, Page Down pressed: two pages",
         4,
         {{Press, Qt::Key_Right}, {Press, Qt::Key_PageDown}},
         7},
        {"Left and Right held: back and forth", 4, {{Press, Qt::Key_Left}, {Press, Qt::Key_Right}}, 3},
        {"Left and Right held on the first page", 0, {{Press, Qt::Key_Left}, {Press, Qt::Key_Right}}, 1},
        {"Down then Up", 4, {{Press, Qt::Key_Down}, {Press, Qt::Key_Up}}, 5},
        {"any key while an arrow is held", 4, {{Press, Qt::Key_Right}, {Press, Qt::Key_A}}, 6},
        {"past the last page",
         9,
         {{Press, Qt::Key_PageDown}, {Press, Qt::Key_Right}, {Press, Qt::Key_Down}},
         9},
        {"before the first page",
         0,
         {{Press, Qt::Key_PageUp}, {Press, Qt::Key_Left}, {Press, Qt::Key_Up}},
         0},
        {"a released key is up",
         4,
         {{Press, Qt::Key_Right}, {Release, Qt::Key_Right}, {Press, Qt::Key_A}},
         5},
        {"auto-repeat turns and keeps the key held",
         4,
         {{Press, Qt::Key_Right}, {Repeat, Qt::Key_Right}, {Press, Qt::Key_A}},
         7},
        {"focus lost forgets held keys", 4, {{Press, Qt::Key_Right}, {Deactivate, 0}, {Press, Qt::Key_A}}, 5},
        {"focus regained starts afresh", 4, {{Press, Qt::Key_Right}, {Activate, 0}, {Press, Qt::Key_A}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ten pages of 100 x 150, starting at the case's page.
        QPointer<frmReader> reader = openAt(10, c.start, {100, 150});
        // The user's keys reach a window that is active already: its activation, which forgets every
        // key held, comes first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(reader));
        QWidget* focus = reader->picviewPage->canPic; // keys it does not use go on to the window
        for (const Step& s : c.steps) {
            if (s.op == Press)
                sendKey(focus, QEvent::KeyPress, s.key);
            if (s.op == Release)
                sendKey(focus, QEvent::KeyRelease, s.key);
            if (s.op == Repeat) {
                // An auto-repeat sends a release and then a press, both marked repeated; the
                // release must not count as letting go of the key.
                sendKey(focus, QEvent::KeyRelease, s.key, /*autoRepeat=*/true);
                sendKey(focus, QEvent::KeyPress, s.key, /*autoRepeat=*/true);
            }
            if (s.op == Deactivate || s.op == Activate) {
                // Window activation changes go to the reader itself, not to the canvas.
                QEvent focus(s.op == Deactivate ? QEvent::WindowDeactivate : QEvent::WindowActivate);
                QCoreApplication::sendEvent(reader, &focus);
            }
        }
        EXPECT_EQ(reader->OnPage, c.page);
        // The title counts from 1, so page index c.page shows as c.page + 1 of 10.
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Commands (%1 / 10)").arg(c.page + 1));
        reader->close();
    }
}

TEST_F(frmReaderCommandsTest, FullScreenShowsTheMenuBarOnlyNearTheTopOfTheScreen)
{
    QPointer<frmReader> reader = openAt(3, 1);
    // The menu bar's timer already runs on a fresh reader and repeats every 500 ms.
    EXPECT_TRUE(reader->timerFullScreen->isActive());
    EXPECT_FALSE(reader->timerFullScreen->isSingleShot());
    EXPECT_EQ(reader->timerFullScreen->interval(), 500);
    const QRect screen = reader->screen()->geometry();
    // The pointer goes back where it was, for the tests after this one.
    struct PointerKeeper
    {
        QPoint at = QCursor::pos();
        ~PointerKeeper() { QCursor::setPos(at); }
    } keeper;

    // 100 pixels below the top of the screen is far from the top.
    QCursor::setPos(screen.left() + 300, screen.top() + 100);
    reader->timerFullScreen_Action();
    EXPECT_FALSE(reader->menu->isHidden()) << "out of full screen the menu bar is always shown";

    reader->menu->item(QStringLiteral("ZoomFullScreen"))->trigger();
    ASSERT_TRUE(reader->isFullScreen());
    EXPECT_FALSE(reader->menu->isHidden()) << "left to the timer";
    reader->timerFullScreen_Action();
    EXPECT_TRUE(reader->menu->isHidden());
    // Row 19 shows the menu bar and row 20 hides it, so the bound lies between them.
    QCursor::setPos(screen.left() + 300, screen.top() + 19);
    reader->timerFullScreen_Action();
    EXPECT_FALSE(reader->menu->isHidden());
    QCursor::setPos(screen.left() + 300, screen.top() + 20);
    reader->timerFullScreen_Action();
    EXPECT_TRUE(reader->menu->isHidden());

    // Escape leaves full screen, and only that.
    QTest::keyClick(reader->picviewPage->canPic, Qt::Key_Escape);
    EXPECT_FALSE(reader->isFullScreen());
    reader->timerFullScreen_Action();
    EXPECT_FALSE(reader->menu->isHidden());
    // A second Escape, out of full screen, changes nothing, not even the page.
    QTest::keyClick(reader->picviewPage->canPic, Qt::Key_Escape);
    EXPECT_FALSE(reader->isFullScreen());
    EXPECT_EQ(reader->OnPage, 1);
    reader->close();
}

TEST_F(frmReaderCommandsTest, GoToPageDialogShowsTheChosenPageInItsReader)
{
    struct Case
    {
        int pages;
        int start;
        QString label;
        int maximum;
        int value;
    };
    // The label counts from 1 and the slider by index: starting at 7 of 12 reads Page 8 / 12, with
    // the slider at 7 of 11. An empty book gives a range ending at -1.
    const Case cases[] = {
        {12, 7, QStringLiteral("Page 8 / 12"), 11, 7},
        {1, 0, QStringLiteral("Page 1 / 1"), 0, 0},
        {0, 0, QStringLiteral("Page 0 / 0"), -1, -1}, // no page to go to: Go changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages");
        QPointer<frmReader> reader = openAt(c.pages, c.start);
        QAction* command = reader->menu->item(QStringLiteral("PageGoToPage"));
        command->trigger();
        // Triggered twice; each trigger makes its own modal child dialog.
        command->trigger();
        const QList<frmGoToPage*> dialogs = reader->findChildren<frmGoToPage*>();
        ASSERT_EQ(dialogs.size(), 2) << "a new dialog each time";
        QPointer<frmGoToPage> dialog = dialogs[0];
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->myfrmReader, reader.data());
        EXPECT_EQ(dialog->lblPage->text(), c.label);
        EXPECT_EQ(dialog->slidePage->maximum(), c.maximum);
        EXPECT_EQ(dialog->slidePage->value(), c.value);

        // Escape leaves the first dialog open, while Cancel on the second closes it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible()) << "Escape presses neither button";
        dialogs[1]->btnCancel->click();
        EXPECT_FALSE(dialogs[1]->isVisible());

        dialog->slidePage->setValue(dialog->slidePage->maximum());
        EXPECT_EQ(dialog->lblPage->text(),
                  QStringLiteral("Page %1 / %1").arg(std::max(c.pages, 0))); // follows the slider
        QTest::keyClick(dialog, Qt::Key_Return);
        // The dialog may already be deleted once closed, so the QPointer is tested before the
        // dialog is used.
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "Return presses Go To Page, which closes";
        // Go turns the reader to the slider's last index, or 0 for the empty book.
        EXPECT_EQ(reader->OnPage, std::max(c.pages - 1, 0));
        if (c.pages == 0) {
            EXPECT_TRUE(reader->picviewPage->Picture().isNull());
        }
        reader->close();
    }
}

} // namespace
