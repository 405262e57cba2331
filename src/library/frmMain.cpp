// The library window: its layout, its controls and how they follow a resize, its window events
// and the book-detail fields. Its other jobs live in frmMain*.cpp beside this file.
#include "library/frmMain.h"

#include "catalogue/frmImport.h"
#include "catalogue/theComic.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailView.h"
#include "library/KeptSelectionList.h"
#include "library/ListRows.h"
#include "library/toolMain.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// The content size the window is designed at, and its smallest and largest.
constexpr QSize kDesignSize(740, 400);
constexpr QSize kMaximumSize(32000, 32000);

QPointer<frmMain>& theWindow()
{
    static QPointer<frmMain> window;
    return window;
}

void setTextColour(QWidget* control, QPalette::ColorRole role, QColor colour)
{
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

// A text field in black on white.
template <typename Field> Field* textField(QWidget* area, const char* name, QRect place)
{
    auto* field = new Field(area);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(place);
    setTextColour(field, QPalette::Text, Qt::black);
    setTextColour(field, QPalette::Base, Qt::white);
    return field;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect place)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(l, QPalette::WindowText, Qt::black);
    return l;
}

QTimer* timer(QObject* parent, const char* name, int period, bool repeating)
{
    auto* t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setInterval(period);
    t->setSingleShot(!repeating);
    return t;
}

QMenu* contextMenu(QWidget* parent, const char* name)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QLatin1String(name));
    return menu;
}
} // namespace

frmMain* frmMain::instance()
{
    if (!theWindow())
        theWindow() = new frmMain;
    return theWindow();
}

bool frmMain::exists()
{
    return !theWindow().isNull();
}

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quarvel"));
    createControls();
    theThumbnailView->Event_Open();
    listCollections_Open();
    listDevices_Open();
    cmmCollection_Open();
    cmmCollection1_Open();
    Event_Open();
}

// ---- Building the window

void frmMain::createControls()
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("content"));
    area->setMinimumSize(kDesignSize);
    area->setMaximumSize(kMaximumSize);
    setCentralWidget(area);
    area->installEventFilter(this);
    m_laidOutFor = kDesignSize;

    theThumbnailView = new TolThumbnailView(area);
    theThumbnailView->setObjectName(QStringLiteral("theThumbnailView"));
    theThumbnailView->setGeometry(128, 0, 612, 380);
    // The import window belongs to this window and tells it of each book it stores; a window
    // deleted before the import ends hears no more.
    frmImport::setHost({this, [window = QPointer<frmMain>(this)](const theComic& book, const QImage& cover) {
                            if (window)
                                window->showImportedBook(book, cover);
                        }});
    // The grid's design values; its own opening and then the preferences set its look.
    theThumbnailView->setBackGroundColor(Qt::black);
    theThumbnailView->setTextColor(Qt::black);
    theThumbnailView->setSelectionColor(Qt::black);
    theThumbnailView->setSelectionTextColor(Qt::black);
    theThumbnailView->setThumbShadowColor(Qt::black);
    theThumbnailView->setDrawThumbShadow(false);
    theThumbnailView->DoubleClickTime = 15;
    lock(theThumbnailView, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    connect(theThumbnailView, &TolThumbnailView::DoubleClickOnThumb, this,
            &frmMain::theThumbnailView_DoubleClickOnThumb);
    connect(theThumbnailView, &TolThumbnailView::ThumbSelected, this,
            &frmMain::theThumbnailView_ThumbSelected);
    connect(theThumbnailView, &TolThumbnailView::Open, this, &frmMain::theThumbnailView_Open);
    theThumbnailView->installEventFilter(this);
    connect(theThumbnailView, &TolThumbnailView::ContextualClickOnThumb, this,
            &frmMain::theThumbnailView_ContextualClickOnThumb);

    listCollections =
        ListRows::prepareList(new KeptSelectionList(area), "listCollections", QRect(0, 0, 123, 160));
    QFont listFont = listCollections->font();
    listFont.setPixelSize(14);
    listCollections->setFont(listFont);
    listCollections->setAttribute(Qt::WA_MacShowFocusRect, false);
    lock(listCollections, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);
    connect(listCollections, &QListWidget::currentRowChanged, this, &frmMain::listCollections_Change);

    // The toolbar sits above the content area, where the window keeps its toolbar.
    toolMain1 = new toolMain(this);
    toolMain1->setObjectName(QStringLiteral("toolMain1"));
    addToolBar(toolMain1);
    connect(toolMain1, &QToolBar::actionTriggered, this, &frmMain::toolMain1_Action);

    listBookmarks = new BookmarkList(area);
    ListRows::prepareList(listBookmarks, "listBookmarks", QRect(0, 166, 123, 214));
    listBookmarks->setAttribute(Qt::WA_MacShowFocusRect, false);
    lock(listBookmarks, Qt::LeftEdge | Qt::BottomEdge);
    connectBookmarksList();

    createDetailFields(area);

    txtSearch = textField<QLineEdit>(area, "txtSearch", QRect(135, -126, 156, 22));
    txtSearch->hide();
    connect(txtSearch, &QLineEdit::textChanged, this, &frmMain::txtSearch_TextChange);
    txtSearch->installEventFilter(this);
    lblResults = label(area, "lblResults", QStringLiteral("Results"), QRect(303, -124, 165, 20));
    lblResults->hide();
    // Whatever changes the grid's books, an import's thumbnail as much as a fill, the label counts
    // the books shown.
    connect(theThumbnailView, &TolThumbnailView::countChanged, this, &frmMain::showResultCount);

    createDeviceBox(area);
    createMenusAndTimers();
    chainTabOrder();
}

// The cover canvas and the book-detail fields, 60 px beyond the right edge at every width.
void frmMain::createDetailFields(QWidget* area)
{
    canThumb = new TolDBCanvas(area);
    canThumb->setObjectName(QStringLiteral("canThumb"));
    canThumb->setGeometry(800, 2, 115, 114);
    lock(canThumb, Qt::TopEdge | Qt::RightEdge);

    txtComicName = textField<QLineEdit>(area, "txtComicName", QRect(800, 128, 115, 22));
    txtComicIssue = textField<QLineEdit>(area, "txtComicIssue", QRect(800, 162, 115, 22));
    txtComicPublisher = textField<QLineEdit>(area, "txtComicPublisher", QRect(800, 196, 115, 22));
    txtComicPublishDate = textField<QLineEdit>(area, "txtComicPublishDate", QRect(800, 230, 115, 22));
    for (QLineEdit* field : {txtComicName, txtComicIssue, txtComicPublisher, txtComicPublishDate})
        lock(field, Qt::TopEdge | Qt::RightEdge);
    connect(txtComicName, &QLineEdit::textChanged, this, &frmMain::txtComicName_TextChange);
    txtComicNotes = textField<QPlainTextEdit>(area, "txtComicNotes", QRect(800, 264, 115, 87));
    txtComicNotes->setTabChangesFocus(true);
    txtComicNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lock(txtComicNotes, Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
}

void frmMain::createMenusAndTimers()
{
    timeKindle = timer(this, "timeKindle", 1000, /*repeating=*/true);
    connect(timeKindle, &QTimer::timeout, this, &frmMain::timeKindle_Action);
    cmmCollection = contextMenu(this, "cmmCollection");
    cmmThumb = contextMenu(this, "cmmThumb");
    cmmThumb_Open();
    cmmCollection1 = contextMenu(this, "cmmCollection1");
    timeSearch = timer(this, "timeSearch", 500, /*repeating=*/false);
    connect(timeSearch, &QTimer::timeout, this, &frmMain::timeSearch_Action);
    timerBookmarks = timer(this, "timerBookmarks", 2000, /*repeating=*/true);
    connect(timerBookmarks, &QTimer::timeout, this, &frmMain::timerBookmarks_Action);
    cmmBookmarks = contextMenu(this, "cmmBookmarks");
    cmmBookmarks_Open();
    timeKindle->start();
    timerBookmarks->start();
}

// The grid and the cover canvas take no focus; the Tab key walks the lists, the book-detail fields
// (outside the visible area), the search field while it is shown and the device list.
void frmMain::chainTabOrder()
{
    QWidget* const order[] = {listCollections, listBookmarks,     txtComicName,
                              txtComicIssue,   txtComicPublisher, txtComicPublishDate,
                              txtComicNotes,   txtSearch,         listDevices};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmMain::lock(QWidget* control, Qt::Edges edges)
{
    m_locked.push_back({control, edges});
}

// Each control keeps its distance to the edges it is locked to, and grows with the window between
// two opposite locked edges. Worked by difference, so a control moved meanwhile (the grid under
// the search row) keeps its own place.
void frmMain::followResize(QSize area)
{
    const QSize delta = area - m_laidOutFor;
    m_laidOutFor = area;
    if (delta.isNull())
        return;
    for (const LockedEdges& l : m_locked) {
        QRect r = l.control->geometry();
        if (l.edges & Qt::RightEdge) {
            if (l.edges & Qt::LeftEdge)
                r.setWidth(r.width() + delta.width());
            else
                r.translate(delta.width(), 0);
        }
        if (l.edges & Qt::BottomEdge) {
            if (l.edges & Qt::TopEdge)
                r.setHeight(r.height() + delta.height());
            else
                r.translate(0, delta.height());
        }
        l.control->setGeometry(r);
    }
}

// ---- Opening and resizing

void frmMain::Event_Open()
{
    DisplayedThumbID = -1;
}

void frmMain::Event_Resized()
{
    theThumbnailView->createThumbFullView();
}

// ---- Window events

bool frmMain::acceptsDrop(const QEvent* event) const
{
    const QMimeData* mime = static_cast<const QDropEvent*>(event)->mimeData();
    return mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    for (const auto& list : {m_collectionsEvents.get(), m_devicesEvents.get()}) {
        if (list && watched == list->rows())
            return list->filter(event);
    }
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        followResize(static_cast<QResizeEvent*>(event)->size());
        Event_Resized();
    }
    if (watched == txtSearch && event->type() == QEvent::KeyPress)
        return txtSearch_KeyDown(static_cast<QKeyEvent*>(event)->text());
    if (watched != theThumbnailView)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        event->setAccepted(acceptsDrop(event));
        return true;
    case QEvent::Drop:
        if (!acceptsDrop(event))
            return true;
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        theThumbnailView_DropObject(static_cast<QDropEvent*>(event)->mimeData()->urls());
        return true;
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

void frmMain::closeEvent(QCloseEvent* event)
{
    emit closing();
    event->accept();
}

// ---- Book-detail fields

void frmMain::DisplayComicInfoForDBRowID(int rowId)
{
    DisplayedRowID = rowId;
    const std::shared_ptr<theComic> comic = modDB::ReturnTheComicFromRowIDWithoutPages(rowId);
    if (!comic)
        return;
    // Filling the name field must not save: the other fields would still hold the previous book's
    // texts and would be written into this book's row.
    const QSignalBlocker filling(txtComicName);
    txtComicIssue->setText(comic->Issue);
    txtComicName->setText(comic->Name);
    txtComicNotes->setPlainText(comic->Notes);
    txtComicPublisher->setText(comic->Publisher);
}

void frmMain::SaveDisplayedComicInfo()
{
    modDB::UpdateComicDetails(DisplayedRowID, {txtComicName->text(), txtComicIssue->text(),
                                               txtComicPublisher->text(), txtComicNotes->toPlainText()});
}

void frmMain::txtComicName_TextChange()
{
    const auto displayed = theThumbnailView->ThumbnailPictureAtIndex(DisplayedThumbID);
    if (!displayed)
        return;
    displayed->Name = txtComicName->text();
    // Ending a suspension lays the grid out and paints it again, showing the new caption.
    theThumbnailView->setSuspendDrawing(false);
    SaveDisplayedComicInfo();
}
