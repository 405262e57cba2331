#pragma once

#include <QMainWindow>
#include <QStringList>

class DeviceBox;
class DeviceDetector;
class QListWidget;
class QMenuBar;
class QTimer;
class TolThumbnailView;

// The library window: the thumbnail grid of the books, the collections list and the bookmarks
// list. One exists for the whole run, reached through instance().
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // The one library window, created (laid out, its controls opened) on first use. It is not
    // shown here: reaching the window for its lists or its grid never pops it up.
    static frmMain* instance();
    // Whether the window exists, for callers that must not create it.
    static bool exists();

    // Refill the collections and bookmarks lists from the catalogue, keeping the selected row (row 0
    // when the list has become shorter). Without a connection the collections list keeps only
    // "All Books" and the bookmarks list is empty.
    void RefreshCategoryListFromDB();
    void RefreshBookmarkListFromDB();

    // Installs the shared library menu bar and binds its File and Help items to this window.
    // Returns the names of the items it binds that the bar lacks (each also logged): none for the
    // program's own bar.
    QStringList installMenuBar(QMenuBar* bar);

    // Asks for a folder and imports the books in it and below it through the import window.
    void AddfolderOfBooks();

    TolThumbnailView* theThumbnailView = nullptr;
    QListWidget* listCollections = nullptr;
    QListWidget* listBookmarks = nullptr;
    QTimer* timeKindle = nullptr;
    DeviceBox* grpDevice = nullptr; // holds lblDevice and progSync

    int DisplayedThumbID = -1;
    int CurrentCategoryListIndex = -1;
    int CategoryDragOverListIndex = -1;
    int CategoryMouseOverListIndex = -1;

signals:
    // The user is closing the window, which ends the program.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmMain();
    void createControls();
    void Event_Open();
    void listCollections_Open();
    void listCollections_Change();
    // The device poll, every second.
    void timeKindle_Action();
    // Exports the books selected in the grid to the device the box shows.
    void grpDevice_DropObject();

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

    DeviceDetector* m_devices = nullptr;
};
