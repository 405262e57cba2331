#include "GridTestSupport.h"

#include "controls/TolDBCanvas.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// A grid of 12 covers (cells at x 10, 125, ... and y 10, 140, 270; scroll maximum 190) on a fake
// clock, recording the events it raises and the drags it starts.
struct ClickFixture : ::testing::Test
{
    void SetUp() override
    {
        grid = openGrid({612, 200});
        addItems(*grid, 12);
        grid->setTickSource([this] { return ticks; });
        grid->setDragStarter([this](const QRect& rect, const QString& text) {
            drags.push_back({rect, text, grid->dragInProgress, grid->SelectedThumbs()});
        });
        QObject::connect(grid.get(), &TolThumbnailView::ThumbSelected,
                         [this](int i) { events.push_back("selected " + std::to_string(i)); });
        QObject::connect(grid.get(), &TolThumbnailView::DoubleClickOnThumb,
                         [this](int i) { events.push_back("double " + std::to_string(i)); });
        QObject::connect(grid.get(), &TolThumbnailView::ContextualClickOnThumb, [this](int i) {
            events.push_back("contextual " + std::to_string(i) +
                             (grid->renderCount() > rendersAtPress ? " after render" : ""));
        });
    }

    // Presses and releases made now, on the fake clock: the events carry its time.
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        rendersAtPress = grid->renderCount();
        send(QEvent::MouseButtonPress, at, button, mods, ticks);
    }
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        send(QEvent::MouseButtonRelease, at, button, mods, ticks);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(at, button, mods);
        release(at, button, mods);
    }
    // A click the user made at the tick given, delivered now, as input held during a wait is.
    void heldClick(QPoint at, qint32 madeAt)
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier, madeAt);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier, madeAt);
    }
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods, qint32 madeAt,
              Qt::MouseButtons held = Qt::NoButton)
    {
        const Qt::MouseButtons down = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : held;
        QMouseEvent event(type, at, grid->canvas()->mapToGlobal(at), button, down, mods);
        // The first millisecond of the tick, so that the tick read back from the event is madeAt.
        event.setTimestamp((quint64(quint32(madeAt)) * 1000 + 59) / 60);
        QApplication::sendEvent(grid->canvas(), &event);
    }
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    struct Drag
    {
        QRect rect;
        QString text;
        bool inProgress;
        QList<int> selection; // the selection while the drag runs: what a drop acts on
    };
    std::unique_ptr<TolThumbnailView> grid;
    qint32 ticks = 100000;
    int rendersAtPress = 0;
    std::vector<std::string> events;
    std::vector<Drag> drags;
};

const QPoint kCover0(60, 60);
const QPoint kCover1(175, 60);
const QPoint kEmpty(60, 125); // the caption under cover 0

// A window of its own that takes dragged text, and what a drag brought it.
class DropTarget : public QWidget
{
public:
    DropTarget() { setAcceptDrops(true); }
    std::vector<std::string> heard;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        heard.push_back("enter");
        event->setAccepted(event->mimeData()->hasText());
    }
    void dragMoveEvent(QDragMoveEvent*) override { heard.push_back("move"); }
    void dragLeaveEvent(QDragLeaveEvent*) override { heard.push_back("leave"); }
    void dropEvent(QDropEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        heard.push_back("drop " + event->mimeData()->text().toStdString() + " at " + std::to_string(at.x()) +
                        "," + std::to_string(at.y()));
        event->acceptProposedAction();
    }
};
} // namespace

TEST_F(ClickFixture, HitTestUsesInclusiveCellEdgesAndTheScrollOffset)
{
    struct Case
    {
        int scroll;
        QPoint at;
        int hit;
    };
    const Case cases[] = {
        {0, {110, 110}, 0}, {0, {10, 10}, 0},     {0, {111, 50}, -1},   {0, {9, 50}, -1},
        {0, {125, 10}, 1},  {0, {60, 120}, -1},   {40, {50, 70}, 0},    {40, {50, 71}, -1},
        {40, {50, 100}, 5}, {190, {130, 90}, 11}, {190, {240, 90}, -1},
    };
    for (const auto& c : cases) {
        grid->scrollBar()->setValue(c.scroll);
        click(c.at);
        EXPECT_EQ(grid->SelectedThumbs(), c.hit < 0 ? QList<int>() : QList<int>({c.hit}))
            << "(" << c.at.x() << ", " << c.at.y() << ") at scroll " << c.scroll;
        ticks += 100;
    }
}

TEST_F(ClickFixture, DoubleClicksAreTimedInTicks)
{
    click(kEmpty);
    EXPECT_TRUE(takeEvents().empty()) << "the first release on empty space raises nothing";

    click(kCover0);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"selected 0"}));
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({0}));

    ticks += 15;
    click(kCover0);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"double 0"}));

    ticks += 1; // 16 ticks after the stamp
    click(kCover0);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({0})) << "a slow second click leaves the cover selected";
    ticks += 10;
    click(kCover0);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"double 0"}))
        << "the slow click restarted the interval";

    click(kEmpty);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"selected -1"}));
    EXPECT_TRUE(grid->SelectedThumbs().isEmpty());
    click(kEmpty);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"double -1"}));
}

TEST_F(ClickFixture, AfterTheGridIsEmptiedAClickReportsTheNewCoverEvenAtTheSameIndex)
{
    click(kCover0);
    takeEvents();
    grid->RemoveAllThumbs();
    addItems(*grid, 2);
    click(kCover0);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"selected 0"})) << "no double-click on the old cover";
    ticks += 100;
    grid->RemoveAllThumbs();
    addItems(*grid, 2);
    click(kCover0);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"selected 0"}));
}

TEST_F(ClickFixture, ShiftAndControlToggleOneCoverAndKeepTheRest)
{
    click(kCover0);
    click(kCover1, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({0, 1}));
    click(kCover0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({1}));
    click(kEmpty, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({1}))
        << "a modified click on empty space keeps the selection";
    click(kCover0);
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({0}));
}

TEST_F(ClickFixture, ContextualClicksSelectFirstAndReportAfterTheRender)
{
    click(kCover1);
    takeEvents();
    click(kCover0, Qt::RightButton);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"selected 0", "contextual 0 after render"}));
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({0}));

    press(kEmpty, Qt::RightButton);
    EXPECT_FALSE(grid->dragTimer()->isActive()) << "a contextual press arms no drag";
    release(kEmpty, Qt::RightButton);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"selected -1", "contextual -1 after render"}));

    ticks += 100;
    click(kCover0, Qt::RightButton, Qt::ControlModifier);
    click(kCover0, Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(grid->SelectedThumbs().isEmpty()) << "a contextual Control-click toggles too";
}

TEST_F(ClickFixture, HoldingThePressDragsTheSelectionAsText)
{
    click(kCover1);
    press(kCover1);
    EXPECT_TRUE(grid->dragTimer()->isActive());
    EXPECT_EQ(grid->dragTimer()->interval(), 300);
    EXPECT_TRUE(grid->dragTimer()->isSingleShot());
    grid->timeDrag_Action(); // the timer firing
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].rect, QRect(kCover1.x(), kCover1.y(), 100, 100));
    EXPECT_EQ(drags[0].text, "1");
    EXPECT_TRUE(drags[0].inProgress);
    EXPECT_FALSE(grid->dragInProgress);

    // A release arriving during the drag only stops the timer.
    grid->setDragStarter([this](const QRect&, const QString&) { release(kCover0); });
    takeEvents();
    grid->timeDrag_Action();
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({1})) << "the release during the drag selected nothing";
    EXPECT_FALSE(grid->dragTimer()->isActive());
}

// A drag carries the cover under the pointer: one not yet selected becomes the selection alone, as
// a click on it makes it, before the drag starts; a selected one goes with the rest of the selection.
TEST_F(ClickFixture, ADragCarriesTheCoverItStartsOn)
{
    struct Case
    {
        const char* label;
        QList<int> selectedBefore;
        QPoint pressAt;
        QList<int> dragged; // empty: no drag starts
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"another cover selected", {1}, kCover0, {0}, {"selected 0"}},
        {"nothing selected", {}, kCover0, {0}, {"selected 0"}},
        {"two selected, one of them pressed", {0, 1}, kCover0, {0, 1}, {}},
        {"empty space with a selection", {1}, kEmpty, {1}, {}},
        {"empty space without a selection", {}, kEmpty, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ticks += 100;
        click(kEmpty); // no cover is the one last reported
        for (int i = 0; i < grid->PictureCount(); ++i)
            grid->Selected(i, c.selectedBefore.contains(i));
        drags.clear();
        takeEvents();
        press(c.pressAt);
        const int renders = grid->renderCount();
        ticks += 18; // the timer's 300 ms
        // The timer fires, and is off then.
        grid->dragTimer()->stop();
        grid->timeDrag_Action();
        if (c.dragged.isEmpty()) {
            EXPECT_TRUE(drags.empty());
        } else {
            ASSERT_EQ(drags.size(), 1u);
            EXPECT_EQ(drags[0].selection, c.dragged);
            EXPECT_TRUE(drags[0].inProgress);
        }
        EXPECT_EQ(takeEvents(), c.events);
        if (c.dragged != c.selectedBefore) {
            EXPECT_GT(grid->renderCount(), renders) << "the new selection shows during the drag";
        }
        release(c.pressAt); // as a platform may still report it once the drag is over
        for (const std::string& event : takeEvents())
            EXPECT_NE(event.rfind("double", 0), 0u) << "a release right after the drag: " << event;
    }
}

TEST_F(ClickFixture, NoDragWithoutSelectionOrAfterAQuickRelease)
{
    press(kEmpty);
    grid->timeDrag_Action();
    EXPECT_TRUE(drags.empty());
    release(kCover0);
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({0})) << "the release is still handled as a click";
    EXPECT_FALSE(grid->dragTimer()->isActive());
}

// Input held during a wait reaches the grid all at once, each event stamped with the time the user
// made it: a release made once the drag's delay had passed since the press ends a drag already made,
// dropped where the pointer went from the drag's start; one made sooner is a click, as ever.
TEST_F(ClickFixture, AReleaseMadeAfterTheDragsDelayDropsWhereThePointerWent)
{
    DropTarget target;
    target.setGeometry(QRect(grid->mapToGlobal(QPoint(grid->width() + 40, 0)), QSize(200, 200)));
    target.show();
    enum Where
    {
        OnCover0,
        OnEmpty,
        OnTarget // its middle
    };
    const auto canvasPoint = [&](Where where) {
        const QPoint onTarget = grid->canvas()->mapFromGlobal(target.mapToGlobal(QPoint(100, 100)));
        return where == OnCover0 ? kCover0 : where == OnEmpty ? kEmpty : onTarget;
    };
    struct Step
    {
        Where at;
        qint32 madeAfter; // ticks after the press; the delay is 18
    };
    struct Case
    {
        const char* label;
        Qt::MouseButton button;
        std::vector<Step> moves;
        Step release;
        std::vector<std::string> heard;
        QList<int> selected;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"let go on the target as the delay ends",
         Qt::LeftButton,
         {{OnTarget, 10}},
         {OnTarget, 18},
         {"enter", "move", "drop 1 at 100,100"},
         {0},
         {"selected 0"}},
        {"let go on the target a tick before", Qt::LeftButton, {{OnTarget, 10}}, {OnTarget, 17}, {}, {}, {}},
        {"on the target and away before the drag began",
         Qt::LeftButton,
         {{OnTarget, 5}, {OnEmpty, 10}},
         {OnEmpty, 30},
         {},
         {0},
         {"selected 0"}},
        {"on the target, then away before the release",
         Qt::LeftButton,
         {{OnTarget, 20}, {OnEmpty, 25}},
         {OnEmpty, 30},
         {"enter", "move", "leave"},
         {0},
         {"selected 0"}},
        {"let go on the target with no move reported there",
         Qt::LeftButton,
         {},
         {OnTarget, 30},
         {"enter", "move", "drop 1 at 100,100"},
         {0},
         {"selected 0"}},
        {"a contextual press held to the target",
         Qt::RightButton,
         {{OnTarget, 10}},
         {OnTarget, 30},
         {},
         {},
         {"contextual -1 after render"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ticks += 100;
        click(kEmpty); // nothing selected, and no cover is the one last reported
        ticks += 100;
        takeEvents();
        target.heard.clear();
        press(kCover0, c.button);
        for (const Step& move : c.moves)
            send(QEvent::MouseMove, canvasPoint(move.at), Qt::NoButton, Qt::NoModifier,
                 ticks + move.madeAfter, c.button);
        send(QEvent::MouseButtonRelease, canvasPoint(c.release.at), c.button, Qt::NoModifier,
             ticks + c.release.madeAfter);
        EXPECT_EQ(target.heard, c.heard);
        EXPECT_EQ(grid->SelectedThumbs(), c.selected);
        EXPECT_EQ(takeEvents(), c.events);
        EXPECT_FALSE(grid->dragTimer()->isActive());
        EXPECT_TRUE(drags.empty()) << "the drag already made started a drag of the toolkit";
    }
}

// Opening a book waits for its unpacking in a local event loop that holds the user's input but
// lets timers fire: the press that began the double-click must not turn into a drag meanwhile.
TEST_F(ClickFixture, ADoubleClickWhoseHandlerWaitsForALoadStartsNoDrag)
{
    bool loaded = false;
    QObject::connect(grid.get(), &TolThumbnailView::DoubleClickOnThumb, [&loaded] {
        QEventLoop load;
        QTimer::singleShot(2 * 300 + 100, &load, &QEventLoop::quit);
        load.exec(QEventLoop::ExcludeUserInputEvents);
        loaded = true;
    });
    click(kCover0);
    click(kCover0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(takeEvents(), std::vector<std::string>({"selected 0", "double 0"}));
    EXPECT_TRUE(drags.empty()) << "the drag timer fired during the load";
    EXPECT_FALSE(grid->dragTimer()->isActive());
}

// Opening a book waits for its load while the user's input is held: the clicks made meanwhile
// arrive after it, stamped with the time the user made them. Quick or slow, on the book opened or
// another, they open nothing; a double-click made after the load opens the book again.
TEST_F(ClickFixture, ClicksHeldDuringALoadOpenNothingMore)
{
    constexpr qint32 kLoad = 120; // ticks the double-click's handler takes: a two-second unpack
    QObject::connect(grid.get(), &TolThumbnailView::DoubleClickOnThumb, [this] { ticks += kLoad; });
    struct Held
    {
        qint32 madeAfter; // ticks after the double-click
        QPoint at;
    };
    struct Case
    {
        const char* label;
        std::vector<Held> held;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a third click", {{30, kCover0}}, {}},
        {"a third click as quick as the double-click", {{3, kCover0}}, {}},
        {"a double-click", {{40, kCover0}, {45, kCover0}}, {}},
        {"two clicks far apart", {{10, kCover0}, {90, kCover0}}, {}},
        {"a click as the load ends", {{kLoad - 1, kCover0}}, {}},
        {"a double-click on another cover", {{40, kCover1}, {45, kCover1}}, {"selected 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ticks += 1000;
        click(kEmpty); // no cover is the one last reported
        takeEvents();
        click(kCover0);
        ticks += 5;
        const qint32 doubleClick = ticks;
        click(kCover0);
        ASSERT_EQ(takeEvents(), std::vector<std::string>({"selected 0", "double 0"}));
        for (const Held& h : c.held)
            heldClick(h.at, doubleClick + h.madeAfter);
        EXPECT_EQ(takeEvents(), c.events);

        ticks += 2;
        click(kCover0);
        ticks += 5;
        click(kCover0);
        const std::vector<std::string> after = takeEvents();
        EXPECT_EQ(std::count(after.begin(), after.end(), "double 0"), 1) << "after the load";
        EXPECT_TRUE(!after.empty() && after.back() == "double 0") << "after the load";
    }
}

TEST_F(ClickFixture, SuspendedGridHitTestsTheLastLayout)
{
    grid->setSuspendDrawing(true);
    grid->RemovePictureAtIndex(0);
    grid->AddNewPicture(cover(), "new");
    click(kCover0);
    EXPECT_EQ(grid->SelectedThumbs(), QList<int>({0}));
    const int renders = grid->renderCount();
    grid->setSuspendDrawing(false);
    EXPECT_EQ(grid->renderCount(), renders + 1);
}

TEST(TolThumbnailViewDrag, TheRealDragCarriesTheTextAndReturns)
{
    auto grid = openGrid();
    addItems(*grid, 2);
    grid->Selected(1, true);
    grid->setDragStarter([](const QRect&, const QString&) { ADD_FAILURE() << "not the Qt drag"; });
    grid->setDragStarter({}); // puts the Qt drag back
    grid->ThumbMouseX = 20;
    grid->ThumbMouseY = 30;
    grid->timeDrag_Action(); // the offscreen platform ends the drag at once
    EXPECT_FALSE(grid->dragInProgress);
    const QDrag* drag = grid->findChild<QDrag*>();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->mimeData()->text(), "1");
    EXPECT_EQ(drag->pixmap().size(), QSize(100, 100));
}
