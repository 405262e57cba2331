/*
 * Drives the book info editor and its cover search window through the library window. The tests
 * check the layout, how stored details are shown and written back, covers taken from a file, and
 * every case where nothing may change. The fixture adds books with issue numbers, flags grid items
 * and reports one of them, and opens the editor through its instance. The editor fills itself from
 * Timer1, so tests wait until that timer stops before judging what it shows. Guards replace file
 * dialogs, prompts, connection options and the file size limit while a case runs, and TearDown
 * deletes any editor or search window still around so the next test starts without one.
 */
#include "FileBytes.h"
#include "LibraryTestSupport.h"
#include "catalogue/Covers.h"
#include "catalogue/DataFolder.h"

#include "ConnectOptionsGuard.h"
#include "FileDialogsGuard.h"
#include "FileSizeLimitGuard.h"
#include "PalettePictures.h"
#include "PictureDifference.h"
#include "PipeFeeder.h"
#include "PromptGuard.h"

#include "controls/GhostField.h"
#include "controls/GhostTextArea.h"
#include "controls/TolDBCanvas.h"
#include "library/frmAmazonCover.h"
#include "library/frmComicInfo.h"
#include "library/toolMain.h"

#include <QBuffer>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {
// A book's Name, IssueNum, Publisher and Notes, in that order.
using Details = QStringList;

class BookInfoEditor : public LibraryTest
{
protected:
    void TearDown() override
    {
        // A failed or interrupted test can leave a top-level editor or search window behind;
        // deleting both kinds here keeps it from reaching the next test.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmComicInfo*>(w) || qobject_cast<frmAmazonCover*>(w))
                delete w;
        }
        LibraryTest::TearDown();
    }

    int addBookWith(const Details& d, const QImage& coverPicture = cover(0), const char* format = "JPEG")
    {
        // d[0] is the name, d[2] the publisher and d[3] the notes, and they go through addBook,
        // which leaves the publish date empty. d[1], the issue number, is written below because
        // Fields has no issue column. d must have at least four entries.
        const int rowId = addBook(d[0], {d[2], d[3]}, coverPicture, format);
        QSqlQuery q(modDB::TheDB());
        q.prepare(QStringLiteral("UPDATE Comics SET IssueNum=? WHERE rowid=?"));
        q.addBindValue(d[1]);
        q.addBindValue(rowId);
        EXPECT_TRUE(q.exec());
        return rowId;
    }

    static Details details(int rowId)
    {
        QSqlQuery q(modDB::TheDB());
        q.prepare(QStringLiteral("select Name, IssueNum, Publisher, Notes from Comics where rowid=?"));
        q.addBindValue(rowId);
        // An empty list here never equals a four-entry Details, so a vanished row fails any
        // comparison.
        if (!q.exec() || !q.next())
            return {};
        return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    }

    // Flags the grid items as selected, the first as the one the grid last reported.
    void select(const QList<int>& indexes)
    {
        // Every flag is set before the single report, and the report names the first index. With
        // {1, 0}, both items are flagged and item 1 is the one last reported. The list must not be
        // empty.
        for (const int index : indexes)
            grid()->Selected(index, true);
        window->theThumbnailView_ThumbSelected(indexes.first());
    }

    // The editor, once its start has run (null when the start closed it).
    QPointer<frmComicInfo> openStarted()
    {
        QPointer<frmComicInfo> editor = frmComicInfo::instance();
        waitForStart(editor);
        return editor;
    }
    // Returns once the editor's start has run. Only a hang reaches the bound: it throws, which ends
    // the test as failed there rather than judge an editor that has not started.
    static void waitForStart(const QPointer<frmComicInfo>& editor)
    {
        // A null QPointer counts as started, since an editor that closed during its start has
        // already been deleted.
        if (!QTest::qWaitFor([&] { return !editor || !editor->Timer1->isActive(); }, 60000))
            throw std::runtime_error("the editor's start hung");
        // Delivers pending deleteLater calls, so an editor that closed itself during its start is
        // destroyed and the QPointer reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each field's text as shown: its content, or its caption.
    static Details shownTexts(const frmComicInfo& editor)
    {
        // For an empty field without focus, text() gives the caption, as the expectations in these
        // tests show. So these are the texts the user sees, not the stored values.
        return {editor.txtComicName->text(), editor.txtComicIssueNumber->text(),
                editor.txtComicPublisher->text(), editor.txtComicNotes->toPlainText()};
    }

    static QString coverFile(int rowId) { return modDB::CoverFilePath(rowId); }
    QString pictureFile(const char* name, QSize size, const char* format = "PNG") const
    {
        const QString file = home() + QLatin1Char('/') + QLatin1String(name);
        // Draws cover(7) at the requested size and saves it in the given format, PNG unless told
        // otherwise.
        EXPECT_TRUE(cover(7, size).save(file, format));
        return file;
    }

    TolThumbnailView* grid() const { return window->theThumbnailView; }
};

bool closed(const QPointer<frmComicInfo>& editor)
{
    // Deleted editors make the QPointer null; an editor that is only hidden also counts as closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !editor || !editor->isVisible();
}
} // namespace

TEST_F(BookInfoEditor, TheWindowAndItsControlsAsTheyOpen)
{
    addBookWith({"A", "", "", ""});
    window->LoadAllComicsToThumbView();
    select({0});
    QPointer<frmComicInfo> editor = frmComicInfo::instance();
    // While the editor is open, a second instance() call returns the same object.
    EXPECT_EQ(frmComicInfo::instance(), editor.data()) << "one editor while it is open";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->isModal());
    EXPECT_EQ(editor->windowTitle(), "Book Info");
    EXPECT_EQ(editor->size(), QSize(514, 274));
    EXPECT_EQ(editor->minimumSize(), editor->maximumSize()) << "not resizable";
    // Each control, its place in window coordinates, and its button text or field caption.
    struct Case
    {
        QWidget* control;
        QRect place; // in window coordinates
        QString text;
    };
    // txtComicAuthor, at a negative y, and btnCoverAmazon, at y 378, lie outside the 514x274
    // window, so neither can be seen.
    const Case cases[] = {
        {editor->txtComicName, {232, 14, 262, 22}, "Book Name"},
        {editor->PushButton1, {414, 226, 80, 28}, "OK"},
        {editor->txtComicPublisher, {232, 48, 123, 22}, "Publisher"},
        {editor->txtComicIssueNumber, {367, 48, 127, 22}, "Issue Number"},
        {editor->txtComicNotes, {232, 82, 262, 132}, "Notes"},
        {editor->btnCoverFile, {20, 226, 125, 28}, "Image From File"},
        {editor->txtComicAuthor, {-3, -62, 247, 22}, "Author"},
        {editor->btnCoverAmazon, {-3, 378, 153, 28}, "Image From Amazon"},
        {editor->canThumb, {13, 14, 200, 200}, {}},
        {editor->btnCancel, {322, 226, 80, 28}, "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        // Mapping to the editor rather than to the direct parent measures controls inside the
        // stacked page the same way as the others.
        EXPECT_EQ(QRect(c.control->mapTo(editor, QPoint(0, 0)), c.control->size()), c.place);
        if (auto* button = qobject_cast<QPushButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text);
        }
        // Both the line fields and the notes area are checked through GhostCaption's Caption;
        // buttons are checked by their text.
        if (auto* field = dynamic_cast<GhostCaption*>(c.control)) {
            EXPECT_EQ(field->Caption, c.text);
        }
    }
    // hasFocus is true only inside the active window, so the window must become active before the
    // check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    EXPECT_TRUE(editor->txtComicName->hasFocus());
    EXPECT_EQ(shownTexts(*editor), Details({"", "Issue Number", "Publisher", "Notes"}))
        << "the name field has the focus; the others show their captions";
    EXPECT_TRUE(editor->PushButton1->isDefault());
    EXPECT_FALSE(editor->btnCoverAmazon->isEnabled());
    EXPECT_EQ(editor->pageImage->currentIndex(), 0);
    // Timer1 is still running right after opening, because the start has not yet run; the other
    // tests wait for it.
    EXPECT_TRUE(editor->Timer1->isActive());
    EXPECT_EQ(editor->Timer1->interval(), 250);
}

TEST_F(BookInfoEditor, OneBookIsShownByTheFillRulesAndOkStoresWhatIsShown)
{
    struct Case
    {
        const char* what;
        Details stored;
        Details shown;
        Details storedAfterOk;
    };
    // Blank-only issue, publisher and notes show captions and are stored empty after OK, while a
    // name made of blanks is kept as it is.
    const Case cases[] = {
        {"all four set",
         {"Watchmen", " 1 ", "DC", "Twelve issues"},
         {"Watchmen", " 1 ", "DC", "Twelve issues"},
         {"Watchmen", " 1 ", "DC", "Twelve issues"}},
        {"blank details keep their captions",
         {"Saga", "  ", " \t", "\n "},
         {"Saga", "Issue Number", "Publisher", "Notes"},
         {"Saga", "", "", ""}},
        {"a name of blanks is shown",
         {"   ", "2", "", ""},
         {"   ", "2", "Publisher", "Notes"},
         {"   ", "2", "", ""}},
        {"a long name comes back whole",
         {QString(40000, QLatin1Char('x')), "", "", ""},
         {QString(40000, QLatin1Char('x')), "Issue Number", "Publisher", "Notes"},
         {QString(40000, QLatin1Char('x')), "", "", ""}},
        {"nothing set: captions, never stored",
         {"", "", "", ""},
         {"", "Issue Number", "Publisher", "Notes"},
         {"", "", "", ""}},
    };
    // Stays untouched in every case, showing that OK writes only the selected row.
    const int other = addBookWith({"Other", "9", "Other Press", "Other notes"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds a new book, so after the reload it is the last grid item.
        const int book = addBookWith(c.stored);
        window->LoadAllComicsToThumbView();
        const int index = grid()->PictureCount() - 1;
        select({index});
        const int rendersBefore = grid()->renderCount();
        QPointer<frmComicInfo> editor = openStarted();
        ASSERT_TRUE(editor);
        editor->txtComicName->clearFocus(); // the name field shows its caption like the others
        Details shown = c.shown;
        // An empty stored name shows the caption "Book Name" once the field loses focus; the table
        // leaves that caption to this step.
        if (shown[0].isEmpty())
            shown[0] = QStringLiteral("Book Name");
        EXPECT_EQ(shownTexts(*editor), shown);
        EXPECT_TRUE(editor->txtComicName->isEnabled());

        QTest::mouseClick(editor->txtComicPublisher, Qt::LeftButton);
        editor->txtComicPublisher->setFocus();
        // For "blank details" the publisher shows "Publisher", so the field is expected to read ""
        // once it has focus; for "all four set" it stays "DC".
        EXPECT_EQ(editor->txtComicPublisher->text(), c.shown[2] == "Publisher" ? "" : c.shown[2])
            << "a filled field keeps its text as it takes the focus; an empty one drops its caption";

        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(closed(editor));
        EXPECT_EQ(details(book), c.storedAfterOk);
        EXPECT_EQ(details(other), Details({"Other", "9", "Other Press", "Other notes"}));
        EXPECT_EQ(grid()->ThumbnailPictureAtIndex(index)->Name, c.storedAfterOk[0]);
        // A higher renderCount shows that the grid was drawn again after OK.
        EXPECT_GT(grid()->renderCount(), rendersBefore) << "the grid is rendered again";
    }
}

TEST_F(BookInfoEditor, TypedTextIsStoredAndCaptionsNeverAre)
{
    const int book = addBookWith({"Old", "", "", ""});
    window->LoadAllComicsToThumbView();
    select({0});
    QPointer<frmComicInfo> editor = openStarted();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->txtComicName->selectedText(), "Old") << "the name is selected whole";
    // The start selects the whole name, so typing replaces it: "Old" becomes "New", not "OldNew".
    QTest::keyClicks(editor->txtComicName, "New");
    editor->txtComicNotes->setFocus();
    QTest::keyClicks(editor->txtComicNotes, "Line one");
    // The notes still have the focus when OK is pressed by Return from the name field.
    QTest::keyClick(editor->txtComicName, Qt::Key_Return);
    EXPECT_TRUE(closed(editor));
    // Issue and publisher were never typed into, so their captions are stored as empty strings.
    EXPECT_EQ(details(book), Details({"New", "", "", "Line one"}));
    EXPECT_EQ(grid()->ThumbnailPictureAtIndex(0)->Name, "New");
}

// In a run that may not change the library (its file the user may not write), a name typed is not
// stored, and the grid keeps the name the library holds: it would be gone at the next start.
TEST_F(BookInfoEditor, ANameTheLibraryDidNotStoreIsNotShown)
{
    const int book = addBookWith({"Old", "", "", ""});
    // The connection is closed and opened again with the read-only option, so the update made on
    // OK cannot be written.
    modDB::TheDB().close();
    {
        // The option is in force for the InitDB call inside this block; the guard ends with the
        // block.
        const ConnectOptionsGuard readOnly(QStringLiteral("QSQLITE_OPEN_READONLY"));
        modDB::InitDB();
    }
    window->LoadAllComicsToThumbView();
    select({0});
    QPointer<frmComicInfo> editor = openStarted();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->txtComicName, "New");
    QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(closed(editor));
    EXPECT_EQ(details(book), Details({"Old", "", "", ""}));
    // The grid item keeps the stored name, not the one that was typed.
    EXPECT_EQ(grid()->ThumbnailPictureAtIndex(0)->Name, "Old");
}

TEST_F(BookInfoEditor, SeveralBooksGetOnlyTheFieldsThatHoldContent)
{
    const Details a{"A", "1", "Pub A", "Notes A"};
    const Details b{"B", "2", "Pub B", "Notes B"};
    const Details c{"C", "3", "Pub C", "Notes C"};
    const int bookA = addBookWith(a);
    const int bookB = addBookWith(b);
    const int bookC = addBookWith(c);
    window->LoadAllComicsToThumbView();
    // Items 0 and 2 are flagged and item 1 is not, so book B shows that unflagged books stay as
    // they are.
    select({0, 2});
    const int rendersBefore = grid()->renderCount();
    QPointer<frmComicInfo> editor = openStarted();
    ASSERT_TRUE(editor);
    // Page 1 of pageImage holds the several-books message instead of the cover.
    EXPECT_EQ(editor->pageImage->currentIndex(), 1);
    EXPECT_TRUE(editor->StaticText1->isVisible());
    EXPECT_EQ(editor->StaticText1->text(),
              "Multiple books are selected.  Any changes you make here will be applied to all books.");
    EXPECT_FALSE(editor->txtComicName->isEnabled());
    EXPECT_EQ(editor->txtComicIssueNumber->text(), "Issue Number") << "no book's details are shown";

    editor->txtComicPublisher->setFocus();
    QTest::keyClicks(editor->txtComicPublisher, "Shared Press");
    QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(closed(editor));
    // Only the publisher held content, so the name, issue and notes of A and C keep their stored
    // values.
    EXPECT_EQ(details(bookA), Details({"A", "1", "Shared Press", "Notes A"}));
    EXPECT_EQ(details(bookB), b) << "not selected";
    EXPECT_EQ(details(bookC), Details({"C", "3", "Shared Press", "Notes C"}));
    EXPECT_EQ(shown(), QStringList({"A", "B", "C"})) << "captions untouched";
    // At least two extra renders: one after each book written.
    EXPECT_GE(grid()->renderCount(), rendersBefore + 2) << "rendered after each book";
}

TEST_F(BookInfoEditor, EachOpenerShowsTheEditorAndWaitsUntilItCloses)
{
    const Details stored{"A", "1", "P", "N"};
    const int book = addBookWith(stored);
    // The bar and its FileComicInfo action belong to the test; the object name is set before the
    // window takes the bar.
    auto* bar = new QMenuBar;
    QAction* comicInfo = bar->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Comic Info"));
    comicInfo->setObjectName(QStringLiteral("FileComicInfo"));
    window->installMenuBar(bar);
    // Triggers each row of the grid's context menu whose text is "Edit Book Info".
    const auto gridMenuRow = [this] {
        for (QAction* row : window->cmmThumb->actions()) {
            if (row->text() == QLatin1String("Edit Book Info"))
                row->trigger();
        }
    };
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"File > Comic Info", [comicInfo] { comicInfo->trigger(); }},
        {"toolbar Info", [this] { window->toolMain1_Action(window->toolMain1->toolInfo); }},
        {"grid menu Edit Book Info", gridMenuRow},
    };
    for (const auto& [what, open] : openers) {
        SCOPED_TRACE(what);
        // Reloading before each opener means no thumbnail has been reported yet, so this first
        // open must show no editor.
        window->LoadAllComicsToThumbView();
        open();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last one's editor
        EXPECT_TRUE(window->findChildren<frmComicInfo*>().isEmpty()) << "no thumbnail reported: no editor";

        select({0});
        bool seenOpen = false;
        bool started = false;
        // The editor is modal and open() returns only after it closes, so its checks run from a
        // timer queued before open() and fired inside the editor's event loop.
        QTimer::singleShot(400, [&] {
            QPointer<frmComicInfo> editor = frmComicInfo::instance();
            // A loaded machine may run the editor's start later than this. Only a hang reaches the
            // bound.
            started = QTest::qWaitFor([&] { return !editor->Timer1->isActive(); }, 60000);
            seenOpen = editor->isVisible() && editor->isModal() && editor->txtComicName->text() == "A";
            QTest::keyClicks(editor->txtComicPublisher, "Changed");
            // Escape after typing: the typed publisher must not reach the database.
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        open(); // returns once the editor has closed
        ASSERT_TRUE(started) << "the editor's start hung";
        EXPECT_TRUE(seenOpen);
        EXPECT_EQ(details(book), stored) << "Escape cancels";
    }

    window->LoadAllComicsToThumbView();
    window->theThumbnailView_ThumbSelected(0); // reported, but its selection flag is off
    comicInfo->trigger();                      // returns once the editor has closed itself
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->findChildren<frmComicInfo*>().isEmpty());
    EXPECT_EQ(details(book), stored);
}

TEST_F(BookInfoEditor, CancelEscapeAndTheCloseBoxWriteNothing)
{
    const Details stored{"A", "1", "P", "N"};
    const int book = addBookWith(stored);
    window->LoadAllComicsToThumbView();
    select({0});
    // The three closers are the Cancel button, Escape in a field, and close(), which is the same
    // path as the close box.
    const std::function<void(frmComicInfo*)> closers[] = {
        [](frmComicInfo* e) { QTest::mouseClick(e->btnCancel, Qt::LeftButton); },
        [](frmComicInfo* e) { QTest::keyClick(e->txtComicIssueNumber, Qt::Key_Escape); },
        [](frmComicInfo* e) { e->close(); },
    };
    for (const auto& closeIt : closers) {
        QPointer<frmComicInfo> editor = openStarted();
        ASSERT_TRUE(editor);
        editor->txtComicIssueNumber->setFocus();
        // "99" is typed each time, so a write on close would show in the stored issue number.
        QTest::keyClicks(editor->txtComicIssueNumber, "99");
        closeIt(editor);
        EXPECT_TRUE(closed(editor));
        EXPECT_EQ(details(book), stored);
        EXPECT_EQ(grid()->ThumbnailPictureAtIndex(0)->Name, "A");
    }
}

TEST_F(BookInfoEditor, ReturnBeforeTheStartDoesNotBlankTheBook)
{
    const Details stored{"A", "1", "P", "N"};
    const int book = addBookWith(stored);
    window->LoadAllComicsToThumbView();
    select({0});
    QPointer<frmComicInfo> editor = frmComicInfo::instance();
    // Before the start has run, Return and the OK click are both ignored, so neither closes the
    // editor nor writes the fields, which are still empty.
    QTest::keyClick(editor->txtComicName, Qt::Key_Return);
    QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    EXPECT_FALSE(closed(editor)) << "OK waits for the start";
    EXPECT_EQ(details(book), stored);

    waitForStart(editor);
    // After the start the issue field shows the stored "1", so a Return now writes back the stored
    // values.
    EXPECT_EQ(shownTexts(*editor)[1], "1");
    QTest::keyClick(editor->txtComicName, Qt::Key_Return);
    EXPECT_TRUE(closed(editor));
    EXPECT_EQ(details(book), stored) << "written back unchanged";
}

TEST_F(BookInfoEditor, TheCoverIsDrawnCentredWithFractionsDropped)
{
    struct Case
    {
        QSize picture;
        QPoint at;
    };
    // In the 200x200 canvas, a 150x200 picture gives x = (200-150)/2 = 25 and y = 0. A 200x133
    // picture gives y = (200-133)/2 = 33.5, and the fraction is dropped to give 33.
    const Case cases[] = {{{150, 200}, {25, 0}}, {{200, 133}, {0, 33}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        QImage red(c.picture, QImage::Format_RGB32);
        red.fill(Qt::red);
        addBookWith({"Red", "", "", ""}, red, "PNG");
        window->LoadAllComicsToThumbView();
        select({grid()->PictureCount() - 1});
        QPointer<frmComicInfo> editor = openStarted();
        ASSERT_TRUE(editor);
        const QImage canvas = editor->canThumb->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect drawn;
        // The drawn rectangle is the union of all pure red pixels, so any scaling or shift changes
        // its size or place.
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixel(x, y) == qRgb(255, 0, 0))
                    drawn |= QRect(x, y, 1, 1);
        EXPECT_EQ(drawn, QRect(c.at, c.picture));
        // Closed without deleting; the next case's openStarted waits on the new instance.
        editor->close();
    }
}

TEST_F(BookInfoEditor, ImageFromFileReplacesTheCoverAndCancelKeepsIt)
{
    const Details stored{"A", "1", "P", "N"};
    const int book = addBookWith(stored);
    window->LoadAllComicsToThumbView();
    select({0});
    FileDialogsGuard dialogs;
    // A 400x300 picture scaled to fit 200 becomes 200x150.
    dialogs.file = pictureFile("new.png", {400, 300});
    QPointer<frmComicInfo> editor = openStarted();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->btnCoverFile, Qt::LeftButton);

    // The file dialog is asked once, with this filter of MIME types and extensions.
    EXPECT_EQ(dialogs.fileRequests, QStringList{"image/jpeg;image/png:jpg;jpeg;png"});
    const QImage picture = grid()->ThumbnailPictureAtIndex(0)->Picture();
    EXPECT_EQ(picture.size(), QSize(200, 150)) << "scaled to fit 200";
    // The canvas shows the same picture the grid now holds.
    EXPECT_EQ(editor->canThumb->backdrop(), picture);
    QImageReader written(coverFile(book));
    EXPECT_EQ(written.format(), "jpeg") << "covers are kept as JPEG";
    EXPECT_EQ(written.read().size(), QSize(200, 150));
    // The new cover's bytes are kept to show that Cancel does not undo the cover change.
    const QByteArray newCover = bytesOf(coverFile(book));

    QTest::mouseClick(editor->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(closed(editor));
    EXPECT_EQ(details(book), stored);
    EXPECT_EQ(grid()->ThumbnailPictureAtIndex(0)->Picture(), picture);
    EXPECT_EQ(bytesOf(coverFile(book)), newCover);
    // The covers folder holds only the file named by the book's row id.
    EXPECT_EQ(QDir(modDB::coversFolderPath()).entryList(QDir::Files), QStringList{QString::number(book)})
        << "no temporary file is left";
}

TEST_F(BookInfoEditor, WithSeveralBooksTheCoverGoesToTheOneLastReported)
{
    const int first = addBookWith({"A", "", "", ""});
    const int second = addBookWith({"B", "", "", ""});
    window->LoadAllComicsToThumbView();
    select({1, 0}); // flags on both, the grid last reported item 1
    const QByteArray firstCover = bytesOf(coverFile(first));
    FileDialogsGuard dialogs;
    dialogs.file = pictureFile("small.png", {90, 60});
    QPointer<frmComicInfo> editor = openStarted();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->btnCoverFile, Qt::LeftButton);
    // 90x60 already fits within 200, so it keeps its size.
    EXPECT_EQ(grid()->ThumbnailPictureAtIndex(1)->Picture().size(), QSize(90, 60)) << "not enlarged";
    EXPECT_EQ(QImageReader(coverFile(second)).size(), QSize(90, 60));
    // The first book's cover file is unchanged, byte for byte.
    EXPECT_EQ(bytesOf(coverFile(first)), firstCover);
}

TEST_F(BookInfoEditor, ACoverCommandThatGetsNoPictureOrCannotSaveChangesNothing)
{
    const int book = addBookWith({"A", "", "", ""});
    window->LoadAllComicsToThumbView();
    select({0});
    // A file with a picture's extension but text inside.
    const QString notAPicture = home() + QStringLiteral("/notes.png");
    QFile text(notAPicture);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // A pipe would hold an open that waits until someone writes to it, and the window with it: a
    // writer here feeds it a picture, so that such an open shows as a cover made, not as a hang.
    QByteArray png;
    {
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(cover(7, {90, 60}).save(&buffer, "PNG"));
    }
    const QString pipe = home() + QStringLiteral("/cover.png");
    const PipeFeeder feeder(pipe, png);
    ASSERT_TRUE(feeder.made());
    const QString folder = home() + QStringLiteral("/folder.png");
    ASSERT_TRUE(QDir().mkdir(folder));
    // For "notes.png" this gives "\"notes.png\" cannot be used as a cover: ".
    const auto unusable = [](const char* name) {
        return QStringLiteral("\"%1\" cannot be used as a cover: ").arg(QLatin1String(name));
    };
    const QString noRegularFile = QStringLiteral("not a regular file");
    struct Case
    {
        const char* what;
        QString chosen;
        bool fullDisk;
        QString told;   // what the user is told before the reason; empty when nothing is told
        QString reason; // the reason, where it is known here
    };
    // A cancelled dialog and a missing file tell the user nothing. A file that exists but cannot
    // serve as a cover, or a cover that cannot be saved, shows one prompt.
    const Case cases[] = {
        {"dialog cancelled", {}, false, {}, {}},
        {"file gone", home() + QStringLiteral("/gone.png"), false, {}, {}},
        {"not a picture", notAPicture, false, unusable("notes.png"), {}},
        {"a pipe", pipe, false, unusable("cover.png"), noRegularFile},
        {"a folder", folder, false, unusable("folder.png"), noRegularFile},
        {"a device", QStringLiteral("/dev/null"), false, unusable("null"), noRegularFile},
        {"cover cannot be saved", pictureFile("new.png", {400, 300}), true,
         QStringLiteral("The cover from \"new.png\" could not be saved: "), qt_error_string(EFBIG)},
    };
    const QByteArray oldCover = bytesOf(coverFile(book));
    const QImage oldPicture = grid()->ThumbnailPictureAtIndex(0)->Picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromptGuard prompts;
        FileDialogsGuard dialogs;
        dialogs.file = c.chosen;
        QPointer<frmComicInfo> editor = openStarted();
        ASSERT_TRUE(editor);
        {
            // The size limit is in place only for the click in the full-disk case; the block ends
            // it before the checks.
            std::optional<FileSizeLimitGuard> limit;
            if (c.fullDisk)
                limit.emplace();
            QTest::mouseClick(editor->btnCoverFile, Qt::LeftButton);
        }
        EXPECT_EQ(dialogs.fileRequests.size(), 1);
        const std::string shown = prompts.shown.join(QLatin1Char('|')).toStdString();
        // Each case is judged in one of three ways: no prompt at all; exactly the message plus its
        // known reason; or the message followed by a reason from the picture reader, whose wording
        // is not fixed here.
        if (c.told.isEmpty()) {
            EXPECT_TRUE(prompts.shown.isEmpty()) << shown;
        } else if (!c.reason.isEmpty()) {
            EXPECT_EQ(prompts.shown, QStringList{c.told + c.reason}) << shown;
        } else {
            EXPECT_EQ(prompts.shown.size(), 1) << shown;
            EXPECT_TRUE(prompts.shown.value(0).startsWith(c.told)) << shown;
            EXPECT_GT(prompts.shown.value(0).size(), c.told.size()) << "the reader's reason follows";
        }
        EXPECT_EQ(bytesOf(coverFile(book)), oldCover);
        EXPECT_EQ(grid()->ThumbnailPictureAtIndex(0)->Picture(), oldPicture);
        // A null backdrop means the canvas took no new picture.
        EXPECT_TRUE(editor->canThumb->backdrop().isNull());
        // Only the book's own cover file remains, so a failed attempt leaves no temporary file.
        EXPECT_EQ(QDir(modDB::coversFolderPath()).entryList(QDir::Files), QStringList{QString::number(book)});
        editor->close();
    }
}

// A camera's photo read whole needs more memory than the picture reader allows; the cover is read
// at the size it takes.
TEST_F(BookInfoEditor, ACameraPhotoMakesACover)
{
    const int book = addBookWith({"A", "", "", ""});
    window->LoadAllComicsToThumbView();
    select({0});
    const QString photo = home() + QStringLiteral("/photo.jpg");
    {
        QImage picture(8000, 6000, QImage::Format_RGB888); // 48 megapixels, in colour
        picture.fill(QColor(200, 120, 40));
        ASSERT_TRUE(picture.save(photo, "JPEG"));
    }
    ASSERT_TRUE(QImageReader(photo).read().isNull()) << "read whole, the reader refuses it";
    PromptGuard prompts;
    FileDialogsGuard dialogs;
    dialogs.file = photo;
    QPointer<frmComicInfo> editor = openStarted();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->btnCoverFile, Qt::LeftButton);

    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(QLatin1Char('|')).toStdString();
    // 8000x6000 scaled to fit 200 becomes 200x150.
    EXPECT_EQ(grid()->ThumbnailPictureAtIndex(0)->Picture().size(), QSize(200, 150));
    const QImage stored = QImageReader(coverFile(book)).read();
    ASSERT_EQ(stored.size(), QSize(200, 150));
    // The middle of the 200x150 cover; the tolerance of 8 allows for JPEG's loss.
    const QColor middle = stored.pixelColor(100, 75);
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 120, 8);
    EXPECT_NEAR(middle.blue(), 40, 8);
}

TEST_F(BookInfoEditor, TheCoverSearchWindowHasItsControlsAndNothingBehindThem)
{
    addBookWith({"A", "", "", ""});
    window->LoadAllComicsToThumbView();
    select({0});
    QPointer<frmComicInfo> editor = openStarted();
    ASSERT_TRUE(editor);
    editor->btnCoverAmazon_Action(); // the button itself is disabled and out of sight
    QPointer<frmAmazonCover> search = frmAmazonCover::instance();
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->windowModality(), Qt::ApplicationModal);
    // The search window's title is empty.
    EXPECT_EQ(search->windowTitle(), "");
    EXPECT_EQ(search->size(), QSize(265, 348));
    EXPECT_EQ(search->minimumSize(), search->maximumSize());
    struct Case
    {
        QWidget* control;
        QRect place;
        QString text;
    };
    const Case cases[] = {
        {search->listCovers, {20, 49, 225, 239}, {}},     {search->txtSearch, {20, 14, 133, 22}, ""},
        {search->btnSearch, {165, 12, 80, 28}, "Search"}, {search->btnCancel, {20, 300, 80, 28}, "Cancel"},
        {search->btnApply, {165, 300, 80, 28}, "Apply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->geometry(), c.place);
        EXPECT_TRUE(c.control->isEnabled());
        if (auto* button = qobject_cast<QPushButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text);
        }
    }
    EXPECT_EQ(search->listCovers->count(), 0);

    // No key and no button closes the window, and a search finds nothing, so the list stays empty.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return})
        QTest::keyClick(search->txtSearch, key);
    for (QPushButton* button : {search->btnSearch, search->btnApply, search->btnCancel})
        QTest::mouseClick(button, Qt::LeftButton);
    search->DoSearch();
    EXPECT_TRUE(search->isVisible()) << "only the close box closes it";
    EXPECT_EQ(search->listCovers->count(), 0);
    search->close();
    // The deferred delete after close() destroys the window, so the QPointer must read null while
    // the editor stays open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(search);
    EXPECT_TRUE(editor->isVisible());
}

// The grid shows a cover's see-through parts on white, and the cover file, which keeps no
// transparency, must show them so too, or the next fill turns them black.
TEST_F(BookInfoEditor, ACoverFromAnyPictureKindShowsTheSameFromItsFile)
{
    const int book = addBookWith({"A", "", "", ""});
    // The left half is transparent and the right half is red.
    QImage halfClear(100, 100, QImage::Format_ARGB32);
    halfClear.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x)
            halfClear.setPixel(x, y, qRgb(255, 0, 0));
    // 16 bits per channel, and wider than it is tall.
    QImage deep(300, 100, QImage::Format_RGBA64);
    deep.fill(QColor(0, 0, 255));
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::green);
    QImage grey(50, 50, QImage::Format_Grayscale16);
    grey.fill(QColor(128, 128, 128));
    struct Case
    {
        const char* file;
        QImage picture;
        QPoint probe;
        QColor expected;
    };
    // At (10,10) the transparent half must be white, both on the grid and in the stored file; at
    // (90,10) the pixel is red.
    const Case cases[] = {
        {"clear.png", halfClear, {10, 10}, Qt::white},
        {"clear2.png", halfClear, {90, 10}, Qt::red},
        {"deep.png", deep, {10, 10}, Qt::blue},
        {"dot.png", dot, {0, 0}, Qt::green},
        {"grey.png", grey, {10, 10}, QColor(128, 128, 128)},
    };
    // Channels may differ by less than 8, allowing for JPEG's loss.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
               std::abs(a.blue() - b.blue()) < 8;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        window->LoadAllComicsToThumbView();
        select({0});
        const QString file = home() + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(c.picture.save(file, "PNG"));
        FileDialogsGuard dialogs;
        dialogs.file = file;
        QPointer<frmComicInfo> editor = openStarted();
        ASSERT_TRUE(editor);
        QTest::mouseClick(editor->btnCoverFile, Qt::LeftButton);
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(closed(editor));
        const QImage stored = QImageReader(coverFile(book)).read();
        const QImage item = grid()->ThumbnailPictureAtIndex(0)->Picture();
        ASSERT_EQ(stored.size(), item.size());
        // The grid item is drawn on white, as the grid shows it, before it is probed.
        QImage onWhite(item.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter(&onWhite).drawImage(0, 0, item);
        EXPECT_TRUE(near(onWhite.pixelColor(c.probe), c.expected)) << "as the grid shows it";
        EXPECT_TRUE(near(stored.pixelColor(c.probe), c.expected))
            << "as the file keeps it: " << stored.pixelColor(c.probe).name().toStdString();
    }
}

// A picture with a colour table read at the cover's size by its reader, or scaled in its own
// format, comes back dithered or quantised to a table, a two-colour one in black and white. Its
// cover is the one the same picture in RGB gives.
TEST_F(BookInfoEditor, ACoverFromAPalettePictureKeepsItsColours)
{
    const int book = addBookWith({"A", "", "", ""});
    window->LoadAllComicsToThumbView();
    select({0});
    for (const PalettePictures::Case& c : PalettePictures::cases()) {
        QList<QImage> covers;
        // Each palette picture and its RGB32 copy take the same path: covers[0] comes from the
        // palette picture and covers[1] from the RGB copy.
        for (const QImage& picture : {c.picture, c.picture.convertToFormat(QImage::Format_RGB32)}) {
            const QString file = home() + QStringLiteral("/cover%1.png").arg(covers.size());
            ASSERT_TRUE(picture.save(file, "PNG")) << c.label;
            // The saved PNG must read back in the picture's own format, so the palette case really
            // starts from a colour table.
            ASSERT_EQ(QImageReader(file).imageFormat(), picture.format()) << c.label;
            FileDialogsGuard dialogs;
            dialogs.file = file;
            QPointer<frmComicInfo> editor = openStarted();
            ASSERT_TRUE(editor) << c.label;
            QTest::mouseClick(editor->btnCoverFile, Qt::LeftButton);
            editor->close();
            // The cover is read once the editor has closed, as the JPEG it is stored as.
            covers << QImage(coverFile(book), "JPEG");
        }
        ASSERT_EQ(covers[0].size(), covers[1].size()) << c.label;
        // The largest difference may be 24 and the mean 2.0, which leaves room for JPEG noise
        // between the two covers.
        const auto [largest, mean] = difference(covers[0], covers[1]);
        EXPECT_LE(largest, 24) << c.label;
        EXPECT_LE(mean, 2.0) << c.label;
    }
}
