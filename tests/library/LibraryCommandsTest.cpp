#include "FileBytes.h"
#include "LibraryTestSupport.h"
#include "catalogue/DataFolder.h"
#include "catalogue/frmImport.h"

#include "FileDialogsGuard.h"
#include "UrlOpenerGuard.h"
#include "catalogue/theComic.h"
#include "controls/GhostField.h"
#include "controls/MenuTable.h"
#include "controls/TolDBCanvas.h"
#include "library/frmComicInfo.h"
#include "library/toolMain.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <map>

// The library window at its smallest size over a library of three books, the first a real comic,
// and one collection holding the first two. Readers, the About window, file dialogs and the file
// manager are recorded instead of shown.
class LibraryCommands : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        frmMain::setReaderWindows({[this](std::shared_ptr<theComic>) { ++readers; },
                                   [this](std::shared_ptr<theComic>) { ++readers; }});
        frmMain::setAboutWindow([this] { ++abouts; });
        window->show();
        window->resize(window->size() + QSize(740, 400) - window->centralWidget()->size());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        frmMain::setReaderWindows({});
        frmMain::setAboutWindow({});
        // The next test starts from a new window, its search row hidden where it was made.
        delete window;
        LibraryTest::TearDown();
    }

    // Whether the grid comes to show just these books, as the search timer's refill leaves it. Only
    // a hang reaches the bound.
    bool comesToShow(const QStringList& books) const
    {
        return QTest::qWaitFor([&] { return shown() == books; }, 60000);
    }

    // A fresh library: books "One" (a comic that opens), "Two" and "Three", and the collection
    // "Shelf" holding One and Two; the collections list on the row given.
    void makeLibrary(int collectionsRow = 0)
    {
        QSqlQuery q(modDB::TheDB());
        for (const char* table : {"Comics", "Collections", "ComicsInCollection"})
            EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        books = {addBook(QStringLiteral("One")), addBook(QStringLiteral("Two")),
                 addBook(QStringLiteral("Three"))};
        QFile::remove(bookFile(books[0]));
        EXPECT_TRUE(QFile::copy(fixture(QStringLiteral("deflated.cbz")), bookFile(books[0])));
        shelf = addCollection({books[0], books[1]});
        window->RefreshCategoryListFromDB();
        window->listCollections->setCurrentRow(collectionsRow);
    }

    // A folder of new books "<name> 0", "<name> 1"... imported through the import window.
    void importBooks(const QString& name, int count)
    {
        const QString folder = home() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i)
            QFile::copy(fixture(QStringLiteral("chapters.cbz")),
                        folder + QStringLiteral("/%1 %2.cbz").arg(name).arg(i));
        frmImport::importItems({folder}, Platform::Linux);
    }

    // A plain click on the thumbnail, which selects it and makes it the displayed one. QTest stamps
    // its clicks half a second apart, and the grid times clicks by their stamps: no two clicks in
    // these tests make a double-click.
    void clickThumb(int index)
    {
        TolThumbnailView* grid = window->theThumbnailView;
        QTest::mouseClick(grid->canvas(), Qt::LeftButton, Qt::NoModifier,
                          grid->thumbPos(index) + QPoint(40, 40));
        ASSERT_EQ(window->DisplayedThumbID, index);
        ASSERT_TRUE(grid->Selected(index));
    }

    void clickTool(QAction* item)
    {
        QTest::mouseClick(window->toolMain1->widgetForAction(item), Qt::LeftButton);
    }

    // Runs a File or Help handler as its menu item does; answers whether it took the command.
    bool menuCommand(const QString& item)
    {
        const std::map<QString, bool (frmMain::*)()> handlers = {
            {"FileAddComic", &frmMain::_FileAddComic_Action},
            {"FileAddFolderofBooks", &frmMain::_FileAddFolderofBooks_Action},
            {"FileRemoveComic", &frmMain::_FileRemoveComic_Action},
            {"FileAddCollection", &frmMain::_FileAddCollection_Action},
            {"FileRemoveCollection", &frmMain::_FileRemoveCollection_Action},
            {"FileReadComic", &frmMain::_FileReadComic_Action},
            {"FileComicInfo", &frmMain::_FileComicInfo_Action},
            {"HelpAbout", &frmMain::_HelpAbout_Action},
        };
        return (window->*handlers.at(item))();
    }

    // Counts of everything a command may change.
    std::map<QString, int> world() const
    {
        const auto count = [](const char* table) {
            QSqlQuery q(modDB::TheDB());
            q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
            return q.next() ? q.value(0).toInt() : -1;
        };
        return {{"books", count("Comics")},
                {"collections", count("Collections")},
                {"members", count("ComicsInCollection")},
                {"shown", window->theThumbnailView->PictureCount()},
                {"readers", readers},
                {"about", abouts},
                {"file dialog", int(dialogs.fileRequests.size())},
                {"folder dialog", int(dialogs.folderRequests.size())},
                {"file manager", int(fileManager.opened.size())},
                {"search row", window->txtSearch->isHidden() ? 0 : 1}};
    }

    // What changed between two counts, as "name+n" or "name-n".
    static QStringList changes(const std::map<QString, int>& before, const std::map<QString, int>& after)
    {
        QStringList changed;
        for (const auto& [name, value] : after) {
            const int delta = value - before.at(name);
            if (delta != 0)
                changed << name + (delta > 0 ? QStringLiteral("+") : QStringLiteral("")) +
                               QString::number(delta);
        }
        return changed;
    }

    static QString column(int rowId, const char* name)
    {
        QSqlQuery q(modDB::TheDB());
        q.prepare(QStringLiteral("select %1 from Comics where rowid=?").arg(QLatin1String(name)));
        q.addBindValue(rowId);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    }

    QList<int> books;
    int shelf = 0;
    int readers = 0;
    int abouts = 0;
    FileDialogsGuard dialogs;
    UrlOpenerGuard fileManager;
};

namespace {
// How a test makes a book the displayed one: not at all, by clicking it, or by an index left over
// with nothing selected.
enum class Displayed
{
    None,
    Clicked,
    IndexOnly
};
} // namespace

TEST_F(LibraryCommands, EveryCommandFromTheMenuTheToolbarAndTheGridMenu)
{
    enum Source
    {
        Menu,
        Tool,
        ToolByName,
        GridMenu
    };
    struct Case
    {
        Source source;
        const char* command; // menu item name, toolbar item name or grid menu row text
        int collectionsRow;
        Displayed displayed;
        QStringList changed;
    };
    using D = Displayed;
    const QStringList none;
    const Case cases[] = {
        {Menu, "FileAddComic", 0, D::None, {"file dialog+1"}},
        {Menu, "FileAddFolderofBooks", 0, D::None, {"folder dialog+1"}},
        {Menu, "FileRemoveComic", 0, D::Clicked, {"books-1", "shown-1"}},
        {Menu, "FileRemoveComic", 1, D::Clicked, {"members-1", "shown-1"}},
        {Menu, "FileRemoveComic", 0, D::None, none},
        {Menu, "FileRemoveComic", 0, D::IndexOnly, none},                         // nothing selected
        {Menu, "FileAddCollection", 0, D::None, {"collections+1", "shown-3"}},    // the new one shown
        {Menu, "FileRemoveCollection", 1, D::None, {"collections-1", "shown+1"}}, // back on All Books
        {Menu, "FileRemoveCollection", 0, D::None, none},
        {Menu, "FileReadComic", 0, D::Clicked, {"readers+1"}},
        {Menu, "FileReadComic", 0, D::None, none},
        {Menu, "FileComicInfo", 0, D::None, none},
        {Menu, "HelpAbout", 0, D::None, {"about+1"}},

        {Tool, "toolAddComic", 0, D::None, {"file dialog+1"}},
        {Tool, "toolRemoveComic", 0, D::Clicked, {"books-1", "shown-1"}},
        {Tool, "toolRemoveComic", 1, D::Clicked, {"members-1", "shown-1"}},
        {Tool, "toolRemoveComic", 0, D::None, none},
        {Tool, "toolNewCollection", 0, D::None, {"collections+1", "shown-3"}},
        {Tool, "toolRemoveCollection", 1, D::None, {"collections-1", "shown+1"}},
        {Tool, "toolViewComic", 0, D::Clicked, {"readers+1"}},
        {Tool, "toolViewComic", 0, D::None, none},
        {Tool, "toolSearch", 0, D::None, {"search row+1"}},
        {Tool, "toolInfo", 0, D::None, none},
        {ToolByName, "TOOLREMOVECOMIC", 0, D::Clicked, {"books-1", "shown-1"}},
        {ToolByName, "ToolSearch", 0, D::None, {"search row+1"}},
        {ToolByName, "ToolItem7", 0, D::Clicked, none}, // a separator

        {GridMenu, "Edit Book Info", 0, D::None, none},
        {GridMenu, "Read Book", 0, D::Clicked, {"readers+1"}},
        {GridMenu, "Read Book", 0, D::None, none},
        {GridMenu, "Add Book", 0, D::None, {"file dialog+1"}},
        {GridMenu, "Add Folder of Books", 0, D::None, {"folder dialog+1"}},
        {GridMenu, "Show Parent Directory", 0, D::Clicked, {"file manager+1"}},
        {GridMenu, "Show Parent Directory", 0, D::None, none},
        {GridMenu, "Remove Book", 0, D::Clicked, {"books-1", "shown-1"}},
        {GridMenu, "Remove Book", 1, D::Clicked, {"members-1", "shown-1"}},
        {GridMenu, "Remove Book", 0, D::None, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " on row " + std::to_string(c.collectionsRow) +
                     (c.displayed == D::None ? ", nothing displayed" : ""));
        if (!window->txtSearch->isHidden())
            window->toolMain1_Action(window->toolMain1->toolSearch);
        makeLibrary(c.collectionsRow);
        if (c.displayed == D::Clicked)
            clickThumb(0);
        else if (c.displayed == D::IndexOnly)
            window->DisplayedThumbID = 0;
        const auto before = world();
        switch (c.source) {
        case Menu:
            EXPECT_TRUE(menuCommand(QLatin1String(c.command))) << "the command counts as handled";
            break;
        case Tool:
            clickTool(window->toolMain1->findChild<QAction*>(QLatin1String(c.command)));
            break;
        case ToolByName: {
            QAction item;
            item.setObjectName(QLatin1String(c.command));
            window->toolMain1_Action(&item);
            break;
        }
        case GridMenu:
            for (QAction* row : window->cmmThumb->actions()) {
                if (row->text() == QLatin1String(c.command))
                    row->trigger();
            }
            break;
        }
        EXPECT_EQ(changes(before, world()), c.changed);
    }
}

TEST_F(LibraryCommands, TheToolbarAndTheGridMenuHoldTheirItemsInOrder)
{
    QStringList tools;
    for (QAction* item : window->toolMain1->actions())
        tools << item->objectName() + QLatin1Char('=') + item->text() +
                     (item->isSeparator()     ? "|"
                      : item->icon().isNull() ? " no icon"
                                              : "") +
                     (item->isCheckable() ? "*" : "");
    EXPECT_EQ(tools,
              QStringList({"toolAddComic=Add Book", "toolRemoveComic=Remove Book", "ToolItem7=Untitled|",
                           "toolNewCollection=Add Collection", "toolRemoveCollection=Remove Collection",
                           "ToolItem8=Untitled|", "toolViewComic=Read Book", "ToolItem6=Untitled|",
                           "toolSearch=Search*", "toolInfo=Info"}));
    QStringList rows;
    for (QAction* row : window->cmmThumb->actions())
        rows << (row->isSeparator() ? QStringLiteral("-") : row->text());
    EXPECT_EQ(rows, QStringList({"Edit Book Info", "Read Book", "-", "Add Book", "Add Folder of Books", "-",
                                 "Show Parent Directory", "Remove Book"}));
}

TEST_F(LibraryCommands, RemoveBookTakesOnlyTheDisplayedBookFromWhatTheGridShows)
{
    makeLibrary();
    const int other = addCollection({books[0], books[2]});
    window->LoadAllComicsToThumbView();
    clickThumb(2);
    window->theThumbnailView->Selected(0, true);
    window->MainRemoveComic();
    EXPECT_EQ(shown(), QStringList({"One", "Two"})) << "only the book last reported, not every selected";
    EXPECT_EQ(window->DisplayedThumbID, -1);
    EXPECT_EQ(modDB::CollectionMemberRowIDs(other), QList<int>({books[0], books[2]}))
        << "the removed book's memberships stay";

    window->listCollections->setCurrentRow(1); // Shelf: One, Two
    clickThumb(0);
    window->MainRemoveComic();
    EXPECT_EQ(shown(), QStringList{"Two"});
    EXPECT_EQ(modDB::CollectionMemberRowIDs(other), QList<int>({books[0], books[2]}));
    EXPECT_EQ(column(books[0], "Name"), "One") << "it stays in the library";
    window->listCollections->setCurrentRow(0);
    EXPECT_EQ(shown(), QStringList({"One", "Two"}));
}

// The label counts the books the grid shows after whatever changed them: an import's thumbnails as
// much as a fill, in the all-books view and in a collection.
TEST_F(LibraryCommands, TheResultCountFollowsEveryChangeOfTheGridsBooks)
{
    makeLibrary(0);
    const auto counted = [this] {
        return window->lblResults->text() ==
               QStringLiteral("%1 Results").arg(window->theThumbnailView->PictureCount());
    };
    EXPECT_EQ(window->lblResults->text(), "3 Results");

    importBooks(QStringLiteral("more"), 2);
    EXPECT_EQ(window->lblResults->text(), "5 Results");
    EXPECT_TRUE(counted());

    clickThumb(4);
    window->MainRemoveComic();
    EXPECT_EQ(window->lblResults->text(), "4 Results");

    window->listCollections->setCurrentRow(1); // Shelf: One and Two
    EXPECT_EQ(window->lblResults->text(), "2 Results");
    importBooks(QStringLiteral("later"), 1);
    EXPECT_EQ(window->lblResults->text(), "2 Results") << "the new book is no member of the collection";
    EXPECT_TRUE(counted());
}

// An imported book joins the grid while it shows all books and only when the search in force
// takes it; a collection shown meanwhile keeps its own books and count: each view shows what a new
// fill of it from the library would show.
TEST_F(LibraryCommands, AnImportAddsItsBookOnlyWhileTheGridShowsAllBooks)
{
    const struct
    {
        int row;
        const char* search;
        QStringList shown;
    } cases[] = {
        {0, "", {"One", "Two", "Three", "new 0"}},
        {1, "", {"One", "Two"}}, // Shelf
        {0, "t", {"Two", "Three"}},
        {0, "NEW", {"new 0"}}, // letter case ignored
    };
    // The search as its delay would apply it, at once.
    const auto searchFor = [this](const QString& text) {
        window->txtSearch->setText(text);
        window->timeSearch->stop();
        window->timeSearch_Action();
    };
    for (const auto& c : cases) {
        makeLibrary(c.row);
        searchFor(QLatin1String(c.search));
        importBooks(QStringLiteral("new"), 1);
        EXPECT_EQ(shown(), c.shown) << c.row << " " << c.search;
        EXPECT_EQ(window->lblResults->text(), QStringLiteral("%1 Results").arg(c.shown.size()))
            << c.row << " " << c.search;
        for (const int row : {1 - c.row, c.row}) // each view filled anew from the library
            window->listCollections->setCurrentRow(row);
        EXPECT_EQ(shown(), c.shown) << c.row << " " << c.search;
        searchFor({});
        window->listCollections->setCurrentRow(0);
        EXPECT_EQ(shown(), QStringList({"One", "Two", "Three", "new 0"})) << c.row << ": the book is stored";
    }
}

// A book the grid shows whose cover stopped reading, imported again, keeps its one tile, which
// shows the cover made anew from the book's first page (11 x 8), in either view; the count stays.
TEST_F(LibraryCommands, ABookImportedAgainForANewCoverKeepsItsOneTile)
{
    for (const int row : {0, 1}) {
        makeLibrary(row);
        const QStringList before = shown();
        ASSERT_EQ(before.first(), "One") << row;
        writeBytes(modDB::CoverFilePath(books[0]), "this is no picture");

        frmImport::importItems({bookFile(books[0])}, Platform::Linux);

        EXPECT_EQ(shown(), before) << row;
        EXPECT_EQ(window->lblResults->text(), QStringLiteral("%1 Results").arg(before.size())) << row;
        EXPECT_EQ(window->theThumbnailView->ThumbnailPictureAtIndex(0)->Picture().size(), QSize(11, 8))
            << row;
    }
}

// A Control-click on the displayed thumbnail takes it out of the selection, and the grid reports no
// other: the book that is no longer selected is not the one removed, from the library or a collection.
TEST_F(LibraryCommands, RemoveBookLeavesTheDisplayedBookOnceItIsDeselected)
{
    for (const int row : {0, 1}) {
        makeLibrary(row);
        clickThumb(0);
        TolThumbnailView* grid = window->theThumbnailView;
        const QPoint second = grid->thumbPos(1) + QPoint(40, 40);
        QTest::mouseClick(grid->canvas(), Qt::LeftButton, Qt::ControlModifier, second);
        QTest::mouseClick(grid->canvas(), Qt::LeftButton, Qt::ControlModifier, second);
        ASSERT_EQ(grid->SelectedThumbs(), QList<int>{0}) << "row " << row;
        const auto before = world();
        window->MainRemoveComic();
        EXPECT_EQ(changes(before, world()), QStringList()) << "row " << row;
    }
}

TEST_F(LibraryCommands, DeleteTypedInTheSearchFieldEditsTheTextAndRemovesNoBook)
{
    auto* bar = new QMenuBar;
    MenuTable::buildMenu(bar, "FileMenu", "&File",
                         {{"FileAddComic", "Add Book", "Cmd+O"},
                          {"FileAddFolderofBooks", "Add Folder of Books", "Cmd+Shift+O"},
                          {"FileRemoveComic", "Remove Book", "DEL"},
                          {"FileAddCollection", "Add Collection", ""},
                          {"FileRemoveCollection", "Remove Collection", ""},
                          {"FileReadComic", "Read Book", "Cmd+R"},
                          {"FileComicInfo", "Comic Info", "Cmd+I"}});
    MenuTable::buildMenu(bar, "HelpMenu", "Help", {{"HelpAbout", "About Quarvel", ""}});
    ASSERT_EQ(window->installMenuBar(bar), QStringList());
    bar->show(); // the program installs its bar before it shows the window; a hidden bar has no shortcuts
    window->activateWindow();
    // Only a hang reaches this bound.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 60000)) << "the window's activation hung";
    makeLibrary();
    clickTool(window->toolMain1->toolSearch);

    clickThumb(1);
    window->txtSearch->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wo"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(window->txtSearch->text(), "o");
    EXPECT_EQ(libraryPaths().size(), 3);

    window->timeSearch->stop(); // the search's refill would leave no book displayed
    clickThumb(1);
    window->listCollections->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(libraryPaths().size(), 2) << "outside a text field the Delete key removes the book";
}

TEST_F(LibraryCommands, TheSearchWaitsForTheTimerAndHidingTheRowShowsEveryBookAgain)
{
    makeLibrary();
    const QStringList every = {"One", "Two", "Three"};
    clickTool(window->toolMain1->toolSearch);
    QLineEdit* field = window->txtSearch;
    QSignalSpy returns(field, &QLineEdit::returnPressed);
    QTest::keyClicks(field, QStringLiteral("tw"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "tw") << "every key reaches the field";
    EXPECT_EQ(returns.count(), 1) << "Return is not swallowed";
    EXPECT_TRUE(window->timeSearch->isActive());
    EXPECT_EQ(shown(), every) << "only the timer searches";
    ASSERT_TRUE(comesToShow({"Two"})) << "the search hung";
    EXPECT_EQ(modDB::theSearchString, "tw");
    EXPECT_EQ(window->lblResults->text(), "1 Results");

    window->listCollections->setCurrentRow(1);
    EXPECT_EQ(shown(), QStringList{"Two"}) << "a collection's fill applies the search too";
    clickTool(window->toolMain1->toolSearch);
    EXPECT_TRUE(field->isHidden());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(shown(), QStringList{"Two"}) << "until the timer fires";
    ASSERT_TRUE(comesToShow({"One", "Two"})) << "the search hung";
    EXPECT_EQ(modDB::theSearchString, "");
}

// A search typed just before Book Info opens must not refill the grid under the editor: its OK
// works on the grid's selection, and would find none and drop what the user typed.
TEST_F(LibraryCommands, ASearchPendingWhenBookInfoOpensWaitsUntilTheEditorCloses)
{
    makeLibrary();
    clickThumb(1);
    clickTool(window->toolMain1->toolSearch);
    QTest::keyClicks(window->txtSearch, QStringLiteral("o"));
    ASSERT_TRUE(window->timeSearch->isActive());
    bool gridKept = false;
    bool started = false;
    QTimer::singleShot(800, [&] {
        gridKept = shown() == QStringList({"One", "Two", "Three"});
        frmComicInfo* editor = frmComicInfo::instance();
        // A loaded machine may run the editor's start later than this, and its OK does nothing
        // before. Only a hang reaches the bound.
        started = QTest::qWaitFor([editor] { return !editor->Timer1->isActive(); }, 60000);
        if (!started) {
            editor->close();
            return;
        }
        editor->txtComicPublisher->setFocus();
        QTest::keyClicks(editor->txtComicPublisher, QStringLiteral("Typed"));
        editor->PushButton1->click();
    });
    window->ShowComicInfo(); // returns once the editor has closed
    ASSERT_TRUE(started) << "the editor's start hung";
    EXPECT_TRUE(gridKept) << "the search waited";
    EXPECT_EQ(modDB::ReturnTheComicFromRowIDWithoutPages(books[1])->Publisher, "Typed");
    // and ran once the editor closed
    ASSERT_TRUE(comesToShow({"One", "Two"})) << "the search hung";
}

TEST_F(LibraryCommands, TheSearchRowTakesTheTopOfTheGridsAreaThroughResizes)
{
    struct Case
    {
        QSize content;
        QRect gridWithRow;
        QRect gridWithout;
    };
    const Case cases[] = {
        {{740, 400}, {128, 37, 612, 343}, {128, 0, 612, 380}},
        {{740, 450}, {128, 37, 612, 393}, {128, 0, 612, 430}}, // resized while the row shows
    };
    for (const Case& c : cases) {
        clickTool(window->toolMain1->toolSearch);
        window->resize(window->size() + c.content - window->centralWidget()->size());
        QApplication::processEvents();
        EXPECT_EQ(window->theThumbnailView->geometry(), c.gridWithRow);
        EXPECT_EQ(window->txtSearch->geometry(), QRect(135, 7, 156, 22));
        EXPECT_EQ(window->lblResults->geometry(), QRect(303, 9, 165, 20));
        EXPECT_TRUE(window->txtSearch->isVisible() && window->lblResults->isVisible());
        clickTool(window->toolMain1->toolSearch);
        EXPECT_EQ(window->theThumbnailView->geometry(), c.gridWithout);
        EXPECT_EQ(window->txtSearch->geometry(), QRect(135, -150, 156, 22));
        EXPECT_EQ(window->lblResults->geometry(), QRect(303, -150, 165, 20));
        EXPECT_TRUE(window->txtSearch->isHidden() && window->lblResults->isHidden());
    }
}

TEST_F(LibraryCommands, ShowParentDirectoryOpensTheBooksFolderWhileTheFolderIsThere)
{
    struct Case
    {
        const char* removed; // what is gone before the command: nothing, the book file or its folder
        bool opens;
    };
    const Case cases[] = {{"", true}, {"file", true}, {"folder", false}};
    for (const Case& c : cases) {
        makeLibrary();
        const QString folder = home() + QStringLiteral("/shelf ' $(x)");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/One.cbz");
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(bookFile(books[0]), file));
        QSqlQuery q(modDB::TheDB());
        q.prepare(QStringLiteral("UPDATE Comics SET FullPath=? WHERE rowid=?"));
        q.addBindValue(file);
        q.addBindValue(books[0]);
        ASSERT_TRUE(q.exec());
        clickThumb(0);
        if (QLatin1String(c.removed) == "file")
            QFile::remove(file);
        else if (QLatin1String(c.removed) == "folder")
            QDir(folder).removeRecursively();
        fileManager.opened.clear();

        window->ShowSelectedComicParentFolder();
        EXPECT_EQ(fileManager.opened, c.opens ? QList<QUrl>{QUrl::fromLocalFile(folder)} : QList<QUrl>())
            << c.removed;
        EXPECT_FALSE(
            QFileInfo::exists(modDB::tempFolderPath() + QLatin1Char('/') + QString::number(books[0])))
            << "the book is not unpacked";
    }
}

TEST_F(LibraryCommands, BookDetailFieldsNeverWriteOneBooksFieldsIntoAnothersRow)
{
    makeLibrary();
    const auto details = [](int rowId) {
        return QStringList{column(rowId, "Name"), column(rowId, "IssueNum"), column(rowId, "Publisher"),
                           column(rowId, "Notes"), column(rowId, "PublishDate")};
    };
    modDB::UpdateComicDetails(books[0], {"One", "1", "First Press", "first notes"});
    modDB::UpdateComicDetails(books[1], {"Two", "2", "Second Press", "second notes"});
    const QStringList one = details(books[0]);
    const QStringList two = details(books[1]);
    const auto typeIntoName = [this](const QString& text) {
        window->txtComicName->setFocus();
        QTest::keyClick(window->txtComicName, Qt::Key_End);
        QTest::keyClicks(window->txtComicName, text);
    };

    // Nothing filled the fields: the caption changes, no row does, and a refill shows the stored name.
    clickThumb(1);
    typeIntoName(QStringLiteral("x"));
    EXPECT_EQ(shown(), QStringList({"One", "x", "Three"}));
    EXPECT_EQ(details(books[1]), two);
    window->LoadAllComicsToThumbView();
    EXPECT_EQ(shown(), QStringList({"One", "Two", "Three"}));
    typeIntoName(QStringLiteral("y")); // nothing displayed
    EXPECT_EQ(shown(), QStringList({"One", "Two", "Three"}));

    clickThumb(1);
    window->DisplayComicInfoForDBRowID(books[0]);
    window->DisplayComicInfoForDBRowID(books[1]);
    EXPECT_EQ(details(books[0]), one) << "filling saves nothing";
    EXPECT_EQ(details(books[1]), two) << "filling saves nothing";
    EXPECT_EQ(shown(), QStringList({"One", "Two", "Three"}));
    EXPECT_EQ(window->DisplayedRowID, books[1]);
    EXPECT_EQ(QStringList({window->txtComicName->text(), window->txtComicIssue->text(),
                           window->txtComicPublisher->text(), window->txtComicNotes->toPlainText(),
                           window->txtComicPublishDate->text()}),
              QStringList({"Two", "2", "Second Press", "second notes", ""}));

    typeIntoName(QStringLiteral("!"));
    EXPECT_EQ(shown(), QStringList({"One", "Two!", "Three"}));
    EXPECT_EQ(details(books[1]), QStringList({"Two!", "2", "Second Press", "second notes", ""}));
    EXPECT_EQ(details(books[0]), one);

    window->DisplayComicInfoForDBRowID(books[2] + 100);
    EXPECT_EQ(window->DisplayedRowID, books[2] + 100);
    EXPECT_EQ(window->txtComicName->text(), "Two!") << "a row that is gone leaves the fields";
}
