#pragma once

#include "reader/PageCache.h"
#include "reader/PageFolderShare.h"

#include <QFuture>
#include <QMainWindow>

#include <memory>

class HeldKeys;
class QAction;
template <typename T> class QFutureWatcher;
class QTimer;
class TolPicView;
class menuReader;
class theComic;
class theComicPage;
class toolReader;

// The comic reader window: one book, one page at a time, in a page view that fills the window,
// with the reader's menu bar and toolbar. The creator sets myComic, sorts its pages and calls
// initme; 500 ms after the window is first shown the first page is shown, or the bookmarked one
// after the resume prompt, which takes the user's input but not the window system's close: a close
// meanwhile ends the reader and the prompt. A ZIP book may still be unpacking behind its first
// page: a page not on disk yet is waited for, and pages past damage found meanwhile leave the book.
// A PDF page that GhostScript is slow to render is waited for a few seconds only: the reader then
// stands on it with nothing shown and takes the user's input again, and shows the page once it
// comes. A page whose picture cannot be had (its file damaged or gone, its render failed) is stood
// on alike, with nothing shown, its number in the title and its bookmark stored, and is not read
// again until the reader comes back to it. Closing the window gives back its share of the book's
// page folder.
class frmReader : public QMainWindow
{
    Q_OBJECT
public:
    // Builds the window and shows it, in fit-to-page mode with no page yet.
    explicit frmReader(QWidget* parent = nullptr);
    ~frmReader() override;

    // Reads the bookmark, sets the title and takes a share of the page folder.
    void initme();
    // Shows the page at a 0-based index, or nothing on it when its picture cannot be had; an index
    // outside the book, or a page whose scaled copy cannot be made, changes nothing. It stores the
    // automatic bookmark once the start step has shown its page; before then only for the user's
    // move to another page of a book with no bookmark to offer. A refit before then stores none.
    void GoToPage(int n);
    int pageCount() const;

    std::shared_ptr<theComic> myComic;
    int OnPage = 0;
    bool initialLoad = false;
    int theOldBookmark = 0;
    int Rotation = 0;

    TolPicView* picviewPage = nullptr;
    toolReader* toolReader1 = nullptr;
    menuReader* menu = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* timePageCache = nullptr;
    QTimer* timerFullScreen = nullptr;

    // The decoded pages; null until initme.
    PageCache* pages() const { return m_pages.get(); }

    void Timer1_Action();
    void timePageCache_Action();
    void picviewPage_ScrollPageUp();
    void picviewPage_ScrollPageDown();
    void toolReader1_Action(QAction* item);
    void timerFullScreen_Action();
    // In full screen the menu bar shows only while the pointer is near the top of the screen.
    void SetMenuVisible();

    bool _PageNextPage_Action();
    bool _PagePreviousPage_Action();
    bool _PageGoToPage_Action();
    bool _ZoomActualSize_Action();
    bool _ZoomFullScreen_Action();
    bool _ZoomScaleToFit_Action();
    bool _ZoomScaleToHeight_Action();
    bool _ZoomScaleToWidth_Action();
    bool _ZoomZoomIn_Action();
    bool _ZoomZoomOut_Action();
    bool _PageBookmark_Action();
    bool _ViewShowHideToolbar_Action();
    bool _ZoomRotateClockwise_Action();

    // Printing, saving and the desktop picture: the page or book as its files hold it.
    bool _FilePrint_Action();
    bool _FilePrintPage_Action();
    bool _PageSavePageasImage_Action();
    bool _PageSetPageAsDesktopBackground_Action();
    void SetPageAsBackground();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    // Binds the menu items that have a handler, by item name, and lets every item's shortcut work
    // while the menu bar is hidden.
    void AddMenuHandlers();
    void Event_Open();
    void Event_Resized();
    void Event_Close();
    // Turns pages by the keys held down, whichever key the event is for, and leaves full screen
    // on Escape.
    void Event_KeyDown();
    void SetTitle();
    // Puts the reader on the page at index with what the page view holds now: the automatic
    // bookmark (once the start step has shown its page), the view's scroll at the page's top left
    // corner, the title.
    void standOn(int n);
    // The start step's page: the first one, or the bookmarked one the user chose to resume at.
    void showStartPage(int n);
    // Whether the start step offers the bookmark read at opening.
    bool offersBookmark() const;
    // Whether the start step has nothing left to do: the window let go of its book, or the user
    // moved through a book with no bookmark to offer.
    bool startStepHasNothingToDo() const;
    // The page held in the file made ready and taken in by the page cache (PageCache::take), the
    // window going on meanwhile: a page the book's unpacking has not reached yet, or a PDF page
    // still to be rendered, is waited for, then its decode ahead under way. Index -1 when the page
    // was dropped meanwhile or the window closed; a null picture when the page cannot be read.
    PageCache::Taken takePage(QString file);
    // Puts the reader on the page at index with nothing on screen while an outside tool still
    // makes its file, as on any page: the title tells the page, its bookmark is stored, and the
    // page shows once its file arrives if the reader is still on it.
    void showComing(int n, const QString& file, const QFuture<bool>& arrival);
    void comingPageArrived();
    // Follows the book's pages dropped past a damaged member or found by unzip after it: the page on
    // screen and the title.
    void pagesChanged();
    // Sets the fit flags, then shows the page by them, or at the zoom when none is set.
    void applyFit(bool toFit, bool toWidth, bool toHeight);
    // Steps the zoom while it is within its bound, then shows the page at it with no fit flag.
    void stepZoom(int step);
    void setFullScreen(bool on);

    std::unique_ptr<PageCache> m_pages;
    PageFolderShare m_folder;
    const theComicPage* m_shownPage = nullptr; // the record of the page on screen
    // Whether a turn has shown a page other than the one that was on screen: the user has moved
    // through the book. Where there is no bookmark to offer, the start step leaves the page they
    // chose alone.
    bool m_moved = false;
    bool m_startStepping = false; // the start step is letting held input go first
    bool m_startShown = false;    // the start step has shown its page, or the one the user chose
    HeldKeys* m_heldKeys = nullptr;
    QFutureWatcher<bool>* m_coming = nullptr; // the file of the page on screen, still being made
    QString m_comingFile;                     // that page's file; empty when none is coming
    // Live resizing sends a stream of sizes; the page is fitted again once they pause.
    QTimer* m_resizeSettled = nullptr;
};
