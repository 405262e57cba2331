#include "reader/frmReader.h"

#include "Logging.h"
#include "catalogue/BookFilling.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"
#include "controls/ReaderPrefs.h"
#include "controls/TolDBCanvas.h"
#include "controls/WaitLoop.h"
#include "reader/DesktopPicture.h"
#include "reader/HeldKeys.h"
#include "reader/PageCache.h"
#include "reader/PagePrinter.h"
#include "reader/PageSaver.h"
#include "reader/ReaderTimers.h"
#include "reader/TolPicView.h"
#include "reader/frmGoToPage.h"
#include "reader/menuReader.h"
#include "reader/toolReader.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr int kTimerPeriod = 500;
constexpr int kResizePause = 40;
constexpr QSize kContentSize(814, 522);
constexpr int kZoomStep = 20;
constexpr int kZoomInBound = 360;   // zoom in only from below it
constexpr int kZoomOutBound = 30;   // zoom out only from above it
constexpr int kMenuRevealBand = 20; // pixels at the top of the screen that show the menu bar
constexpr int kHeldInputMs = 100;   // the most the start step gives input already there

} // namespace

frmReader::frmReader(QWidget* parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quarvel"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The toolbar is shown and hidden by its own command only.
    setContextMenuPolicy(Qt::NoContextMenu);
    menu = new menuReader(this);
    setMenuBar(menu);
    createControls();
    AddMenuHandlers();
    picviewPage->Event_Open();
    Event_Open();
    resize(kContentSize.width(),
           kContentSize.height() + menu->sizeHint().height() + toolReader1->sizeHint().height());
    show();
}

// A window deleted without being closed still gives back its page folder; after a close this
// finds nothing left to do.
frmReader::~frmReader()
{
    Event_Close();
}

void frmReader::createControls()
{
    // The page view's timers start before the window's, so its first visibility step comes first.
    picviewPage = new TolPicView(this);
    picviewPage->setObjectName(QStringLiteral("picviewPage"));
    setCentralWidget(picviewPage);
    connect(picviewPage, &TolPicView::ScrollPageUp, this, &frmReader::picviewPage_ScrollPageUp);
    connect(picviewPage, &TolPicView::ScrollPageDown, this, &frmReader::picviewPage_ScrollPageDown);

    toolReader1 = new toolReader(this);
    toolReader1->setObjectName(QStringLiteral("toolReader1"));
    addToolBar(Qt::TopToolBarArea, toolReader1);
    connect(toolReader1, &toolReader::Action, this, &frmReader::toolReader1_Action);
    m_heldKeys = new HeldKeys(this);
    m_coming = new QFutureWatcher<bool>(this);
    connect(m_coming, &QFutureWatcherBase::finished, this, &frmReader::comingPageArrived);

    Timer1 = ReaderTimers::make(this, ReaderTimers::Kind::Once, kTimerPeriod);
    connect(Timer1, &QTimer::timeout, this, &frmReader::Timer1_Action);
    ReaderTimers::startOnFirstShow(this, Timer1);
    timePageCache = ReaderTimers::make(this, ReaderTimers::Kind::Repeating, kTimerPeriod);
    connect(timePageCache, &QTimer::timeout, this, &frmReader::timePageCache_Action);
    timePageCache->start();
    timerFullScreen = ReaderTimers::make(this, ReaderTimers::Kind::Repeating, kTimerPeriod);
    connect(timerFullScreen, &QTimer::timeout, this, &frmReader::timerFullScreen_Action);
    timerFullScreen->start();
    m_resizeSettled = ReaderTimers::make(this, ReaderTimers::Kind::Once, kResizePause);
    connect(m_resizeSettled, &QTimer::timeout, this, &frmReader::Event_Resized);
}

void frmReader::AddMenuHandlers()
{
    struct Handler
    {
        const char* item;
        bool (frmReader::*action)();
    };
    static const Handler handlers[] = {
        {"PageNextPage", &frmReader::_PageNextPage_Action},
        {"PagePreviousPage", &frmReader::_PagePreviousPage_Action},
        {"PageGoToPage", &frmReader::_PageGoToPage_Action},
        {"PageSetPageAsDesktopBackground", &frmReader::_PageSetPageAsDesktopBackground_Action},
        {"ZoomActualSize", &frmReader::_ZoomActualSize_Action},
        {"ZoomFullScreen", &frmReader::_ZoomFullScreen_Action},
        {"ZoomScaleToFit", &frmReader::_ZoomScaleToFit_Action},
        {"ZoomScaleToHeight", &frmReader::_ZoomScaleToHeight_Action},
        {"ZoomScaleToWidth", &frmReader::_ZoomScaleToWidth_Action},
        {"ZoomZoomIn", &frmReader::_ZoomZoomIn_Action},
        {"ZoomZoomOut", &frmReader::_ZoomZoomOut_Action},
        {"PageBookmark", &frmReader::_PageBookmark_Action},
        {"ViewShowHideToolbar", &frmReader::_ViewShowHideToolbar_Action},
        {"FilePrint", &frmReader::_FilePrint_Action},
        {"FilePrintPage", &frmReader::_FilePrintPage_Action},
        {"PageSavePageasImage", &frmReader::_PageSavePageasImage_Action},
        {"ZoomRotateClockwise", &frmReader::_ZoomRotateClockwise_Action},
    };
    for (const Handler& h : handlers) {
        QAction* item = menu->item(QLatin1String(h.item));
        Q_ASSERT_X(item, "frmReader::AddMenuHandlers", h.item);
        connect(item, &QAction::triggered, this, [this, action = h.action] { (this->*action)(); });
    }
    // A hidden menu bar disables its items' shortcuts; the window holding them keeps them working.
    for (QAction* item : menu->findChildren<QAction*>()) {
        if (!item->isSeparator() && !item->menu())
            addAction(item);
    }
}

void frmReader::Event_Open()
{
    initialLoad = true;
    picviewPage->setZoom(100);
    picviewPage->ScaleToFit = true;
    picviewPage->setFocus();
}

void frmReader::initme()
{
    initialLoad = false;
    if (!myComic)
        return;
    m_folder.hold(myComic->dbRowID);
    m_pages = std::make_unique<PageCache>(*myComic);
    theOldBookmark = modDB::GetBookMarkForComicRowID(myComic->dbRowID);
    if (const auto filling = WorkFolder::filling(myComic->dbRowID))
        connect(filling.get(), &BookFilling::pagesChanged, this, &frmReader::pagesChanged);
    SetTitle();
}

int frmReader::pageCount() const
{
    return myComic ? static_cast<int>(myComic->Pages.size()) : 0;
}

void frmReader::SetTitle()
{
    setWindowTitle(QStringLiteral("Quarvel - ") + myComic->Name + QStringLiteral(" (") +
                   QString::number(OnPage + 1) + QStringLiteral(" / ") + QString::number(pageCount()) +
                   QStringLiteral(")"));
}

void frmReader::GoToPage(int n)
{
    if (!m_pages || n < 0 || n >= pageCount())
        return;
    const QString file = myComic->Pages[n]->TheFile;
    // The page already waited for once shows as soon as it comes, fitted and turned as the view is
    // then: showing it again (a refit, a turn of the view) does not wait for it a second time.
    if (file == m_comingFile && !m_coming->isFinished())
        return;
    // A turn to another page is the user's move once that page is on screen, or on its way there:
    // a start step that comes due meanwhile waits for the turn's end, and leaves a window that still
    // shows nothing to itself.
    const bool move = n != OnPage;
    const QPointer<frmReader> self(this);
    const PageCache::Taken page = takePage(file);
    if (!self)
        return;
    if (page.coming) {
        // Counted before the reader stands on the page, which stores the bookmark of a move.
        m_moved = m_moved || move;
        showComing(n, file, *page.coming);
        return;
    }
    if (page.index < 0)
        return;
    n = page.index;
    const PageCache::Shown& shown = page.shown;
    // A page that cannot be read is stood on with nothing shown, so that the next turn goes past
    // it. One whose scaled copy cannot be made at the view's zoom leaves the reader as it was.
    if (!picviewPage->setPicture(shown.picture, shown.zoomed))
        return;
    m_moved = m_moved || move;
    m_comingFile.clear();
    standOn(n);
    // The next page is read and scaled on a worker while this one is read; past a page that could
    // not be, the next is read when it is turned to.
    if (!shown.picture.isNull())
        m_pages->decodeAhead(n + 1, Rotation, picviewPage->mode());
}

void frmReader::standOn(int n)
{
    OnPage = n;
    m_shownPage = myComic->Pages[n].get();
    m_pages->setCurrent(n);
    // Before the start step has shown its page, a refit (a resize, full screen, a turn of the view)
    // is no choice of the user's, and a move stands only when there is no bookmark to offer: an
    // offered bookmark stays as it is until its question is answered, or for good when the reader
    // closes first.
    if (modPrefs::prefAutoBookmark && (m_startShown || (m_moved && !offersBookmark())))
        modDB::AddUpdateBookmark(myComic->dbRowID, OnPage);
    picviewPage->canPic->Redraw();
    picviewPage->scrlHor->setValue(0);
    picviewPage->scrlVer->setValue(0);
    SetTitle();
}

PageCache::Taken frmReader::takePage(QString file)
{
    const QPointer<frmReader> self(this);
    for (;;) {
        // A closing window has let go of the book and its cache.
        if (!self || !m_pages)
            return {};
        const PageCache::Taken page = m_pages->take(file, Rotation);
        // A cache replaced while it waited has left the page to the new one.
        if (!page.cacheGone)
            return page;
    }
}

void frmReader::showComing(int n, const QString& file, const QFuture<bool>& arrival)
{
    // The pages of a book whose files an outside tool makes do not change while it is read.
    if (!myComic || !m_pages || n >= pageCount())
        return;
    picviewPage->setPicture(QImage());
    standOn(n);
    m_comingFile = file;
    m_coming->setFuture(arrival);
}

void frmReader::comingPageArrived()
{
    const QString file = std::exchange(m_comingFile, QString());
    // A reader closing, or gone on to another page, leaves the page to whoever asks for it next.
    if (file.isEmpty() || !m_pages || OnPage >= pageCount() || myComic->Pages[OnPage]->TheFile != file)
        return;
    if (m_coming->future().resultCount() > 0 && m_coming->result())
        GoToPage(OnPage);
    else
        m_pages->setUnreadable(OnPage);
}

void frmReader::pagesChanged()
{
    // A closing window has let go of the book and its cache already.
    if (!myComic || !m_pages)
        return;
    // Decoded pictures are kept by page index, which dropped or found pages shift: the cache
    // starts over.
    m_pages = std::make_unique<PageCache>(*myComic);
    for (const auto& page : myComic->Pages)
        page->setTheImage(QImage());
    // The page on screen was on disk, so it is still in the book.
    const auto& pages = myComic->Pages;
    const auto shown = std::find_if(pages.begin(), pages.end(),
                                    [this](const auto& page) { return page.get() == m_shownPage; });
    OnPage = shown != pages.end() ? static_cast<int>(shown - pages.begin())
                                  : std::max(0, std::min(OnPage, pageCount() - 1));
    m_pages->setCurrent(OnPage);
    SetTitle();
}

bool frmReader::offersBookmark() const
{
    return myComic->pageShownFirst(theOldBookmark) != 0;
}

bool frmReader::startStepHasNothingToDo() const
{
    // With no bookmark to offer, a page the user turned or went to before the start step stays on
    // screen: showing the first page now would undo their choice. A bookmark is offered whatever
    // was shown before.
    return !myComic || (m_moved && !offersBookmark());
}

void frmReader::Timer1_Action()
{
    if (startStepHasNothingToDo())
        return;
    // The step never acts inside a wait (for a page, a load, a render), which holds the user's input
    // until it is over: it comes after the wait, and after what the user did meanwhile.
    if (WaitLoop::putsOff(*Timer1))
        return;
    // Nor inside its own turn of that input, below.
    if (m_startStepping) {
        Timer1->start();
        return;
    }
    // Input held by a wait that has just ended goes first: a close asked for then ends the window
    // here, before a question comes up over it.
    const QPointer<frmReader> self(this);
    m_startStepping = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, kHeldInputMs);
    if (!self)
        return;
    m_startStepping = false;
    // A step put off meanwhile comes again later.
    if (startStepHasNothingToDo() || Timer1->isActive())
        return;
    if (!offersBookmark()) {
        showStartPage(0);
        return;
    }
    // The user's input goes to the question alone while it is up, but the window still closes: the
    // question then goes unanswered and the bookmark stays as it was.
    Prompt::askOver(this,
                    {QStringLiteral("Start reading where you left off?"),
                     QStringLiteral("You have a bookmark at page ") + QString::number(theOldBookmark + 1) +
                         QStringLiteral(".  Do you want to resume reading from that page?"),
                     QStringLiteral("Turn to Bookmark"), QStringLiteral("Start at the beginning")},
                    [self](bool resume) {
                        if (self && self->myComic)
                            self->showStartPage(resume ? self->theOldBookmark : 0);
                    });
}

void frmReader::showStartPage(int n)
{
    m_startShown = true;
    GoToPage(n);
}

void frmReader::timePageCache_Action()
{
    if (m_pages && OnPage >= 0 && OnPage < pageCount())
        m_pages->decodeAhead(OnPage, Rotation, picviewPage->mode());
}

void frmReader::picviewPage_ScrollPageUp()
{
    GoToPage(OnPage - 1);
}

void frmReader::picviewPage_ScrollPageDown()
{
    GoToPage(OnPage + 1);
}

void frmReader::toolReader1_Action(QAction* item)
{
    struct Button
    {
        const char* name;
        bool (frmReader::*command)();
    };
    static const Button buttons[] = {
        {"toolNextPage", &frmReader::_PageNextPage_Action},
        {"toolPreviousPage", &frmReader::_PagePreviousPage_Action},
        {"toolScaleToFit", &frmReader::_ZoomScaleToFit_Action},
        {"toolScaleToWidth", &frmReader::_ZoomScaleToWidth_Action},
        {"toolScaleToHeight", &frmReader::_ZoomScaleToHeight_Action},
        {"toolActualSize", &frmReader::_ZoomActualSize_Action},
        {"toolZoomIn", &frmReader::_ZoomZoomIn_Action},
        {"toolZoomOut", &frmReader::_ZoomZoomOut_Action},
        {"toolBookmark", &frmReader::_PageBookmark_Action},
        {"toolFullScreen", &frmReader::_ZoomFullScreen_Action},
    };
    for (const Button& b : buttons) {
        if (item->objectName().compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
            (this->*b.command)();
            return;
        }
    }
}

bool frmReader::_PageNextPage_Action()
{
    GoToPage(OnPage + 1);
    return true;
}

bool frmReader::_PagePreviousPage_Action()
{
    GoToPage(OnPage - 1);
    return true;
}

// A new dialog each time, tied to this window; the command does not wait for it.
bool frmReader::_PageGoToPage_Action()
{
    auto* dialog = new frmGoToPage(this);
    dialog->myfrmReader = this;
    dialog->DoInit();
    return true;
}

bool frmReader::_ZoomActualSize_Action()
{
    picviewPage->setZoom(100);
    applyFit(/*toFit=*/false, /*toWidth=*/false, /*toHeight=*/false);
    return true;
}

bool frmReader::_ZoomFullScreen_Action()
{
    setFullScreen(!isFullScreen());
    return true;
}

bool frmReader::_ZoomScaleToFit_Action()
{
    applyFit(/*toFit=*/true, /*toWidth=*/false, /*toHeight=*/false);
    return true;
}

bool frmReader::_ZoomScaleToHeight_Action()
{
    applyFit(/*toFit=*/false, /*toWidth=*/false, /*toHeight=*/true);
    return true;
}

bool frmReader::_ZoomScaleToWidth_Action()
{
    applyFit(/*toFit=*/false, /*toWidth=*/true, /*toHeight=*/false);
    return true;
}

bool frmReader::_ZoomZoomIn_Action()
{
    stepZoom(kZoomStep);
    return true;
}

bool frmReader::_ZoomZoomOut_Action()
{
    stepZoom(-kZoomStep);
    return true;
}

// Stores the page on screen as the book's bookmark; a window without a book stores nothing.
bool frmReader::_PageBookmark_Action()
{
    if (myComic)
        modDB::AddUpdateBookmark(myComic->dbRowID, OnPage);
    return true;
}

bool frmReader::_ViewShowHideToolbar_Action()
{
    toolReader1->setHidden(!toolReader1->isHidden());
    return true;
}

// Every page shown from now on is turned a further quarter turn, this one at once.
bool frmReader::_ZoomRotateClockwise_Action()
{
    Rotation += 90;
    if (Rotation == 360)
        Rotation = 0;
    GoToPage(OnPage);
    return true;
}

void frmReader::applyFit(bool toFit, bool toWidth, bool toHeight)
{
    picviewPage->ScaleToFit = toFit;
    picviewPage->ScaleToWidth = toWidth;
    picviewPage->ScaleToHeight = toHeight;
    picviewPage->UpdatePicture();
}

// The bound is tested before the step, so a step may cross it once: 357 zooms in to 377.
void frmReader::stepZoom(int step)
{
    const int zoom = picviewPage->Zoom();
    if (step > 0 ? zoom < kZoomInBound : zoom > kZoomOutBound)
        picviewPage->setZoom(zoom + step);
    applyFit(/*toFit=*/false, /*toWidth=*/false, /*toHeight=*/false);
}

void frmReader::setFullScreen(bool on)
{
    setWindowState(on ? windowState() | Qt::WindowFullScreen : windowState() & ~Qt::WindowFullScreen);
}

void frmReader::timerFullScreen_Action()
{
    SetMenuVisible();
}

void frmReader::SetMenuVisible()
{
    if (!isFullScreen()) {
        menu->setVisible(true);
        return;
    }
    // Measured from the top of the screen the window fills, which need not be at the top of the
    // desktop.
    const QScreen* shown = screen();
    const int fromTop = QCursor::pos(shown).y() - shown->geometry().top();
    menu->setVisible(fromTop < kMenuRevealBand);
}

void frmReader::keyPressEvent(QKeyEvent* event)
{
    Event_KeyDown();
    QMainWindow::keyPressEvent(event);
}

void frmReader::Event_KeyDown()
{
    struct PageKey
    {
        Qt::Key key;
        int step;
    };
    // Tested in this order on every key-down, each step from the page the one before it left.
    static const PageKey pageKeys[] = {
        {Qt::Key_PageDown, +1}, {Qt::Key_PageUp, -1}, {Qt::Key_Left, -1},
        {Qt::Key_Right, +1},    {Qt::Key_Down, +1},   {Qt::Key_Up, -1},
    };
    for (const PageKey& k : pageKeys) {
        if (m_heldKeys->isDown(k.key))
            GoToPage(OnPage + k.step);
    }
    if (m_heldKeys->isDown(Qt::Key_Escape) && isFullScreen())
        setFullScreen(false);
}

void frmReader::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A size that arrives before initme (the one show() sends) shows nothing.
    if (!initialLoad)
        m_resizeSettled->start();
}

void frmReader::Event_Resized()
{
    if (!initialLoad)
        GoToPage(OnPage);
}

void frmReader::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QMainWindow::closeEvent(event);
}

void frmReader::Event_Close()
{
    // Once the close has begun nothing of the window's own acts on it again: its timers stop, and a
    // page still coming is no longer shown. The pages' cache refers to the book record, so it goes
    // first; the folder is let go without waiting.
    ReaderTimers::stopAll(this);
    disconnect(m_coming, nullptr, this, nullptr);
    const std::shared_ptr<theComic> book = std::move(myComic);
    m_pages.reset();
    if (book)
        m_folder.letGo(book->dbRowID);
}

// The commands below hand the book on by value and touch the window no more once they have: it may
// close while they wait for their work.
bool frmReader::_FilePrint_Action()
{
    PagePrinter::PrintBook(myComic);
    return true;
}

bool frmReader::_FilePrintPage_Action()
{
    PagePrinter::PrintPage(myComic, OnPage);
    return true;
}

bool frmReader::_PageSavePageasImage_Action()
{
    PageSaver::SavePage(myComic, OnPage);
    return true;
}

bool frmReader::_PageSetPageAsDesktopBackground_Action()
{
    SetPageAsBackground();
    return true;
}

void frmReader::SetPageAsBackground()
{
    if (OnPage >= 0 && OnPage < pageCount())
        DesktopPicture::SetPageAsBackground(myComic->Pages[OnPage]->TheFile);
}
