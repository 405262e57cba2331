/*
 * Tests of the library window's collections list, its device list and the rename dialog. The
 * CollectionsList fixture shows the window with a central widget of 740x400, takes listCollections
 * and turns the custom look on; MenuPopperGuard records each popped menu so a test reads it and
 * triggers an item by its text. makeCollections stores collections through modDB and refreshes the
 * list, which begins with All Books, so the collection made first is row 1. Tests then click,
 * double-click, drag and paint the rows and read the outcome back from the database through
 * storedNames and CollectionMemberRowIDs, or from the grid through shown(). DeviceList builds on
 * that fixture and fills listDevices with rows by hand.
 */
#include "DoubleClick.h"
#include "LibraryTestSupport.h"
#include "MenuPopperGuard.h"

#include "controls/LibraryPrefs.h"
#include "controls/TolDBCanvas.h"
#include "library/frmRenameCategory.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {
// The texts of the list's rows, top to bottom.
QStringList rowsOf(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// The collection names in the database, in the order CollectionRows gives them; All Books is not
// among them, as the expected lists show.
QStringList storedNames()
{
    QStringList names;
    for (const modDB::CollectionRow& row : modDB::CollectionRows())
        names << row.name;
    return names;
}

// The rename dialog while it is open; null once it has closed.
frmRenameCategory* openRenameDialog()
{
    // Flushing deferred deletes first means a dialog that closed and was queued for deletion is
    // gone before the search, and isVisible leaves out one that is only hidden.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* dialog = frmMain::instance()->findChild<frmRenameCategory*>();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Drags over the points of a list's rows in turn and drops at the last; whether the list took the
// drag at each step (a drag it does not take on entering goes no further).
bool dragAndDrop(QWidget* rows, const QList<QPoint>& path, const QMimeData* dragged)
{
    // A refused enter returns false at once, with no move or drop sent, as Qt gives up a drag a
    // widget does not take on entering.
    QDragEnterEvent enter(path.first(), Qt::CopyAction, dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &enter);
    if (!enter.isAccepted())
        return false;
    bool taken = true;
    // The first point gets both the enter and a move; taken stays true only if every move was
    // accepted.
    for (const QPoint& at : path) {
        QDragMoveEvent move(at, Qt::CopyAction, dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows, &move);
        taken = taken && move.isAccepted();
    }
    // The drop is sent whatever the moves said, and whether it was accepted does not change the
    // result.
    QDropEvent drop(path.last(), Qt::CopyAction, dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &drop);
    return taken;
}

// The library window shown at its design size over a library of the test's own, with the custom
// collection style on and the context menus recorded instead of shown.
class CollectionsList : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        window->show();
        // Adding 740x400 less the central widget's size keeps the frame and menus around it: a
        // window of 600x330 with a 600x300 centre becomes 740x430, its centre 740x400.
        window->resize(window->size() + QSize(740, 400) - window->centralWidget()->size());
        list = window->listCollections;
        // Some tests turn the custom look off; TearDown turns it on again so the next test starts
        // the same.
        modPrefs::prefUseCustomCollection = true;
    }
    void TearDown() override
    {
        // A dialog that a failed test left open is closed so it cannot meet the next test.
        if (frmRenameCategory* dialog = openRenameDialog())
            dialog->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modPrefs::prefUseCustomCollection = true;
        LibraryTest::TearDown();
    }

    // Collections with these names, listed after "All Books", with "All Books" selected; their row ids.
    QList<int> makeCollections(const QStringList& names)
    {
        // Each collection is added and then renamed, so makeCollections({"A", "B"}) lists All
        // Books, A and B, and returns their row ids in that order.
        QList<int> ids;
        for (const QString& name : names) {
            ids << modDB::AddNewCollection();
            modDB::RenameCollectionAtRowID(ids.last(), name);
        }
        // Row 0 is made current before the refresh so All Books is the row selected after it.
        list->setCurrentRow(0);
        window->RefreshCategoryListFromDB();
        return ids;
    }

    // The viewport takes the mouse and drag events of the rows.
    QWidget* rows() const { return list->viewport(); }
    QPoint rowCentre(int row) const { return list->visualItemRect(list->item(row)).center(); }
    QRect rowPlace(int row) const { return list->visualItemRect(list->item(row)); }

    QListWidget* list = nullptr;
    MenuPopperGuard menus;
};

TEST_F(CollectionsList, NewCollectionsAreUntitledAndOfferedForRenamingAFailedOneIsNot)
{
    // With no collections only All Books is listed, and its menu, cmmCollection1, holds just Add
    // Collection.
    makeCollections({});
    QTest::mouseClick(rows(), Qt::RightButton, Qt::NoModifier, rowCentre(0));
    ASSERT_EQ(menus.popped, QList<QMenu*>{window->cmmCollection1});
    EXPECT_EQ(MenuPopperGuard::rowsOf(window->cmmCollection1), QStringList{"Add Collection"});
    // The first collection is added from All Books's menu, the second from cmmCollection, the menu
    // a collection row pops, as the first new one is then current.
    for (int n = 1; n <= 2; ++n) {
        if (n == 1)
            MenuPopperGuard::choose(window->cmmCollection1, QStringLiteral("Add Collection"));
        else
            MenuPopperGuard::choose(window->cmmCollection, QStringLiteral("Add Collection"));
        // The new collection becomes current: row 1, then row 2.
        EXPECT_EQ(list->currentRow(), n);
        frmRenameCategory* dialog = openRenameDialog();
        ASSERT_TRUE(dialog) << "collection " << n;
        // The name is selected and focused so typing replaces it; Escape closes the dialog and
        // keeps Untitled.
        EXPECT_EQ(dialog->txtCategoryName->text(), QStringLiteral("Untitled"));
        EXPECT_EQ(dialog->txtCategoryName->selectedText(), QStringLiteral("Untitled"));
        EXPECT_EQ(dialog->focusWidget(), dialog->txtCategoryName);
        QTest::keyClick(dialog->txtCategoryName, Qt::Key_Escape);
        EXPECT_FALSE(openRenameDialog());
    }
    EXPECT_EQ(rowsOf(list), QStringList({"All Books", "Untitled", "Untitled"}));

    list->setCurrentRow(1);
    // The trigger aborts every insert into Collections, so the next Add Collection fails in the
    // database.
    QSqlQuery(modDB::TheDB())
        .exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON Collections BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    MenuPopperGuard::choose(window->cmmCollection, QStringLiteral("Add Collection"));
    // One prompt is shown, and row 1, the first Untitled, stays current with no rename dialog
    // offered for it.
    EXPECT_EQ(m_prompt.shown.size(), 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_FALSE(openRenameDialog()) << "no existing collection is offered as the new one";
}

TEST_F(CollectionsList, TheRenameDialogStoresTheTextAsTypedOnApplyAndNothingOtherwise)
{
    enum Opener
    {
        DoubleClick,
        MenuRow
    };
    enum Close
    {
        Return,
        ApplyButton,
        Escape,
        CancelButton,
        CloseBox
    };
    struct Case
    {
        Opener opener;
        QString typed; // replaces the selected name
        Close close;
        QString stored;
    };
    // Return and Apply store the text as typed: empty, with quotes, with blanks, or with SQL in
    // it, which storedNames then reads back from a Collections table still there; Escape, Cancel
    // and the close box keep the name the case before stored.
    const Case cases[] = {
        {DoubleClick, QString(), Return, QString()},
        {MenuRow, QStringLiteral("Tom's \"best\" 'of'"), Return, QStringLiteral("Tom's \"best\" 'of'")},
        {DoubleClick, QStringLiteral("  blanks around  "), ApplyButton, QStringLiteral("  blanks around  ")},
        {DoubleClick, QStringLiteral("x'); DROP TABLE Collections; --"), Return,
         QStringLiteral("x'); DROP TABLE Collections; --")},
        {MenuRow, QStringLiteral("dropped"), Escape, QStringLiteral("x'); DROP TABLE Collections; --")},
        {DoubleClick, QStringLiteral("dropped"), CancelButton,
         QStringLiteral("x'); DROP TABLE Collections; --")},
        {MenuRow, QStringLiteral("dropped"), CloseBox, QStringLiteral("x'); DROP TABLE Collections; --")},
    };
    makeCollections({QStringLiteral("First"), QStringLiteral("Mine"), QStringLiteral("Last")});
    int n = 0;
    for (const Case& c : cases) {
        // After the first case this is the name the case before stored.
        const QString before = list->item(2)->text();
        list->setCurrentRow(2);
        if (c.opener == DoubleClick) {
            doubleClick(rows(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
        } else {
            QTest::mouseClick(rows(), Qt::RightButton, Qt::NoModifier, rowCentre(2));
            MenuPopperGuard::choose(window->cmmCollection, QStringLiteral("Rename Collection"));
        }
        frmRenameCategory* dialog = openRenameDialog();
        ASSERT_TRUE(dialog) << "case " << n;
        EXPECT_EQ(dialog->txtCategoryName->selectedText(), before) << "case " << n;
        // Backspace removes the selected name, so the field holds only what is typed next.
        QTest::keyClick(dialog->txtCategoryName, Qt::Key_Backspace);
        QTest::keyClicks(dialog->txtCategoryName, c.typed);
        switch (c.close) {
        case Return:
            QTest::keyClick(dialog->txtCategoryName, Qt::Key_Return);
            break;
        case ApplyButton:
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
            break;
        case Escape:
            QTest::keyClick(dialog->txtCategoryName, Qt::Key_Escape);
            break;
        case CancelButton:
            QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
            break;
        case CloseBox:
            dialog->close();
            break;
        }
        EXPECT_FALSE(openRenameDialog()) << "case " << n;
        EXPECT_EQ(storedNames(), QStringList({"First", c.stored, "Last"})) << "case " << n;
        EXPECT_EQ(rowsOf(list), QStringList({"All Books", "First", c.stored, "Last"})) << "case " << n;
        // Row 2 stays current after each close.
        EXPECT_EQ(list->currentRow(), 2) << "case " << n;
        ++n;
    }
}

TEST_F(CollectionsList, AllBooksAndNoRowOpenNoRenameAndApplyWithoutACollectionRenamesNothing)
{
    makeCollections({QStringLiteral("Mine")});
    // A double-click on All Books opens no rename.
    doubleClick(rows(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    EXPECT_FALSE(openRenameDialog()) << "All Books is no collection";

    // The dialog is shown by hand with All Books current, then with no row current; Return in each
    // must rename nothing.
    frmRenameCategory* dialog = frmRenameCategory::instance();
    dialog->show();
    dialog->txtCategoryName->setText(QStringLiteral("nobody"));
    list->setCurrentRow(0);
    QTest::keyClick(dialog->txtCategoryName, Qt::Key_Return);
    list->clearSelection();
    list->setCurrentRow(-1);
    // Taken again, since the Return before may have closed and deleted the first one.
    dialog = frmRenameCategory::instance();
    dialog->show();
    QTest::keyClick(dialog->txtCategoryName, Qt::Key_Return);
    EXPECT_FALSE(openRenameDialog());
    EXPECT_EQ(storedNames(), QStringList{"Mine"});
}

TEST_F(CollectionsList, ThumbnailsDroppedJoinTheCollectionDraggedOverLastOnce)
{
    const int a = addBook(QStringLiteral("a"));
    addBook(QStringLiteral("b"));
    const int c = addBook(QStringLiteral("c"));
    const QList<int> ids = makeCollections({QStringLiteral("One"), QStringLiteral("Two")});
    ASSERT_EQ(shown(), QStringList({"a", "b", "c"}));
    // a and c, the grid's first and third covers, are selected; b is not.
    window->theThumbnailView->Selected(0, true);
    window->theThumbnailView->Selected(2, true);

    // The text names no book here: the books that join come from the grid's selection, a and c.
    QMimeData grid; // what the grid's drag carries
    grid.setText(QStringLiteral("1"));
    // Three pixels above the bottom of the viewport, under the last row; the assertion makes sure
    // no row is there.
    const QPoint below(rowCentre(2).x(), rows()->height() - 3);
    ASSERT_EQ(list->indexAt(below).row(), -1);
    const auto dragAndDrop = [&](QList<QPoint> path, const QMimeData* dragged = nullptr) {
        return ::dragAndDrop(rows(), path, dragged ? dragged : &grid);
    };

    // Dropped on All Books: the row dragged over is 0 and no collection takes anything.
    EXPECT_TRUE(dragAndDrop({rowCentre(0)}));
    EXPECT_EQ(window->CategoryDragOverListIndex, 0);
    EXPECT_TRUE(modDB::CollectionMemberRowIDs(ids[0]).isEmpty()) << "All Books is no collection";
    // Two drops on One, row 1, leave a and c in it once each.
    for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(dragAndDrop({rowCentre(0), rowCentre(1)}));
    EXPECT_EQ(modDB::CollectionMemberRowIDs(ids[0]), (QList<int>{a, c})) << "dropped twice, joined once";
    // The drag passes over Two, row 2, then ends below the rows; it is taken at each point and
    // Two, the last row it passed, gets the books.
    EXPECT_TRUE(dragAndDrop({rowCentre(1), rowCentre(2), below})) << "never refused, even below the rows";
    EXPECT_EQ(window->CategoryDragOverListIndex, 2);
    EXPECT_EQ(modDB::CollectionMemberRowIDs(ids[1]), (QList<int>{a, c}));
    EXPECT_EQ(shown(), QStringList({"a", "b", "c"})) << "a drop refills nothing";
    window->theThumbnailView->Selected(1, true);
    EXPECT_TRUE(dragAndDrop({below}));
    EXPECT_EQ(modDB::CollectionMemberRowIDs(ids[1]), (QList<int>{a, c}))
        << "a later drag that passed over no row has no target";

    // Files alone are refused on entering, so One keeps a and c and nothing more.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(bookFile(a))});
    EXPECT_FALSE(dragAndDrop({rowCentre(1)}, &files)) << "only dragged text is taken";
    EXPECT_EQ(modDB::CollectionMemberRowIDs(ids[0]), (QList<int>{a, c}));
}

// The grid's own drag, pressed on a cover and held until the drag starts, then dropped on a
// collection row: the cover under the pointer joins, with the rest of the selection when it was
// selected.
TEST_F(CollectionsList, ADragFromTheGridAddsTheCoverItStartsOn)
{
    const int a = addBook(QStringLiteral("a"));
    const int b = addBook(QStringLiteral("b"));
    addBook(QStringLiteral("c"));
    const QList<int> ids =
        makeCollections({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    TolThumbnailView* grid = window->theThumbnailView;
    ASSERT_EQ(shown(), QStringList({"a", "b", "c"}));
    // The window outlives the test: its grid gets its Qt drag back.
    struct QtDragAfter
    {
        TolThumbnailView* grid;
        ~QtDragAfter() { grid->setDragStarter({}); }
    } qtDragAfter{grid};

    // selected holds the grid indexes to select, pressed the one pressed on, joined the books the
    // collection should then hold.
    struct Case
    {
        const char* label;
        QList<int> selected;
        int pressed;
        QList<int> joined;
    };
    const Case cases[] = {
        {"a selected, b dragged", {0}, 1, {b}},
        {"nothing selected, b dragged", {}, 1, {b}},
        {"a and b selected, a dragged", {0, 1}, 0, {a, b}},
    };
    // row starts at 1 and moves on with each case, so each case drops on its own collection, One,
    // Two, Three, and reads that one alone.
    for (int row = 1; const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int i = 0; i < grid->PictureCount(); ++i)
            grid->Selected(i, c.selected.contains(i));
        // The drag starter is swapped for a drop of the drag's text on row at once; row is taken
        // by value, as it changes after each case.
        grid->setDragStarter([&, row](const QRect&, const QString& text) {
            QMimeData dragged;
            dragged.setText(text);
            ::dragAndDrop(rows(), {rowCentre(row)}, &dragged);
        });
        // The middle of the pressed cover: its top-left corner plus half the zoom each way.
        const QPoint at = grid->thumbPos(c.pressed) + QPoint(grid->Zoom() / 2, grid->Zoom() / 2);
        QTest::mousePress(grid->canvas(), Qt::LeftButton, Qt::NoModifier, at);
        // The timer fires (and is off then); the drag takes the release.
        grid->dragTimer()->stop();
        grid->timeDrag_Action();
        // Pressing an unselected cover drags it alone; pressing a selected one drags the whole
        // selection.
        EXPECT_EQ(modDB::CollectionMemberRowIDs(ids[row - 1]), c.joined);
        // The drag took the release from the window system; QTest still takes the button as held.
        QTest::mouseRelease(grid->canvas(), Qt::LeftButton, Qt::NoModifier, at);
        ++row;
    }
}

TEST_F(CollectionsList, AContextualClickSelectsTheRowFillsTheGridThenPopsTheRowsMenu)
{
    const int a = addBook(QStringLiteral("a"));
    const int b = addBook(QStringLiteral("b"));
    const QList<int> ids = makeCollections({QStringLiteral("One"), QStringLiteral("Two")});
    // a is in One, b in Two.
    modDB::AddComicToCollection(a, ids[0]);
    modDB::AddComicToCollection(b, ids[1]);
    // The grid and the list show the row before the menu opens.
    frmMain::setMenuPopper([&](QMenu* menu) {
        menus.popped << menu;
        EXPECT_EQ(shown(), QStringList{"b"});
    });
    // Right-clicking Two makes it current and fills the grid with b before cmmCollection pops with
    // its four items.
    QTest::mouseClick(rows(), Qt::RightButton, Qt::NoModifier, rowCentre(2));
    EXPECT_EQ(list->currentRow(), 2);
    ASSERT_EQ(menus.popped, QList<QMenu*>{window->cmmCollection});
    EXPECT_EQ(MenuPopperGuard::rowsOf(window->cmmCollection),
              QStringList({"Rename Collection", "Add Collection", "-", "Remove Collection"}));

    // Back to recording only, without the check on the grid.
    frmMain::setMenuPopper([&](QMenu* menu) { menus.popped << menu; });
    // Control-click on All Books fills the grid with both books and pops All Books's menu.
    QTest::mouseClick(rows(), Qt::LeftButton, Qt::ControlModifier, rowCentre(0));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(shown(), QStringList({"a", "b"}));
    EXPECT_EQ(menus.popped.last(), window->cmmCollection1) << "Control-click is contextual";
    // A plain click selects One; a right-click below the rows leaves it current with a in the grid
    // and pops nothing.
    QTest::mouseClick(rows(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
    QTest::mouseClick(rows(), Qt::RightButton, Qt::NoModifier, QPoint(10, rows()->height() - 3));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(shown(), QStringList{"a"});
    EXPECT_EQ(menus.popped.size(), 2) << "a plain click and a click below the rows pop nothing";
}

TEST_F(CollectionsList, RemoveCollectionTakesTheMiddleRowThenTheLastAndNeverAllBooks)
{
    makeCollections({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Removing B, row 2, moves C into row 2, which stays current.
    QTest::mouseClick(rows(), Qt::RightButton, Qt::NoModifier, rowCentre(2));
    MenuPopperGuard::choose(window->cmmCollection, QStringLiteral("Remove Collection"));
    EXPECT_EQ(rowsOf(list), QStringList({"All Books", "A", "C"}));
    EXPECT_EQ(list->currentRow(), 2) << "the row that moved into the removed one's place";
    // Removing C, now the last row, makes All Books current rather than A.
    QTest::mouseClick(rows(), Qt::RightButton, Qt::NoModifier, rowCentre(2));
    MenuPopperGuard::choose(window->cmmCollection, QStringLiteral("Remove Collection"));
    EXPECT_EQ(rowsOf(list), QStringList({"All Books", "A"}));
    EXPECT_EQ(list->currentRow(), 0) << "the last row went";
    // Called with All Books current, it removes nothing: A stays stored.
    window->MainRemoveCollection();
    EXPECT_EQ(storedNames(), QStringList{"A"});
}

// The rows of the list as painted: their pixels, row by row.
QImage paintedRows(QListWidget* list)
{
    // Converted to RGB32 so pixelColor gives opaque colours that compare equal to the expected
    // ones.
    return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// True when any pixel of the rectangle, edges included, is exactly the colour.
bool holdsColour(const QImage& picture, const QRect& place, QColor colour)
{
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            if (picture.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST_F(CollectionsList, TheCustomStyleFramesTheSelectedAndPointedRowsTheStandardLookDoesNot)
{
    // selectionFrame and pointerFrame are the frames of the custom look; text and selectedText its
    // two text colours.
    const QColor black(0, 0, 0), selectionFrame(50, 50, 100), pointerFrame(100, 100, 150);
    const QColor text(100, 155, 255), selectedText(170, 220, 255);
    makeCollections({QStringLiteral("One"), QStringLiteral("Two")});
    list->setCurrentRow(1);
    // Moving the pointer over row 2 marks it as pointed.
    QTest::mouseMove(rows(), rowCentre(2));
    EXPECT_EQ(window->CategoryMouseOverListIndex, 2);

    QImage painted = paintedRows(list);
    struct Row
    {
        int row;
        QColor outer, inner, textColour;
    };
    // At x 60 the pixel one below a row's top shows the selection frame and the pixel two below it
    // the pointer frame: row 1 gets only the outer, row 2 only the inner, row 0 neither.
    for (const Row& r : {Row{0, black, black, text}, Row{1, selectionFrame, black, selectedText},
                         Row{2, black, pointerFrame, text}}) {
        const QRect place = rowPlace(r.row);
        EXPECT_EQ(painted.pixelColor(60, place.top() + 1), r.outer) << "row " << r.row;
        EXPECT_EQ(painted.pixelColor(60, place.top() + 2), r.inner) << "row " << r.row;
        // x 119 in the row's middle is black in every row.
        EXPECT_EQ(painted.pixelColor(119, place.center().y()), black) << "row " << r.row;
        EXPECT_TRUE(holdsColour(painted, place, r.textColour)) << "row " << r.row;
        // Each row holds its own text colour and not the other one.
        EXPECT_FALSE(holdsColour(painted, place, r.textColour == text ? selectedText : text))
            << "row " << r.row;
    }

    // Leave clears the pointed row, and row 2 is then painted with no inner frame.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rows(), &leave);
    EXPECT_EQ(window->CategoryMouseOverListIndex, -1);
    EXPECT_EQ(paintedRows(list).pixelColor(60, rowPlace(2).top() + 2), black) << "no pointer frame";

    modPrefs::prefUseCustomCollection = false;
    QTest::mouseMove(rows(), rowCentre(2) + QPoint(5, 0));
    EXPECT_EQ(window->CategoryMouseOverListIndex, 2) << "the pointer is tracked in either look";
    painted = paintedRows(list);
    const QPalette palette = list->palette();
    // In the standard look row 2 is painted in the palette's base colour, row 1 in its highlight,
    // and the custom text colour is gone.
    EXPECT_EQ(painted.pixelColor(60, rowPlace(2).top() + 2), palette.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(painted.pixelColor(60, rowPlace(1).top() + 2),
              palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_FALSE(holdsColour(painted, rowPlace(2), text));
}

TEST_F(CollectionsList, TheMacSectionPutsTheTextsBaselineThreePixelsHigher)
{
    makeCollections({QStringLiteral("One")});
    // The lowest pixel row the text reaches, drawn by the handler on a cell of its own.
    const auto lowestTextRow = [this](Platform platform) {
        // A black cell of 120x20 in the list's font; row 1 is One.
        QImage cell(120, 20, QImage::Format_RGB32);
        cell.fill(Qt::black);
        QPainter g(&cell);
        g.setFont(list->font());
        EXPECT_TRUE(window->listCollections_CellTextPaint(g, 1, 0, 0, 0, platform));
        g.end();
        // The last pixel row with anything not black; -1 if the handler drew nothing.
        int lowest = -1;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                if (cell.pixel(x, y) != qRgb(0, 0, 0))
                    lowest = y;
        return lowest;
    };
    const int mac = lowestTextRow(Platform::MacOSX);
    // If the Mac's text reaches row 10, Windows and Linux text must reach row 13.
    EXPECT_LE(mac, 12);
    EXPECT_EQ(lowestTextRow(Platform::Windows), mac + 3);
    EXPECT_EQ(lowestTextRow(Platform::Linux), mac + 3);
}

TEST_F(CollectionsList, TheRenameDialogIsASmallFixedModalDialogOverTheLibraryWindow)
{
    frmRenameCategory* dialog = frmRenameCategory::instance();
    // Asked for twice, instance() gives the same dialog.
    EXPECT_EQ(frmRenameCategory::instance(), dialog) << "one at a time";
    EXPECT_EQ(dialog->parentWidget(), window);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QString());
    // The same minimum and maximum size keep the dialog at 214x147.
    EXPECT_EQ(dialog->minimumSize(), QSize(214, 147));
    EXPECT_EQ(dialog->maximumSize(), QSize(214, 147));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(dialog->btnOK->text(), QStringLiteral("Apply"));
    EXPECT_TRUE(dialog->btnOK->isDefault());
    EXPECT_EQ(dialog->btnOK->geometry(), QRect(114, 99, 80, 28));
    EXPECT_EQ(dialog->btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->btnCancel->geometry(), QRect(22, 99, 80, 28));
    EXPECT_EQ(dialog->GroupBox1->title(), QStringLiteral("Category Name"));
    EXPECT_EQ(dialog->GroupBox1->geometry(), QRect(20, 14, 174, 66));
    // The line edit sits in the group box, so its place is mapped into the dialog's coordinates:
    // the group at 20,14 and the edit at 36,43, which is 16,29 inside it.
    EXPECT_EQ(QRect(dialog->txtCategoryName->mapTo(dialog, QPoint(0, 0)), dialog->txtCategoryName->size()),
              QRect(36, 43, 141, 22));
    EXPECT_TRUE(dialog->txtCategoryName->text().isEmpty());
    // Walks the focus chain to the next widget that takes focus by Tab: text, Cancel, Apply, then
    // back to the text.
    const auto nextTabStop = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    EXPECT_EQ(nextTabStop(dialog->txtCategoryName), dialog->btnCancel);
    EXPECT_EQ(nextTabStop(dialog->btnCancel), dialog->btnOK);
    EXPECT_EQ(nextTabStop(dialog->btnOK), dialog->txtCategoryName);
    // Closed so TearDown and later tests find no dialog open.
    dialog->close();
}
} // namespace

namespace {
// The device list, which the program leaves empty and outside the window, given rows here: the
// first names a device and holds its folder, as a device row would.
class DeviceList : public CollectionsList
{
protected:
    void SetUp() override
    {
        CollectionsList::SetUp();
        devices = window->listDevices;
        // The documents folder is where a drop to a Kindle row exports, as the export test
        // expects.
        ASSERT_TRUE(QDir().mkpath(device.path() + QStringLiteral("/documents")));
    }
    void TearDown() override
    {
        // The rows are taken out so the window's device list is empty again after the test.
        devices->clear();
        CollectionsList::TearDown();
    }

    void giveRows(const QString& first, const QString& folder)
    {
        devices->clear();
        auto* row = new QListWidgetItem(first, devices);
        // The first row keeps the device's folder under Qt::UserRole; an empty folder stands for a
        // row without one.
        row->setData(Qt::UserRole, folder);
        new QListWidgetItem(QStringLiteral("Other"), devices);
        devices->resize(123, 60); // room for both rows
    }

    // A text book of the library, which every device takes as it is.
    int addTextBook(const QString& name)
    {
        // Written as the four bytes "text", so the book has a real file to export.
        const QString file = home() + QLatin1Char('/') + name;
        QFile text(file);
        EXPECT_TRUE(text.open(QIODevice::WriteOnly) && text.write("text") == 4);
        return insertBook(name, file);
    }

    QStringList exported(const QString& folder) const
    {
        // File names only, sorted, so comparisons do not depend on listing order.
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    QListWidget* devices = nullptr;
    QTemporaryDir device;
};
} // namespace

TEST_F(DeviceList, StaysEmptyOutsideTheWindowAndPaintsLikeTheCollectionsWithoutAPointerFrame)
{
    EXPECT_EQ(devices->count(), 0);
    // Its right edge is left of 0 and its top below the central widget, so the window does not
    // show it.
    EXPECT_LT(devices->geometry().right(), 0) << "left of the window's left edge";
    EXPECT_GT(devices->geometry().top(), window->centralWidget()->height()) << "below its bottom edge";
    EXPECT_TRUE(devices->viewport()->acceptDrops());

    giveRows(QStringLiteral("Kindle"), device.path());
    devices->setCurrentRow(0);
    const QPoint second = devices->visualItemRect(devices->item(1)).center();
    // The list lies outside the window, so the move is sent straight to its viewport, with the
    // global position mapped from there.
    QMouseEvent move(QEvent::MouseMove, second, devices->viewport()->mapToGlobal(second), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(devices->viewport(), &move);
    // The device list marks the pointed row in the same index as the collections.
    EXPECT_EQ(window->CategoryMouseOverListIndex, 1);

    const QColor black(0, 0, 0), selectionFrame(50, 50, 100);
    const QColor text(100, 155, 255), selectedText(170, 220, 255);
    const QImage painted = paintedRows(devices);
    const QRect first = devices->visualItemRect(devices->item(0));
    const QRect pointed = devices->visualItemRect(devices->item(1));
    EXPECT_EQ(painted.pixelColor(60, first.top() + 1), selectionFrame);
    EXPECT_TRUE(holdsColour(painted, first, selectedText));
    // Row 1, pointed, stays black two pixels below its top.
    EXPECT_EQ(painted.pixelColor(60, pointed.top() + 2), black) << "no frame for the pointer";
    EXPECT_TRUE(holdsColour(painted, pointed, text));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(devices->viewport(), &leave);
    EXPECT_EQ(window->CategoryMouseOverListIndex, -1);

    // The text's baseline is the same in every section: the Windows and Linux one.
    QImage cell(120, 20, QImage::Format_RGB32);
    cell.fill(Qt::black);
    QPainter g(&cell);
    EXPECT_TRUE(window->listDevices_CellTextPaint(g, 1, 0, 0, 0));
    g.end();
    QImage collections(120, 20, QImage::Format_RGB32);
    collections.fill(Qt::black);
    // A collection named Other puts the same text in collection row 1 as in the second device row,
    // so both cells must match pixel for pixel.
    makeCollections({QStringLiteral("Other")});
    QPainter c(&collections);
    EXPECT_TRUE(window->listCollections_CellTextPaint(c, 1, 0, 0, 0, Platform::Linux));
    c.end();
    EXPECT_EQ(cell, collections);

    modPrefs::prefUseCustomCollection = false;
    // In the standard look the custom text colour is gone from the pointed row too.
    EXPECT_FALSE(holdsColour(paintedRows(devices), pointed, text)) << "the standard look";
}

TEST_F(DeviceList, ADropExportsTheBookTheDraggedTextNamesToTheFirstRowsDevice)
{
    const int book = addTextBook(QStringLiteral("story.txt"));
    // A Kindle row, holding the device's folder, exports into its documents folder; a Sony PR505
    // row exports into the folder it holds.
    const QString kindleDocuments = device.path() + QStringLiteral("/documents");
    const QString sonyBooks = device.path() + QStringLiteral("/books");
    ASSERT_TRUE(QDir().mkpath(sonyBooks));
    QMimeData named;
    // The dragged text is a book's row id; 999 names none.
    named.setText(QString::number(book));
    QMimeData unknown;
    unknown.setText(QStringLiteral("999"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(home() + QStringLiteral("/story.txt"))});
    struct Case
    {
        const char* label;
        QString first;
        QString folder;
        const QMimeData* dragged;
        QString exportedTo; // empty: nowhere
    };
    const Case cases[] = {
        {"to a Kindle", QStringLiteral("Kindle"), device.path(), &named, kindleDocuments},
        {"to a Sony PR505", QStringLiteral("Sony PR505"), sonyBooks, &named, sonyBooks},
        {"no device", QStringLiteral("Not Connected"), device.path(), &named, QString()},
        {"a device row without its folder", QStringLiteral("Kindle"), QString(), &named, QString()},
        {"a row id without a book", QStringLiteral("Kindle"), device.path(), &unknown, QString()},
        {"files without text", QStringLiteral("Kindle"), device.path(), &files, QString()},
    };
    for (const Case& c : cases) {
        // Both folders are emptied before each case, so the counts below are that case's alone.
        for (const QString& folder : {kindleDocuments, sonyBooks})
            for (const QString& file : exported(folder))
                QFile::remove(folder + QLatin1Char('/') + file);
        giveRows(c.first, c.folder);
        // Dropped on the second row: the first row names the device whatever row the drop is on.
        const QPoint second = devices->visualItemRect(devices->item(1)).center();
        ::dragAndDrop(devices->viewport(), {second}, c.dragged);
        EXPECT_TRUE(exported(kindleDocuments).isEmpty() && exported(sonyBooks).isEmpty())
            << c.label << ": not inside the drop";
        // The export is expected only once the event loop runs.
        QApplication::processEvents();
        // At most one file across both folders: the case's one, or none.
        EXPECT_EQ(exported(kindleDocuments).size() + exported(sonyBooks).size(),
                  c.exportedTo.isEmpty() ? 0 : 1)
            << c.label;
        if (!c.exportedTo.isEmpty()) {
            EXPECT_EQ(exported(c.exportedTo), QStringList{"story.txt"}) << c.label;
        }
    }
    // After drops on the second row, the index dragged over is 1, as with the collections.
    EXPECT_EQ(window->CategoryDragOverListIndex, 1);
    // Even the cases that export nothing show no prompt.
    EXPECT_TRUE(m_prompt.shown.isEmpty()) << m_prompt.shown.join('\n').toStdString();

    devices->clear();
    // With no rows the drop is still taken, but there is no first row to name a device.
    EXPECT_TRUE(::dragAndDrop(devices->viewport(), {QPoint(5, 5)}, &named)) << "never refused";
    QApplication::processEvents();
    EXPECT_TRUE(exported(kindleDocuments).isEmpty()) << "an empty list exports nothing";
}
