/*
 * Tests of the library window's bookmarks list: each makes books with bookmarks through modDB,
 * refreshes the list from the database, then paints, clicks, double-clicks or chooses from its
 * menu. The fixture swaps the reader windows and the menu popper for lambdas that write into
 * opened and popped, so a test reads what would have opened or popped instead of seeing a window,
 * and TearDown sets them empty again. Painting is checked twice: through RecordedCell, whose
 * RecordingEngine turns each drawing call into a line of text, and through the pixels of the shown
 * list. The pixel checks take each row as 25 pixels high, as RecordedCell's size is, so row 1
 * spans y 25 to 49.
 */
#include "DoubleClick.h"
#include "LibraryTestSupport.h"
#include "catalogue/Covers.h"

#include "catalogue/theComic.h"
#include "library/BookmarkList.h"

#include <QDir>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextItem>
#include <QTimer>

namespace {
// The drawing commands a painter sends, each as a line of text: fills with their colour, pictures
// with the rectangle they are drawn in, texts with their baseline, colour and pixel size.
class RecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature lets QPainter hand each call to the overrides below as it is, instead
    // of turning it into simpler calls this engine would then have to draw.
    RecordingEngine() : QPaintEngine(AllFeatures) {}
    // Returning true makes the painter active on the cell; there is nothing to open or close.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    // QPainter sends only the state that changed, so the last pen and brush are kept here: the
    // pen's colour goes with each text line, the brush's with each fill.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
    }
    // Each rectangle is one line with the brush's colour; a black fill of the whole cell reads
    // "fill 0,0 123x25 #000000".
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawn << QStringLiteral("fill %1 %2").arg(place(rects[i]), m_brush.color().name());
    }
    // A pixmap and an image both read as "picture", so the expected lines do not depend on which
    // of the two the handler draws.
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override
    {
        drawn << QStringLiteral("picture %1").arg(place(r));
    }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        drawn << QStringLiteral("picture %1").arg(place(r));
    }
    // The point is where the text item starts on its baseline: "text \"Comic\" at 22,12 #9a9a9a
    // 10px" is Comic from x 22 on a baseline at y 12, in the pen's grey, 10 pixels high.
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        drawn << QStringLiteral("text \"%1\" at %2,%3 %4 %5px")
                     .arg(item.text())
                     .arg(p.x())
                     .arg(p.y())
                     .arg(m_pen.color().name())
                     .arg(item.font().pixelSize());
    }

    // Public, so a test compares the whole list of lines with the one it expects.
    QStringList drawn;

private:
    // QString::arg of a double drops a zero fraction, so QRectF(1, 2, 22, 14) reads "1,2 22x14".
    static QString place(const QRectF& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    QPen m_pen;
    QBrush m_brush;
};

// A cell-sized surface that records what is drawn on it.
class RecordedCell : public QPaintDevice
{
public:
    // The size of one bookmark row; the background fill is expected to cover all of it.
    static constexpr QSize kSize{123, 25};
    // The engine is mutable because paintEngine is a const method and hands it out to be changed.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    // 96 dots per inch and a pixel ratio of 1 keep coordinates and font pixel sizes as they are,
    // so the expected numbers are plain pixels; any other metric goes to QPaintDevice.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return kSize.width();
        case PdmHeight:
            return kSize.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }
};

// A cover of one colour, so the pixel checks can look for that colour in the shown list.
QImage solid(QColor colour, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Whether a pixel is near the colour (JPEG shifts colours a little).
bool near(QRgb pixel, QColor colour)
{
    // Each channel must be within 39 of the wanted one: a red that comes back as 230,12,5 still
    // counts as red, a grey of 128,128,128 does not.
    return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40 &&
           std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// The library window with its bookmarks list, where opening a book and popping a menu are recorded
// instead of done.
class BookmarksList : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        list = window->listBookmarks;
        // The first lambda takes comics and the second texts, so a book opened shows in opened as
        // "comic <name>" or "text <name>".
        frmMain::setReaderWindows({[this](std::shared_ptr<theComic> c) { opened << "comic " + c->Name; },
                                   [this](std::shared_ptr<theComic> c) { opened << "text " + c->Name; }});
        // A popped menu is only recorded, so a test can read its items and trigger one through
        // choose.
        frmMain::setMenuPopper([this](QMenu* menu) { popped << menu; });
    }
    void TearDown() override
    {
        // The lambdas hold this fixture, which dies with the test; setting them empty keeps a
        // later test from writing into it.
        frmMain::setReaderWindows({});
        frmMain::setMenuPopper({});
        window->hide();
        LibraryTest::TearDown();
    }

    // A book with a bookmark; its cover in the given format (a null picture writes none).
    int addBookmarked(const QString& name, int bookmark, const QImage& coverPicture = cover(0),
                      const char* format = "JPEG")
    {
        // A null picture still goes through addBook with a cover whose file is then removed, so
        // the book ends up with no cover file at all, as the Coverless row needs.
        const int rowId = addBook(name, {}, coverPicture.isNull() ? cover(0) : coverPicture, format);
        if (coverPicture.isNull())
            QFile::remove(modDB::CoverFilePath(rowId));
        modDB::AddUpdateBookmark(rowId, bookmark);
        return rowId;
    }

    // A bookmarked book whose file is the given one, named after it, so that it can be read.
    int addReadable(const QString& fileName, const QString& source)
    {
        // The file is copied into home() under fileName and the book takes that name, so the list
        // and opened both show it, as in "text story.txt".
        const QString file = QDir(home()).filePath(fileName);
        EXPECT_TRUE(QFile::copy(source, file));
        const int rowId = insertBook(fileName, file);
        EXPECT_TRUE(modDB::WriteCoverFile(rowId, cover(rowId), "JPEG"));
        modDB::AddUpdateBookmark(rowId, 2);
        return rowId;
    }

    void showList()
    {
        window->show();
        // Lets the window lay out and paint before a test clicks on rows or grabs them.
        QApplication::processEvents();
    }

    // A point inside the row, away from its edges, for clicks.
    QPoint rowCentre(int row) const { return list->visualItemRect(list->item(row)).center(); }

    QStringList names() const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Chooses an item of the menu popped up last.
    void choose(const QString& item)
    {
        // ASSERT and FAIL here end only this helper, not the test that calls it.
        ASSERT_FALSE(popped.isEmpty());
        for (QAction* action : popped.last()->actions()) {
            // trigger runs the action's slots at once, as a choice from the shown menu would.
            if (action->text() == item)
                return action->trigger();
        }
        FAIL() << "no item " << item.toStdString();
    }

    BookmarkList* list = nullptr;
    QStringList opened;
    // Every menu popped since the last clear, oldest first.
    QList<QMenu*> popped;
};
} // namespace

TEST_F(BookmarksList, EachRowShowsItsCoverNameAndPageOnBlack)
{
    // The 900x600 cover is expected shrunk to 22x14 in the row, the 20x10 one at its own size, and
    // the PNG one not shown at all.
    addBookmarked(QStringLiteral("Comic"), 4, solid(Qt::red, {900, 600}));
    addBookmarked(QStringLiteral("Story"), 120, solid(Qt::blue, {20, 10}));
    addBookmarked(QStringLiteral("Unconverted"), 1, solid(Qt::green, {30, 30}), "PNG");
    // 2147483647 is the largest int; the page shown is the bookmark plus one, and the expected
    // "Page: 2147483648" says that sum must not wrap round.
    addBookmarked(QStringLiteral("Coverless"), 2147483647, QImage());
    window->RefreshBookmarkListFromDB();
    // Row 1 is selected, so its texts are expected white and every other row's grey.
    list->setCurrentRow(1);

    const QString grey = QStringLiteral("#9a9a9a 10px");
    const QString white = QStringLiteral("#ffffff 10px");
    const QString background = QStringLiteral("fill 0,0 123x25 #000000");
    const QStringList expected[] = {
        {background, "picture 1,2 22x14", "text \"Comic\" at 22,12 " + grey,
         "text \"Page: 5\" at 22,22 " + grey},
        {background, "picture 1,2 20x10", "text \"Story\" at 22,12 " + white,
         "text \"Page: 121\" at 22,22 " + white},
        {background, "text \"Unconverted\" at 22,12 " + grey, "text \"Page: 2\" at 22,22 " + grey},
        {background, "text \"Coverless\" at 22,12 " + grey, "text \"Page: 2147483648\" at 22,22 " + grey},
    };
    ASSERT_EQ(list->count(), 4);
    for (int row = 0; row < 4; ++row) {
        // Each row is painted on a cell of its own, background first, and the painter is ended
        // before the lines are read so every command has reached the engine.
        RecordedCell cell;
        QPainter g(&cell);
        EXPECT_TRUE(window->listBookmarks_CellBackgroundPaint(g, RecordedCell::kSize, row));
        EXPECT_TRUE(window->listBookmarks_CellTextPaint(g, row));
        g.end();
        EXPECT_EQ(cell.engine.drawn, expected[row]) << "row " << row;
    }

    // The list paints each row through those handlers, in the row's own place and nothing more.
    showList();
    // Rows are 25 pixels high: (5, 8) lies in row 0's cover, (5, 31) in row 1's, and (5, 58) where
    // row 2's cover would be, though it has none.
    const QImage shown = list->viewport()->grab().toImage();
    EXPECT_TRUE(near(shown.pixel(5, 8), Qt::red));
    EXPECT_TRUE(near(shown.pixel(5, 25 + 6), Qt::blue));
    EXPECT_EQ(shown.pixel(5, 50 + 8), qRgb(0, 0, 0)) << "no icon without a JPEG cover";
    // Both edge columns of the selected row 1, y 25 to 49, stay black.
    for (int y = 25; y < 50; ++y) {
        EXPECT_EQ(shown.pixel(0, y), qRgb(0, 0, 0)) << "no frame around the selected row, y " << y;
        EXPECT_EQ(shown.pixel(shown.width() - 1, y), qRgb(0, 0, 0)) << "y " << y;
    }
    // The top line of the selected row is black across, so no frame is drawn above it either.
    for (int x = 0; x < shown.width(); ++x)
        EXPECT_EQ(shown.pixel(x, 25), qRgb(0, 0, 0)) << "x " << x;
}

TEST_F(BookmarksList, AContextualClickOnARowSelectsItAndOffersReadAndClear)
{
    for (const char* name : {"a", "b", "c"})
        addBookmarked(QLatin1String(name), 3);
    window->RefreshBookmarkListFromDB();
    showList();
    struct Case
    {
        const char* label;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int selectedBefore;
    };
    // The last case clicks the row that is already selected.
    const Case cases[] = {
        {"secondary button", Qt::RightButton, Qt::NoModifier, 0},
        {"Control-click", Qt::LeftButton, Qt::ControlModifier, 0},
        {"Control-click on the selected row", Qt::LeftButton, Qt::ControlModifier, 2},
    };
    for (const Case& c : cases) {
        list->setCurrentRow(c.selectedBefore);
        popped.clear();
        // Each click lands on row 2 whatever was selected before; it must select that row too and
        // pop cmmBookmarks with its two items.
        QTest::mouseClick(list->viewport(), c.button, c.modifiers, rowCentre(2));
        EXPECT_EQ(list->selectedRow(), 2) << c.label;
        ASSERT_EQ(popped.size(), 1) << c.label;
        EXPECT_EQ(popped[0], window->cmmBookmarks);
        QStringList items;
        for (QAction* action : popped[0]->actions())
            items << action->text();
        EXPECT_EQ(items, QStringList({"Read Book", "Clear Bookmark"})) << c.label;
    }

    popped.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
    EXPECT_EQ(list->selectedRow(), 1);
    // y 95 lies below the three rows, which end at y 75.
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 3 * 25 + 20));
    EXPECT_TRUE(popped.isEmpty()) << "a plain click, and a contextual one below the rows";
    // None of these clicks reads a book.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BookmarksList, ClearBookmarkTakesTheRowOutAtOnce)
{
    const int a = addBookmarked(QStringLiteral("a"), 3);
    const int b = addBookmarked(QStringLiteral("b"), 3);
    addBookmarked(QStringLiteral("c"), 3);
    window->RefreshBookmarkListFromDB();
    showList();

    // Right-clicking b and clearing it takes its row out and stores 0 as its bookmark; row 1 stays
    // selected, now showing c.
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, rowCentre(1));
    choose(QStringLiteral("Clear Bookmark"));
    EXPECT_EQ(names(), QStringList({"a", "c"}));
    EXPECT_EQ(modDB::GetBookMarkForComicRowID(b), 0);
    EXPECT_EQ(list->selectedRow(), 1) << "the position stays selected";

    // Clearing c, now the last row, leaves a single row, so the selection falls back to row 0.
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, rowCentre(1));
    choose(QStringLiteral("Clear Bookmark"));
    EXPECT_EQ(names(), QStringList{"a"});
    EXPECT_EQ(list->selectedRow(), 0) << "the last row went: row 0";

    // A refresh between the click and the choice may leave no row selected: nothing is cleared.
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, rowCentre(0));
    // Both choices act on the selection at the time of choosing, not on the row clicked, so with
    // none selected neither clears nor reads.
    list->clearSelection();
    choose(QStringLiteral("Clear Bookmark"));
    choose(QStringLiteral("Read Book"));
    EXPECT_EQ(modDB::GetBookMarkForComicRowID(a), 3);
    EXPECT_EQ(names(), QStringList{"a"});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BookmarksList, ReadingFromTheListOpensTheBookInTheReaderForItsType)
{
    const QString story = QDir(home()).filePath(QStringLiteral("source.txt"));
    QFile text(story);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Once upon a time");
    text.close();
    // pages.cbz is added first, so it is row 0 and story.txt row 1.
    addReadable(QStringLiteral("pages.cbz"), fixture(QStringLiteral("deflated.cbz")));
    addReadable(QStringLiteral("story.txt"), story);
    window->RefreshBookmarkListFromDB();
    showList();

    // Row 1 first, then row 0: the order in opened shows that each double-click opens its own row,
    // in the reader for its type.
    doubleClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
    doubleClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    EXPECT_EQ(opened, QStringList({"text story.txt", "comic pages.cbz"}));

    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, rowCentre(1));
    choose(QStringLiteral("Read Book"));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.value(2), "text story.txt");

    // y 70 lies below the two rows, which end at y 50; the double-click there also leaves no row
    // selected.
    doubleClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 2 * 25 + 20));
    EXPECT_EQ(list->selectedRow(), -1);
    EXPECT_EQ(opened.size(), 3) << "a double-click below the rows opens nothing";
}

TEST_F(BookmarksList, ARefreshChangesOnlyWhatChangedAndKeepsScrollAndSelection)
{
    QList<int> books;
    for (int i = 1; i <= 30; ++i)
        books << addBookmarked(QStringLiteral("Book %1").arg(i), i);
    window->RefreshBookmarkListFromDB();
    showList();
    // A selected row 12 and a scroll of 10 would both be lost by a rebuild of the list.
    list->setCurrentRow(12);
    list->verticalScrollBar()->setValue(10);
    // The item pointers, not their texts: the same pointers after a refresh mean no item was made
    // again.
    const auto items = [this] {
        QList<QListWidgetItem*> all;
        for (int i = 0; i < list->count(); ++i)
            all << list->item(i);
        return all;
    };
    const QList<QListWidgetItem*> before = items();

    // Runs one refresh at once, as the timer would.
    window->timerBookmarks_Action();
    EXPECT_EQ(items(), before) << "nothing changed: no item is made again";
    EXPECT_EQ(list->verticalScrollBar()->value(), 10);
    EXPECT_EQ(list->selectedRow(), 12);

    // A reader moves one bookmark and stores another for a book not listed yet; the timer brings
    // both within its period.
    modDB::AddUpdateBookmark(books[12], 99);
    const int late = addBookmarked(QStringLiteral("Late"), 6);
    // The timer is made fast so the wait is short, and set back before the assertion so a failed
    // wait does not leave the window's timer at 20 ms for later tests.
    window->timerBookmarks->setInterval(20);
    // Only a hang reaches this bound.
    const bool refreshed = QTest::qWaitFor([this] { return list->count() == 31; }, 60000);
    window->timerBookmarks->setInterval(2000);
    ASSERT_TRUE(refreshed) << "the timer's refresh hung";
    // Late is appended as row 30, and books[12], row 12, shows its new bookmark of 99, while the
    // first 30 items stay the same objects.
    EXPECT_EQ(list->rowIdAt(30), late);
    EXPECT_EQ(list->item(30)->text(), QStringLiteral("Late"));
    EXPECT_EQ(list->bookmarkAt(12), 99);
    EXPECT_EQ(items().mid(0, 30), before);
    EXPECT_EQ(list->verticalScrollBar()->value(), 10);
    EXPECT_EQ(list->selectedRow(), 12);

    // With none selected (as a click below the rows leaves it), the next refresh selects row 0, as
    // a rebuild of the list would, though no row changed.
    list->clearSelection();
    window->timerBookmarks_Action();
    EXPECT_EQ(list->selectedRow(), 0);
    EXPECT_EQ(items().mid(0, 30), before);
}

TEST_F(BookmarksList, ACoverWrittenAnewShowsAfterTheNextRefresh)
{
    const int book = addBookmarked(QStringLiteral("Book"), 1, solid(Qt::red, {40, 60}));
    window->RefreshBookmarkListFromDB();
    showList();
    EXPECT_TRUE(near(list->viewport()->grab().toImage().pixel(5, 8), Qt::red));

    ASSERT_TRUE(modDB::WriteCoverFile(book, solid(Qt::blue, {40, 60}), "JPEG"));
    QFile cover(modDB::CoverFilePath(book));
    ASSERT_TRUE(cover.open(QIODevice::ReadWrite));
    // Another modification time, whatever the clock's resolution.
    ASSERT_TRUE(cover.setFileTime(cover.fileTime(QFileDevice::FileModificationTime).addSecs(5),
                                  QFileDevice::FileModificationTime));
    cover.close();
    // The cover keeps its path; the test expects the refresh to read it again because its
    // modification time differs, turning the pixel at (5, 8) from red to blue.
    window->timerBookmarks_Action();
    EXPECT_TRUE(near(list->viewport()->grab().toImage().pixel(5, 8), Qt::blue));
}

TEST(BookmarkList, AContextualClickIsTheSecondaryButtonOrAControlClickInEverySection)
{
    struct Case
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        Platform platform;
        bool contextual;
    };
    // Qt reports the Mac's Control key as Meta and its Command key as Control.
    const Case cases[] = {
        {Qt::RightButton, Qt::NoModifier, Platform::Linux, true},
        {Qt::LeftButton, Qt::ControlModifier, Platform::Linux, true},
        {Qt::LeftButton, Qt::ControlModifier, Platform::Windows, true},
        {Qt::LeftButton, Qt::NoModifier, Platform::Linux, false},
        {Qt::LeftButton, Qt::ShiftModifier, Platform::Windows, false},
        {Qt::RightButton, Qt::NoModifier, Platform::MacOSX, true},
        {Qt::LeftButton, Qt::MetaModifier, Platform::MacOSX, true},
        {Qt::LeftButton, Qt::ControlModifier, Platform::MacOSX, false},
    };
    for (const Case& c : cases) {
        // The button is given as both the event's button and the buttons held, as in a real press.
        const QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), c.button, c.button,
                                c.modifiers);
        // On failure the button, modifiers and platform are printed as numbers.
        EXPECT_EQ(BookmarkList::isContextualClick(press, c.platform), c.contextual)
            << int(c.button) << " " << int(c.modifiers) << " " << int(c.platform);
    }
}
