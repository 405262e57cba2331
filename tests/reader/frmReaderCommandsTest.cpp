#include "ComicReaderTest.h"

#include "controls/TolDBCanvas.h"
#include "reader/frmGoToPage.h"
#include "reader/menuReader.h"
#include "reader/toolReader.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <ostream>

namespace {

// What the commands change in a reader.
struct ReaderState
{
    int page = 1;
    int zoom = 69;
    bool toFit = true;
    bool toWidth = false;
    bool toHeight = false;
    int rotation = 0;
    bool fullScreen = false;
    int bookmark = 0;
    bool toolbarHidden = false;

    bool operator==(const ReaderState&) const = default;
};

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
        modPrefs::prefAutoBookmark = false;
        m_book = makeBook(QStringLiteral("Commands"), std::vector<QImage>(pageCount, solid(pageSize)));
        frmReader* reader = open(m_book);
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
        return reader.toolReader1->findChild<QAction*>(QLatin1String(name));
    }

    static void sendKey(QWidget* to, QEvent::Type type, int key, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(to, &event);
    }

    // A page's size at a zoom in percent, each side truncated as the view does.
    static QSize atZoom(QSize page, int zoom)
    {
        return {static_cast<int>(page.width() * (zoom / 100.0)),
                static_cast<int>(page.height() * (zoom / 100.0))};
    }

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
        for (const bool fromMenu : {true, false}) {
            if (!fromMenu && !c.button)
                continue;
            SCOPED_TRACE(fromMenu ? c.item : c.button);
            QPointer<frmReader> reader = openAt(3, 1);
            if (c.startAtWidth) {
                reader->picviewPage->ScaleToFit = false;
                reader->picviewPage->ScaleToWidth = true;
                reader->picviewPage->UpdatePicture();
            }
            if (fromMenu)
                reader->menu->item(QLatin1String(c.item))->trigger();
            else
                button(*reader, c.button)->trigger();
            EXPECT_EQ(stateOf(*reader), c.after);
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
    modPrefs::prefAutoBookmark = true;
    QAction* rotate = reader->menu->item(QStringLiteral("ZoomRotateClockwise"));
    for (int turn = 0; turn < 4; ++turn) {
        modDB::AddUpdateBookmark(m_book->dbRowID, 0);
        rotate->trigger();
        EXPECT_EQ(bookmarkOf(m_book), 1) << "the page shown again is bookmarked again";
    }
    EXPECT_EQ(reader->Rotation, 0);
    EXPECT_EQ(reader->picviewPage->Picture().size(), QSize(500, 750));

    // The toolbar hidden stays hidden through full screen, entered by one switch and left by the other.
    reader->menu->item(QStringLiteral("ViewShowHideToolbar"))->trigger();
    reader->menu->item(QStringLiteral("ZoomFullScreen"))->trigger();
    button(*reader, "toolFullScreen")->trigger();
    EXPECT_FALSE(reader->isFullScreen());
    EXPECT_TRUE(reader->toolReader1->isHidden());
    reader->menu->item(QStringLiteral("ViewShowHideToolbar"))->trigger();
    EXPECT_FALSE(reader->toolReader1->isHidden());
    EXPECT_EQ(reader->toolReader1->actions().size(), 13);

    const ReaderState before = stateOf(*reader);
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
        QPointer<frmReader> reader = openAt(1, 0, c.page);
        reader->menu->item(QLatin1String(c.start))->trigger();
        std::vector<int> zooms;
        for (std::size_t i = 0; i < c.zooms.size(); ++i) {
            reader->menu->item(QLatin1String(c.step))->trigger();
            zooms.push_back(reader->picviewPage->Zoom());
        }
        EXPECT_EQ(zooms, c.zooms);
        EXPECT_EQ(reader->picviewPage->myZoomedPic.size(), atZoom(c.page, c.zooms.back()));
        EXPECT_FALSE(reader->picviewPage->ScaleToFit || reader->picviewPage->ScaleToWidth ||
                     reader->picviewPage->ScaleToHeight);
        reader->close();
    }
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
        QPointer<frmReader> reader = openAt(10, c.start, {100, 150});
        QWidget* focus = reader->picviewPage->canPic; // keys it does not use go on to the window
        for (const Step& s : c.steps) {
            if (s.op == Press)
                sendKey(focus, QEvent::KeyPress, s.key);
            if (s.op == Release)
                sendKey(focus, QEvent::KeyRelease, s.key);
            if (s.op == Repeat) {
                sendKey(focus, QEvent::KeyRelease, s.key, /*autoRepeat=*/true);
                sendKey(focus, QEvent::KeyPress, s.key, /*autoRepeat=*/true);
            }
            if (s.op == Deactivate || s.op == Activate) {
                QEvent focus(s.op == Deactivate ? QEvent::WindowDeactivate : QEvent::WindowActivate);
                QCoreApplication::sendEvent(reader, &focus);
            }
        }
        EXPECT_EQ(reader->OnPage, c.page);
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Commands (%1 / 10)").arg(c.page + 1));
        reader->close();
    }
}

TEST_F(frmReaderCommandsTest, FullScreenShowsTheMenuBarOnlyNearTheTopOfTheScreen)
{
    QPointer<frmReader> reader = openAt(3, 1);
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

    QCursor::setPos(screen.left() + 300, screen.top() + 100);
    reader->timerFullScreen_Action();
    EXPECT_FALSE(reader->menu->isHidden()) << "out of full screen the menu bar is always shown";

    reader->menu->item(QStringLiteral("ZoomFullScreen"))->trigger();
    ASSERT_TRUE(reader->isFullScreen());
    EXPECT_FALSE(reader->menu->isHidden()) << "left to the timer";
    reader->timerFullScreen_Action();
    EXPECT_TRUE(reader->menu->isHidden());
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

        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible()) << "Escape presses neither button";
        dialogs[1]->btnCancel->click();
        EXPECT_FALSE(dialogs[1]->isVisible());

        dialog->slidePage->setValue(dialog->slidePage->maximum());
        EXPECT_EQ(dialog->lblPage->text(),
                  QStringLiteral("Page %1 / %1").arg(std::max(c.pages, 0))); // follows the slider
        QTest::keyClick(dialog, Qt::Key_Return);
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "Return presses Go To Page, which closes";
        EXPECT_EQ(reader->OnPage, std::max(c.pages - 1, 0));
        if (c.pages == 0) {
            EXPECT_TRUE(reader->picviewPage->Picture().isNull());
        }
        reader->close();
    }
}

} // namespace
