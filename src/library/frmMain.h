#pragma once

#include "Platform.h"
#include "catalogue/modDB.h"
#include "library/BookmarkList.h"
#include "library/ListEventFilter.h"

#include <QMainWindow>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class DeviceBox;
class DeviceDetector;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QImage;
class QMimeData;
class QPainter;
class QPlainTextEdit;
class QTimer;
class TolDBCanvas;
class TolThumbnailView;
class theComic;
class toolMain;

// The library window: the thumbnail grid of the books right of the collections and bookmarks
// lists, the toolbar above them, the search row that the toolbar shows over the grid, and the
// book-detail fields and device box that the layout keeps outside the visible area. One exists for
// the whole run, reached through instance().
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // The one library window, created (laid out, its controls opened) on first use. It is not
    // shown here: reaching the window for its lists or its grid never pops it up.
    static frmMain* instance();
    // Whether the window exists, for callers that must not create it.
    static bool exists();

    // How the window opens reader windows it does not know itself: the program registers a maker
    // for each kind of reader. A kind without a maker opens nothing.
    struct ReaderWindows
    {
        // Creates and shows a new comic reader window, hands it the book and runs its initme.
        std::function<void(std::shared_ptr<theComic> comic)> newComicReader;
        // Creates and shows a new text reader window and hands it the book; nothing more.
        std::function<void(std::shared_ptr<theComic> book)> newTextReader;
    };
    static void setReaderWindows(ReaderWindows readers);

    // Shows a context menu at the pointer without waiting for a choice; replaceable for tests.
    using MenuPopper = std::function<void(QMenu* menu)>;
    static void setMenuPopper(MenuPopper popper);

    // Refill the collections and bookmarks lists from the catalogue, keeping the selected row (row 0
    // when the list has become shorter). Without a connection the collections list keeps only
    // "All Books" and the bookmarks list is empty.
    void RefreshCategoryListFromDB();
    void RefreshBookmarkListFromDB();
    // The collection row id kept in a row of the collections list after "All Books".
    int collectionRowIdAt(int row) const;

    // Adds an "Untitled" collection, selects its row and opens the rename dialog on it. A failed
    // insert shows the engine's reason and leaves the selection alone, so nothing else is offered
    // as the new collection.
    void AddNewCollection();

    // Grid fills. Each empties the grid, shows the books whose book file and cover file exist, in
    // order, and writes their number into lblResults; each sets DisplayedThumbID to -1, as the
    // grid's indexes then name other books.
    // Every book, or with a search text those whose name, publisher, notes or publishing date
    // match it as a LIKE pattern.
    void LoadAllComicsToThumbView();
    // The member books of a collection in membership order, with a search text those whose name,
    // publisher or notes contain it (plain text, letter case ignored).
    void LoadComicsForCatToThumbView(int collectionRowId);
    // The collection fill's step for one member, whose row the fill read with the others by their
    // row ids: the book is shown, by the fill once every step is done, when it passes the
    // collection's search and can be shown. Leaves the grid's drawing suspended for the fill to end.
    void LoadComicToThumbViewFromRowID(const modDB::ComicRow& member);

    // Opens a book in the reader that suits its type and the platform section; a row without a
    // record opens nothing.
    void ReadComicFromRowID(int rowId, Platform platform = kBuildPlatform);
    // Opens the book of the thumbnail last reported selected, when that index names an item.
    void ReadSelectedComic();

    // Installs the shared library menu bar and binds its File and Help items to this window.
    // Returns the names of the items it binds that the bar lacks (each also logged): none for the
    // program's own bar.
    QStringList installMenuBar(QMenuBar* bar);

    // Asks for a folder and imports the books in it and below it through the import window.
    void AddfolderOfBooks();

    // ---- Book and collection commands, shared by the menus, the toolbar and the grid's menu.
    // Removes the displayed book, and only that one, from the library under "All Books" or from
    // the shown collection; only while that book is selected. Asks no confirmation.
    void MainRemoveComic();
    // Removes the selected collection; "All Books" is not a collection and stays.
    void MainRemoveCollection();
    // Opens the folder that holds the displayed book's file in the file manager, without unpacking
    // the book; a folder that is gone opens nothing.
    void ShowSelectedComicParentFolder();
    // Shows the book information editor modally while a thumbnail is reported selected, and
    // returns when it has closed; otherwise nothing.
    void ShowComicInfo();
    // How the window shows the About window, which the program registers; none shows nothing.
    static void setAboutWindow(std::function<void()> show);
    // A click on a toolbar item, told by its name ignoring case; a separator does nothing.
    void toolMain1_Action(QAction* item);
    // A row chosen in the grid's context menu, told by its text ignoring case.
    void cmmThumb_Action(const QString& text);

    // ---- The book-detail fields.
    // Fills the fields from the book's row and notes its row id as the one they show; a row that
    // is gone leaves the fields as they are.
    void DisplayComicInfoForDBRowID(int rowId);
    // Writes the fields' texts into the row DisplayedRowID; no row there changes nothing.
    void SaveDisplayedComicInfo();

    // The controls, in the order the window makes them.
    TolThumbnailView* theThumbnailView = nullptr;
    QListWidget* listCollections = nullptr; // keeps its selection once made
    toolMain* toolMain1 = nullptr;
    BookmarkList* listBookmarks = nullptr;
    TolDBCanvas* canThumb = nullptr;
    QLineEdit* txtComicName = nullptr;
    QLineEdit* txtComicIssue = nullptr;
    QLineEdit* txtComicPublisher = nullptr;
    QLineEdit* txtComicPublishDate = nullptr;
    QPlainTextEdit* txtComicNotes = nullptr;
    QLineEdit* txtSearch = nullptr;
    QLabel* lblResults = nullptr;
    QTimer* timeKindle = nullptr;
    QListWidget* listDevices = nullptr;
    DeviceBox* grpDevice = nullptr; // holds lblDevice and progSync
    QMenu* cmmCollection = nullptr;
    QMenu* cmmThumb = nullptr;
    QMenu* cmmCollection1 = nullptr;
    QTimer* timeSearch = nullptr;
    QTimer* timerBookmarks = nullptr;
    QMenu* cmmBookmarks = nullptr;

    int DisplayedRowID = 0;
    int DisplayedThumbID = -1;
    int CategoryDragOverListIndex = -1;
    int CategoryMouseOverListIndex = -1;
    int CurrentCategoryListIndex = -1;

    // Grid events, raised by the grid (or, for a drop, by the window's filter of the grid's events).
    void theThumbnailView_DoubleClickOnThumb(int index);
    void theThumbnailView_ThumbSelected(int index);
    void theThumbnailView_Open();
    void theThumbnailView_DropObject(const QList<QUrl>& items);
    void theThumbnailView_ContextualClickOnThumb(int index);

    // Bookmarks list events. The paint handlers draw one row on the cell's own surface (origin at
    // its top-left corner) and return true: the list draws nothing of its own under them.
    bool listBookmarks_CellBackgroundPaint(QPainter& g, QSize cell, int row);
    bool listBookmarks_CellTextPaint(QPainter& g, int row);
    // Opens the selected row's book; nothing without a selected row.
    void listBookmarks_DoubleClick();
    // A contextual click on a row selects it and pops up cmmBookmarks; returns false, so the list
    // goes on with its own handling of the press.
    bool listBookmarks_CellClick(int row, bool contextual);
    // "Read Book" and "Clear Bookmark", for the row selected when the item is chosen.
    void cmmBookmarks_Action(const QString& item);

    // The search delay and the bookmarks refresh.
    void timeSearch_Action();
    void timerBookmarks_Action();

    // ---- The collections list, its context menus and the rename dialog's openings

    // The list's cell painting, run by its delegate on a surface of the cell. Each returns true when
    // it drew the cell's background or text itself (the custom collection style), false to leave it
    // to the list's standard look. The text's baseline differs by platform section.
    bool listCollections_CellBackgroundPaint(QPainter& g, QSize cell, int row, int column);
    bool listCollections_CellTextPaint(QPainter& g, int row, int column, int x, int y,
                                       Platform platform = kBuildPlatform);

    // ---- The device list. The program gives it no rows and keeps it outside the visible area, so
    // none of these but its opening ever acts; they are the collections list's, but for these:
    // the text sits at the same baseline in every section, no row is framed for the pointer, a
    // selection leads nowhere, and a drop exports the book whose row id the dragged text holds to
    // the device that the first row names, into the folder kept in that row.
    bool listDevices_CellBackgroundPaint(QPainter& g, QSize cell, int row, int column);
    bool listDevices_CellTextPaint(QPainter& g, int row, int column, int x, int y);
    bool listDevices_DragOver(int x, int y);
    void listDevices_MouseMove(int x, int y);
    void listDevices_MouseExit();
    void listDevices_Change();
    // The export runs once the drop has ended, as the device box's does.
    void listDevices_DropObject(const QMimeData* drop);

signals:
    // The user is closing the window, which ends the program.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A control and the window edges whose distances it keeps when the window is resized.
    struct LockedEdges
    {
        QWidget* control;
        Qt::Edges edges;
    };

    frmMain();
    void createControls();
    void createDetailFields(QWidget* area);
    void createDeviceBox(QWidget* area);
    void createMenusAndTimers();
    void connectBookmarksList();
    void cmmBookmarks_Open();
    void chainTabOrder();
    void lock(QWidget* control, Qt::Edges edges);
    void followResize(QSize area);
    void Event_Open();
    void Event_Resized();
    void listCollections_Open();
    void listDevices_Open();
    // The pointer and drag tracking both lists share: the row under the pointer (-1 for none), and
    // the last row a drag passed over; each then repaints the list. The drag is never refused.
    void trackPointer(QListWidget* list, int row);
    bool trackDrag(QListWidget* list, int x, int y);
    void listCollections_Change();
    void txtSearch_TextChange();
    // The device poll, every second.
    void timeKindle_Action();
    // Exports the books selected in the grid to the device the box shows.
    void grpDevice_DropObject();

    // The collections list's events (from its viewport's events) and its context menus. The click,
    // drag-over and contextual-menu handlers return false: the list goes on as usual.
    void listCollections_MouseMove(int x, int y);
    void listCollections_MouseExit();
    bool listCollections_DragOver(int x, int y);
    void listCollections_DropObject(const QMimeData* drop);
    void listCollections_DoubleClick();
    bool listCollections_ConstructContextualMenu(QMenu* base, int x, int y);
    bool listCollections_CellClick(int row, int column, int x, int y, bool contextual);
    void cmmCollection_Open();
    void cmmCollection1_Open();
    void cmmCollection_Action(const QString& item);
    void cmmCollection1_Action(const QString& item);
    // Opens the rename dialog on the selected collection with its name all selected, so that typing
    // replaces it; nothing for "All Books" or no row.
    void renameSelectedCollection();
    // The row ids of the books selected in the grid, in grid order.
    QList<int> selectedBookRowIds() const;

    // Empties the grid, shows the books with drawing suspended, then their count.
    void fillGrid(const std::function<void()>& showBooks);
    // Appends the rows that can be shown to the grid, their covers read as they come into view.
    void showRows(const QList<modDB::ComicRow>& rows);
    // A book the import has stored, with its cover: a book the grid shows already (its cover made
    // anew) gets the cover in its tile; any other is appended to the grid while the grid shows all
    // books and the book passes the search in force; a collection shown meanwhile keeps its own
    // books.
    void showImportedBook(const theComic& book, const QImage& cover);
    void showResultCount();
    bool acceptsDrop(const QEvent* event) const;

    // Binds the File and Help items of the menu bar, by item name, to the handlers below; returns
    // the names it found no item for.
    QStringList AddMenuHandlers(QMenuBar* bar);
    bool _FileAddComic_Action();
    bool _FileAddFolderofBooks_Action();
    bool _FileRemoveComic_Action();
    bool _FileAddCollection_Action();
    bool _FileRemoveCollection_Action();
    bool _FileReadComic_Action();
    bool _FileComicInfo_Action();
    bool _HelpAbout_Action();

    // The tests run the menu handlers themselves to see that each takes its command.
    friend class LibraryCommands;
    void cmmThumb_Open();
    // Shows the search row over the top of the grid, or hides it and empties the search text.
    void showOrHideSearchRow();
    // Keys typed into the search field; true would keep the key out of the field.
    bool txtSearch_KeyDown(const QString& key);
    void txtComicName_TextChange();
    // Fills the grid for a row of the collections list.
    void fillGridForRow(int row);

    DeviceDetector* m_devices = nullptr;
    // The lists' events, handed on from the window's event filter.
    std::unique_ptr<ListEventFilter> m_collectionsEvents;
    std::unique_ptr<ListEventFilter> m_devicesEvents;
    std::vector<LockedEdges> m_locked;
    // The content size the controls' places were last worked out for.
    QSize m_laidOutFor;
    // Whether the grid's last fill was a collection's, which a newly imported book is not part of.
    bool m_gridShowsCollection = false;
    // The members the collection fill's steps let through, shown together at the fill's end.
    QList<modDB::ComicRow> m_membersToShow;
};
