/*
 * Tests the main library window through its shared accessor: its layout at the smallest and a
 * larger size, tab order, toolbar, timers and menu binding, and then its collection, bookmark,
 * device and import behaviour against a database. Every test reaches the same window through
 * frmMain::instance(), so whatever one test leaves behind (a collection, a running timer, a shown
 * dialog) is still there for the next. For that reason the tests stop or restart timers, refill
 * lists and flush deferred deletes before they end. The database tests use the frmMainLists
 * fixture. Its guards stand in for the home folder, prompts, file dialogs and popup menus.
 */
#include "library/frmMain.h"

#include "FileDialogsGuard.h"
#include "HomeGuard.h"
#include "MenuPopperGuard.h"
#include "PromptGuard.h"
#include "WelcomeBookGuard.h"
#include "catalogue/modDB.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailPicture.h"
#include "controls/TolThumbnailView.h"
#include "library/DeviceBox.h"
#include "library/frmRenameCategory.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// Each row becomes "text=UserRole data". A row with no data, like "All Books", ends in a bare '=',
// while a collection row ends in its rowid.
QStringList rowsOf(QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text() + QLatin1Char('=') + list->item(i)->data(Qt::UserRole).toString();
    return rows;
}

// Returns a null QRect when no child has that object name, so a missing control fails the
// comparison instead of crashing.
QRect placeOf(frmMain* window, const char* name)
{
    auto* control = window->findChild<QWidget*>(QLatin1String(name));
    return control ? control->geometry() : QRect();
}

// Shows the window with its content area at the size (or as close as the window allows).
QSize showWithContent(frmMain* window, QSize content)
{
    window->show();
    // Grows the window by the gap between the wanted and the current content size. The window's
    // minimum can refuse this, which is why the real content size is returned: asking for 100 x 80
    // gives back 740 x 400.
    window->resize(window->size() + content - window->centralWidget()->size());
    // Lets the resize and layout events run before any geometry is read.
    QApplication::processEvents();
    return window->centralWidget()->size();
}

// A library of the test's own in a fresh data folder.
class frmMainLists : public ::testing::Test
{
protected:
    // Each test opens the database anew, and the assertion ends the test early if no connection
    // could be made.
    void SetUp() override
    {
        modDB::InitDB();
        ASSERT_TRUE(modDB::isConnected());
    }
    void TearDown() override { modDB::TheDB().close(); }

    // Values bind in order to the statement's '?' placeholders. A failed ASSERT here returns only
    // from this helper, but it still marks the test as failed and prints the statement.
    static void exec(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery q(modDB::TheDB());
        q.prepare(statement);
        for (const QVariant& value : values)
            q.addBindValue(value);
        ASSERT_TRUE(q.exec()) << statement.toStdString();
    }

    // A menu bar with every item the window binds, installed in it.
    static QMenuBar* installCommandBar(frmMain* window)
    {
        auto* bar = new QMenuBar;
        QMenu* file = bar->addMenu(QStringLiteral("File"));
        for (const char* name :
             {"FileAddComic", "FileAddFolderofBooks", "FileRemoveComic", "FileAddCollection",
              "FileRemoveCollection", "FileReadComic", "FileComicInfo", "HelpAbout"})
            file->addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
        window->installMenuBar(bar);
        return bar;
    }

    HomeGuard m_home;
    PromptGuard m_prompt;
    // Declared after m_home because its path is built from m_home.path(), and members are
    // initialised in declaration order.
    WelcomeBookGuard m_welcome{m_home.path() + QStringLiteral("/no-welcome.cbz")};
};
} // namespace

TEST(frmMain, ControlsKeepTheirEdgesAndTheWindowItsSmallestSize)
{
    frmMain* window = frmMain::instance();
    EXPECT_EQ(window->windowTitle(), "Quarvel");
    struct Case
    {
        const char* name;
        QRect smallest; // at the smallest content size, 740 x 400
        QRect larger;   // 100 wider and 50 higher
    };
    // The larger size is 840 x 450. Controls anchored on the right move 100 across (canThumb x 800
    // to 900), txtComicNotes grows 50 in height (87 to 137), and the lists below the collections
    // move 50 down (listBookmarks y 166 to 216).
    const Case cases[] = {
        {"theThumbnailView", {128, 0, 612, 380}, {128, 0, 712, 430}},
        {"listCollections", {0, 0, 123, 160}, {0, 0, 123, 210}},
        {"listBookmarks", {0, 166, 123, 214}, {0, 216, 123, 214}},
        {"canThumb", {800, 2, 115, 114}, {900, 2, 115, 114}},
        {"txtComicName", {800, 128, 115, 22}, {900, 128, 115, 22}},
        {"txtComicIssue", {800, 162, 115, 22}, {900, 162, 115, 22}},
        {"txtComicPublisher", {800, 196, 115, 22}, {900, 196, 115, 22}},
        {"txtComicPublishDate", {800, 230, 115, 22}, {900, 230, 115, 22}},
        {"txtComicNotes", {800, 264, 115, 87}, {900, 264, 115, 137}},
        {"txtSearch", {135, -126, 156, 22}, {135, -126, 156, 22}},
        {"lblResults", {303, -124, 165, 20}, {303, -124, 165, 20}},
        {"listDevices", {-166, 462, 123, 28}, {-166, 512, 123, 28}},
        {"grpDevice", {-144, 345, 123, 41}, {-144, 395, 123, 41}},
        {"lblDevice", {6, 17, 82, 20}, {6, 17, 82, 20}}, // in the box
        {"progSync", {100, 19, 16, 16}, {100, 19, 16, 16}},
    };
    // The 100 x 80 request is below the window's minimum, so the content comes out at 740 x 400.
    EXPECT_EQ(showWithContent(window, {100, 80}), QSize(740, 400)) << "no smaller than 740 x 400";
    for (const Case& c : cases)
        EXPECT_EQ(placeOf(window, c.name), c.smallest) << c.name;
    ASSERT_EQ(showWithContent(window, {840, 450}), QSize(840, 450));
    for (const Case& c : cases)
        EXPECT_EQ(placeOf(window, c.name), c.larger) << c.name << " after growing";
    // Shrinking back must restore every place exactly, so no control may keep a size it gained
    // while the window was larger.
    ASSERT_EQ(showWithContent(window, {740, 400}), QSize(740, 400));
    for (const Case& c : cases)
        EXPECT_EQ(placeOf(window, c.name), c.smallest) << c.name << " after shrinking back";

    // At start the search field, its result label and the sync progress are hidden, while the
    // device box is shown.
    EXPECT_FALSE(window->txtSearch->isVisible());
    EXPECT_FALSE(window->lblResults->isVisible());
    EXPECT_FALSE(window->grpDevice->progSync->isVisible());
    EXPECT_TRUE(window->grpDevice->isVisible());
    EXPECT_EQ(window->grpDevice->title(), "eBook Device");
}

TEST(frmMain, TabWalksTheListsTheDetailFieldsTheSearchFieldAndTheDeviceList)
{
    frmMain* window = frmMain::instance();
    EXPECT_EQ(window->theThumbnailView->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window->canThumb->focusPolicy(), Qt::NoFocus);
    const QStringList expected = {"listCollections", "listBookmarks",     "txtComicName",
                                  "txtComicIssue",   "txtComicPublisher", "txtComicPublishDate",
                                  "txtComicNotes",   "txtSearch",         "listDevices"};
    QStringList walked;
    QWidget* w = window->listCollections;
    // Follows nextInFocusChain until it comes back to the first list. It keeps only the
    // tab-focusable widgets named in the expected list, so any other widgets in the chain do not
    // disturb the order being checked.
    do {
        if (w->focusPolicy() & Qt::TabFocus && expected.contains(w->objectName()))
            walked << w->objectName();
        w = w->nextInFocusChain();
    } while (w != window->listCollections);
    EXPECT_EQ(walked, expected);
    // Tab in the notes field moves focus on rather than typing a tab character.
    EXPECT_TRUE(window->txtComicNotes->tabChangesFocus());
}

TEST(frmMain, TheToolbarHoldsTheLibraryCommandsInOrder)
{
    QStringList items;
    // Checkable items get a trailing '*'. In the expected list only toolSearch is checkable.
    for (QAction* item : frmMain::instance()->findChild<QToolBar*>(QStringLiteral("toolMain1"))->actions())
        items << item->objectName() + QLatin1Char('=') + item->text() + (item->isCheckable() ? "*" : "");
    EXPECT_EQ(items,
              QStringList({"toolAddComic=Add Book", "toolRemoveComic=Remove Book", "ToolItem7=Untitled",
                           "toolNewCollection=Add Collection", "toolRemoveCollection=Remove Collection",
                           "ToolItem8=Untitled", "toolViewComic=Read Book", "ToolItem6=Untitled",
                           "toolSearch=Search*", "toolInfo=Info"}));
}

TEST(frmMain, TimersRunFromTheStartButTheSearchDelayWaitsForTyping)
{
    frmMain* window = frmMain::instance();
    struct Case
    {
        QTimer* timer;
        int period;
        bool active;
        bool repeating;
    };
    // The device poll repeats every 1000 ms and the bookmark refresh every 2000 ms. The search
    // delay is a single 500 ms shot that stays idle until text changes.
    const Case cases[] = {{window->timeKindle, 1000, true, true},
                          {window->timerBookmarks, 2000, true, true},
                          {window->timeSearch, 500, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.timer->interval(), c.period) << c.timer->objectName().toStdString();
        EXPECT_EQ(c.timer->isActive(), c.active) << c.timer->objectName().toStdString();
        EXPECT_EQ(!c.timer->isSingleShot(), c.repeating) << c.timer->objectName().toStdString();
    }
    window->txtSearch->setText(QStringLiteral("x"));
    EXPECT_TRUE(window->timeSearch->isActive());
    // Stopped after each text change, clearing included, so no delayed search fires later on the
    // shared window.
    window->timeSearch->stop();
    window->txtSearch->clear();
    window->timeSearch->stop();
}

TEST(frmMain, TheAccessorCreatesTheWindowWithoutShowingIt)
{
    // Deleting the instance resets the accessor. The next call builds a new, hidden window with
    // the starting values checked below, and later tests use that window.
    delete frmMain::instance();
    ASSERT_FALSE(frmMain::exists());
    frmMain* window = frmMain::instance();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(frmMain::exists());
    EXPECT_EQ(window->DisplayedThumbID, -1);
    EXPECT_EQ(window->CurrentCategoryListIndex, -1);
    EXPECT_EQ(window->DisplayedRowID, 0);
    EXPECT_EQ(window->lblResults->text().toStdString(), "Results");
}

TEST(frmMain, AMenuBarWithoutAnItemItBindsIsReported)
{
    auto* bar = new QMenuBar;
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    for (const char* name : {"FileAddComic", "FileAddFolderofBooks", "FileRemoveComic", "FileAddCollection",
                             "FileRemoveCollection", "FileReadComic", "HelpAbout"})
        file->addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    // The menu lacks FileComicInfo, so installMenuBar returns that one name as the item it could
    // not bind.
    EXPECT_EQ(frmMain::instance()->installMenuBar(bar), QStringList{QStringLiteral("FileComicInfo")});
}

TEST_F(frmMainLists, RefillsKeepTheSelectedRowAndSkipMissingBooks)
{
    exec(QStringLiteral("Insert into Collections (Name) Values ('One')"));
    exec(QStringLiteral("Insert into Collections (Name) Values ('Two')"));
    frmMain* window = frmMain::instance();
    QListWidget* collections = window->listCollections;
    collections->clear();
    window->RefreshCategoryListFromDB();
    // "One" and "Two" get rowids 1 and 2, and the first refill selects "All Books" at row 0.
    EXPECT_EQ(rowsOf(collections), QStringList({"All Books=", "One=1", "Two=2"}));
    EXPECT_EQ(collections->currentRow(), 0);
    collections->setCurrentRow(2);
    window->RefreshCategoryListFromDB();
    EXPECT_EQ(collections->currentRow(), 2);
    // Row 2 belonged to rowid 2. Once that collection is gone, the refill falls back to row 0.
    exec(QStringLiteral("DELETE FROM Collections WHERE rowid=2"));
    window->RefreshCategoryListFromDB();
    EXPECT_EQ(collections->currentRow(), 0) << "the noted row is gone";

    const QString present = m_home.path() + QStringLiteral("/here.cbz");
    // Opening for writing creates the empty file, which is enough for the book to count as
    // present.
    QFile(present).open(QIODevice::WriteOnly);
    const QString insert = QStringLiteral("Insert into Comics (Name,FullPath,BookMark) Values (?,?,?)");
    exec(insert, {QStringLiteral("Here"), present, 4});
    exec(insert, {QStringLiteral("Gone"), m_home.path() + QStringLiteral("/gone.cbz"), 2});
    exec(insert, {QStringLiteral("Unmarked"), present, 0});
    window->RefreshBookmarkListFromDB();
    // "Gone" is left out because its file does not exist, and "Unmarked" because its bookmark is
    // 0. "Here" is listed with its rowid, 1.
    EXPECT_EQ(rowsOf(window->listBookmarks), QStringList{QStringLiteral("Here=1")});
}

TEST_F(frmMainLists, WithoutAConnectionOnlyAllBooksIsListed)
{
    modDB::TheDB().close();
    frmMain* window = frmMain::instance();
    window->RefreshCategoryListFromDB();
    window->RefreshBookmarkListFromDB();
    // With the database closed, the refills still add the fixed "All Books" row and select it, but
    // no bookmarks.
    EXPECT_EQ(rowsOf(window->listCollections), QStringList{QStringLiteral("All Books=")});
    EXPECT_EQ(window->listBookmarks->count(), 0);
    EXPECT_EQ(window->listCollections->currentRow(), 0);
}

TEST_F(frmMainLists, AChosenCollectionRowStaysSelected)
{
    exec(QStringLiteral("Insert into Collections (Name) Values ('One')"));
    frmMain* window = frmMain::instance();
    showWithContent(window, {740, 400});
    QListWidget* list = window->listCollections;
    window->RefreshCategoryListFromDB();
    list->setCurrentRow(1);
    const QPoint onRow = list->visualItemRect(list->item(1)).center();
    // The guard takes the menu popped by the Control-click, so the click returns and the selection
    // can be checked.
    MenuPopperGuard menus; // a Control-click is contextual: it pops the row's menu
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, onRow);
    EXPECT_EQ(list->currentRow(), 1) << "a modified click on the row";
    EXPECT_TRUE(list->item(1)->isSelected());
    // Clicks 5 pixels above the bottom of the viewport, below the only two rows, and row 1 must
    // stay selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(10, list->viewport()->height() - 5));
    EXPECT_TRUE(list->item(1)->isSelected()) << "a click below the last row";
}

TEST_F(frmMainLists, TheDeviceBoxExportsTheGridsSelectionAndThePollRunsEverySecond)
{
    frmMain* window = frmMain::instance();
    EXPECT_EQ(window->timeKindle->interval(), 1000);
    EXPECT_TRUE(window->timeKindle->isActive());
    EXPECT_EQ(window->grpDevice->lblDevice->text(), QStringLiteral("Not Connected"));
    EXPECT_TRUE(window->grpDevice->progSync->isHidden());
    // Stopped so the poll does not replace the device state mounted by hand below.
    window->timeKindle->stop(); // the test's own Kindle is not at the Kindle's path

    QTemporaryDir kindle;
    ASSERT_TRUE(QDir(kindle.path()).mkdir(QStringLiteral("documents")));
    // Mounts the temporary folder as the device. Its documents folder is where exported books
    // land.
    window->grpDevice->KindleMounted(true, kindle.path());
    const QString insert = QStringLiteral("Insert into Comics (Name,FullPath) Values (?,?)");
    TolThumbnailView* grid = window->theThumbnailView;
    grid->RemoveAllThumbs();
    for (const QString name : {"a.txt", "b.txt", "c.txt"}) {
        QFile book(m_home.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(book.open(QIODevice::WriteOnly));
        book.write("text");
        exec(insert, {name, book.fileName()});
        // The ids PictureCount() + 1 run 1, 2 and 3, matching the rowids the three inserts get in
        // the fresh database.
        grid->AddNewPictureWithDBInfo(QImage(8, 8, QImage::Format_RGB32), name, grid->PictureCount() + 1);
    }
    // Selects a.txt and c.txt, so the drop below should export just those two and skip b.txt.
    grid->Selected(0, true);
    grid->Selected(2, true);

    QMimeData dragged;
    dragged.setText(QStringLiteral("1"));
    // A drag-enter is sent before the drop, and the drop carries the text "1" as its payload.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->grpDevice, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->grpDevice, &drop);
    // Runs any work the drop queued before the device folder is listed.
    QApplication::processEvents();

    EXPECT_EQ(QDir(kindle.path() + QStringLiteral("/documents")).entryList(QDir::Files, QDir::Name),
              QStringList({"a.txt", "c.txt"}));
    // Unmounts, restarts the poll stopped above and flushes deferred deletes, so the shared window
    // is left as the next test expects.
    window->grpDevice->KindleMounted(false, kindle.path());
    window->timeKindle->start();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(frmMainLists, AddBookAndAddFolderOfBooksAskThenImportIntoTheGrid)
{
    const QString folder = m_home.path() + QStringLiteral("/books");
    QDir().mkpath(folder);
    QImage page(30, 40, QImage::Format_RGB32);
    page.fill(Qt::darkRed);
    ASSERT_TRUE(page.save(folder + QStringLiteral("/01.png")));
    for (const char* book : {"/a.cbz", "/b.cbz"})
        ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {"-qj", folder + QLatin1String(book),
                                                            folder + QStringLiteral("/01.png")}),
                  0);
    frmMain* window = frmMain::instance();
    QMenuBar* bar = installCommandBar(window);
    // The grid shows all books of the library, none yet: an earlier test may have left a collection.
    window->LoadAllComicsToThumbView();
    const auto trigger = [bar](const char* item) {
        bar->findChild<QAction*>(QLatin1String(item))->trigger();
    };
    const auto books = [] {
        QSqlQuery q(modDB::TheDB());
        q.exec(QStringLiteral("select Name from Comics ORDER BY rowid"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    };

    FileDialogsGuard dialogs;
    // No answer is set yet, so the folder dialog counts as cancelled. Only its request, recorded
    // as title|message|button, is checked.
    trigger("FileAddFolderofBooks"); // cancelled
    EXPECT_EQ(
        dialogs.folderRequests,
        QStringList{QStringLiteral("Select a folder|Choose the folder that contains books or comics you "
                                   "would like to add to Quarvel.|Select")});
    EXPECT_TRUE(books().isEmpty());

    // Setting the guard's file answers the next open-file dialog with a.cbz. The book is named
    // after the file's base name.
    dialogs.file = folder + QStringLiteral("/a.cbz");
    trigger("FileAddComic");
    EXPECT_EQ(books(), QStringList{QStringLiteral("a")});

    dialogs.folder = folder;
    trigger("FileAddFolderofBooks");
    // The folder holds a.cbz and b.cbz, but only b is imported, because a is already in the
    // library.
    EXPECT_EQ(books(), QStringList({"a", "b"})) << "a.cbz is there already";
    ASSERT_EQ(window->theThumbnailView->PictureCount(), 2);
    EXPECT_EQ(window->theThumbnailView->ThumbnailPictureAtIndex(1)->Name, QStringLiteral("b"));
}

TEST_F(frmMainLists, CollectionsAreAddedSelectedAndRemovedThroughTheList)
{
    frmMain* window = frmMain::instance();
    QMenuBar* bar = installCommandBar(window);
    const auto trigger = [bar](const char* item) {
        bar->findChild<QAction*>(QLatin1String(item))->trigger();
    };
    QListWidget* collections = window->listCollections;
    window->RefreshCategoryListFromDB();

    // Nothing is removed while "All Books" is selected.
    trigger("FileRemoveCollection"); // "All Books" stays
    trigger("FileAddCollection");
    trigger("FileAddCollection");
    trigger("FileAddCollection");
    // Each added collection is named "Untitled" and selected, so the third one ends at row 3 and
    // is offered for renaming.
    EXPECT_EQ(rowsOf(collections), QStringList({"All Books=", "Untitled=1", "Untitled=2", "Untitled=3"}));
    EXPECT_EQ(collections->currentRow(), 3);
    frmRenameCategory* rename = frmRenameCategory::instance();
    EXPECT_TRUE(rename->isVisible()) << "offered for renaming";
    rename->close();

    collections->setCurrentRow(2);
    trigger("FileRemoveCollection");
    EXPECT_EQ(rowsOf(collections), QStringList({"All Books=", "Untitled=1", "Untitled=3"}));
    // Removing row 2 (rowid 2) selects what is now at row 2, which is "Untitled=3".
    EXPECT_EQ(collections->currentRow(), 2) << "the row now at the removed one's place";
    trigger("FileRemoveCollection");
    // That row was the last one, so after it is removed the selection falls back to row 0 rather
    // than to row 1.
    EXPECT_EQ(collections->currentRow(), 0) << "the last row went";

    // The trigger makes every insert into Collections abort, so AddNewCollection meets a database
    // error.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Collections BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END"));
    collections->setCurrentRow(1);
    window->AddNewCollection();
    // The error is shown once through the prompt, and the message carries the trigger's "refused"
    // text.
    ASSERT_EQ(m_prompt.shown.size(), 1);
    EXPECT_TRUE(m_prompt.shown.first().contains(QStringLiteral("refused")));
    EXPECT_EQ(collections->currentRow(), 1) << "no existing collection is taken for the new one";
    EXPECT_EQ(rowsOf(collections), QStringList({"All Books=", "Untitled=1"}));
    // Flushes deferred deletes so that a rename dialog scheduled for deletion no longer counts as
    // a child of the window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->findChild<frmRenameCategory*>()) << "nor offered for renaming";
}
