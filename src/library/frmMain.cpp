#include "library/frmMain.h"

#include "Logging.h"
#include "catalogue/frmImport.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/modOpenSave.h"
#include "catalogue/theComic.h"
#include "controls/FileDialogs.h"
#include "controls/LibraryPrefs.h"
#include "controls/Prompt.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailView.h"
#include "controls/UrlOpener.h"
#include "library/BookmarkList.h"
#include "library/CoverFiles.h"
#include "library/DeviceBox.h"
#include "library/DeviceDetector.h"
#include "library/KeptSelectionList.h"
#include "library/ListCellDelegate.h"
#include "library/frmComicInfo.h"
#include "library/frmRenameCategory.h"
#include "library/toolMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace {
// The content size the window is designed at, and its smallest and largest.
constexpr QSize kDesignSize(740, 400);
constexpr QSize kMaximumSize(32000, 32000);

QPointer<frmMain>& theWindow()
{
    static QPointer<frmMain> window;
    return window;
}

frmMain::ReaderWindows& readerWindows()
{
    static frmMain::ReaderWindows readers;
    return readers;
}

frmMain::MenuPopper& menuPopper()
{
    static frmMain::MenuPopper popper;
    return popper;
}

std::function<void()>& aboutWindow()
{
    static std::function<void()> show;
    return show;
}

// A command told by a name or a text.
struct NamedCommand
{
    const char* name;
    std::function<void()> run;
};

// Runs the first command whose name equals the key ignoring letter case; none matching runs none.
void runFirstMatch(const QString& key, std::initializer_list<NamedCommand> commands)
{
    for (const NamedCommand& command : commands) {
        if (key.compare(QLatin1String(command.name), Qt::CaseInsensitive) == 0) {
            command.run();
            return;
        }
    }
}

// The search row takes this band at the top of the grid's area while it is shown.
constexpr int kSearchRowHeight = 37;

// Whether a drag carries text. Qt's hasText() also holds for a drag of files alone, which is no
// dragged text.
bool carriesText(const QMimeData* mime)
{
    return mime->hasFormat(QStringLiteral("text/plain"));
}

// Outlines a rounded rectangle inside the given pixels, its corners rounded over 10 pixels.
void outlineRounded(QPainter& g, const QRect& place, const QColor& colour)
{
    g.setPen(colour);
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(place.adjusted(0, 0, -1, -1), 5, 5);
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

QListWidget* prepareList(QListWidget* list, const char* name, QRect place)
{
    list->setObjectName(QLatin1String(name));
    list->setGeometry(place);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return list;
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

// Fills a context menu with its rows ("-" for a separator) and hands the text of each row chosen to
// the action.
void fillMenu(QMenu* menu, std::initializer_list<const char*> rows, QObject* receiver,
              std::function<void(const QString&)> action)
{
    for (const char* row : rows) {
        if (qstrcmp(row, "-") == 0)
            menu->addSeparator();
        else
            menu->addAction(QString::fromLatin1(row));
    }
    QObject::connect(menu, &QMenu::triggered, receiver,
                     [action = std::move(action)](QAction* chosen) { action(chosen->text()); });
}

void popUp(QMenu* menu)
{
    if (menuPopper())
        menuPopper()(menu);
    else
        menu->popup(QCursor::pos());
}

// The collection view's search: plain text found in the name, the publisher or the notes.
bool containsSearch(const modDB::ComicRow& row, const QString& search)
{
    return search.isEmpty() || row.name.contains(search, Qt::CaseInsensitive) ||
           row.publisher.contains(search, Qt::CaseInsensitive) ||
           row.notes.contains(search, Qt::CaseInsensitive);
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

void frmMain::setReaderWindows(ReaderWindows readers)
{
    readerWindows() = std::move(readers);
}

void frmMain::setMenuPopper(MenuPopper popper)
{
    menuPopper() = std::move(popper);
}

void frmMain::setAboutWindow(std::function<void()> show)
{
    aboutWindow() = std::move(show);
}

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quarvel"));
    createControls();
    theThumbnailView->Event_Open();
    listCollections_Open();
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
    // Imported books appear in this grid whatever it shows.
    frmImport::setLibraryGrid(theThumbnailView);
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

    listCollections = prepareList(new KeptSelectionList(area), "listCollections", QRect(0, 0, 123, 160));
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
    prepareList(listBookmarks, "listBookmarks", QRect(0, 166, 123, 214));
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

// The device list and the device box, left of the left edge at every size.
void frmMain::createDeviceBox(QWidget* area)
{
    listDevices = prepareList(new QListWidget(area), "listDevices", QRect(-166, 462, 123, 28));
    lock(listDevices, Qt::LeftEdge | Qt::BottomEdge);

    grpDevice = new DeviceBox(area);
    grpDevice->setGeometry(-144, 345, 123, 41);
    lock(grpDevice, Qt::LeftEdge | Qt::BottomEdge);
    connect(grpDevice, &DeviceBox::DropObject, this, &frmMain::grpDevice_DropObject);
    m_devices = new DeviceDetector(this);
    connect(m_devices, &DeviceDetector::KindleMounted, grpDevice, &DeviceBox::KindleMounted);
    connect(m_devices, &DeviceDetector::SonyPR505Mounted, grpDevice, &DeviceBox::SonyPR505Mounted);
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

void frmMain::listCollections_Open()
{
    CurrentCategoryListIndex = -1;
    CategoryDragOverListIndex = -1;
    CategoryMouseOverListIndex = -1;
    // The grid's drag of thumbnails carries text. The list's rows, drags and pointer arrive at its
    // viewport, where the window takes them.
    QWidget* rows = listCollections->viewport();
    rows->setAcceptDrops(true);
    rows->setMouseTracking(true);
    rows->installEventFilter(this);
    listCollections->setItemDelegate(new ListCellDelegate(
        [this](QPainter& g, QSize cell, int row, int column) {
            return listCollections_CellBackgroundPaint(g, cell, row, column);
        },
        [this](QPainter& g, int row, int column, int x, int y) {
            return listCollections_CellTextPaint(g, row, column, x, y);
        },
        listCollections));
}

void frmMain::listCollections_Change()
{
    const int row = listCollections->currentRow();
    if (row == CurrentCategoryListIndex)
        return;
    CurrentCategoryListIndex = row;
    fillGridForRow(row);
}

// "All Books" shows every book, a collection its members; no row leaves the grid as it is.
void frmMain::fillGridForRow(int row)
{
    if (row == 0)
        LoadAllComicsToThumbView();
    else if (row > 0)
        LoadComicsForCatToThumbView(collectionRowIdAt(row));
}

void frmMain::txtSearch_TextChange()
{
    timeSearch->start();
}

void frmMain::timeSearch_Action()
{
    modDB::theSearchString = txtSearch->text();
    const int row = listCollections->currentRow();
    fillGridForRow(row);
}

void frmMain::timeKindle_Action()
{
    m_devices->poll();
}

void frmMain::grpDevice_DropObject()
{
    grpDevice->exportBooks(selectedBookRowIds());
}

QList<int> frmMain::selectedBookRowIds() const
{
    QList<int> rowIds;
    for (const int index : theThumbnailView->SelectedThumbs()) {
        if (const auto item = theThumbnailView->ThumbnailPictureAtIndex(index))
            rowIds << item->dbRowID;
    }
    return rowIds;
}

void frmMain::timerBookmarks_Action()
{
    RefreshBookmarkListFromDB();
}

// ---- Lists and grid fills

// "All Books" first, without a row id, then each collection with its row id in its item; the row
// selected before (a negative index counts as 0) stays selected while it is still there, else row 0.
void frmMain::RefreshCategoryListFromDB()
{
    const QList<modDB::CollectionRow> rows = modDB::CollectionRows();
    const int noted = std::max(listCollections->currentRow(), 0);
    listCollections->clear();
    new QListWidgetItem(QStringLiteral("All Books"), listCollections);
    for (const modDB::CollectionRow& row : rows) {
        auto* item = new QListWidgetItem(row.name, listCollections);
        item->setData(Qt::UserRole, row.rowId);
    }
    listCollections->setCurrentRow(noted < listCollections->count() ? noted : 0);
}

void frmMain::AddNewCollection()
{
    QString error;
    const int rowId = modDB::AddNewCollection(&error);
    if (rowId == 0)
        Prompt::show(error);
    RefreshCategoryListFromDB();
    if (rowId != 0) {
        listCollections->setCurrentRow(listCollections->count() - 1);
        renameSelectedCollection();
    }
}

void frmMain::RefreshBookmarkListFromDB()
{
    listBookmarks->showRows(modDB::BookmarkRows());
}

void frmMain::LoadAllComicsToThumbView()
{
    fillGrid(modDB::ComicRows(modDB::theSearchString));
}

void frmMain::LoadComicsForCatToThumbView(int collectionRowId)
{
    // The members' rows come in one query and their files are checked together: a book at a time,
    // a collection of a thousand books took a query and a file check each, one after another.
    QList<modDB::ComicRow> rows = modDB::CollectionComicRows(collectionRowId);
    rows.removeIf([](const modDB::ComicRow& row) { return !containsSearch(row, modDB::theSearchString); });
    fillGrid(rows);
}

void frmMain::fillGrid(const QList<modDB::ComicRow>& rows)
{
    theThumbnailView->RemoveAllThumbs();
    DisplayedThumbID = -1;
    theThumbnailView->setSuspendDrawing(true);
    showRows(rows);
    theThumbnailView->setSuspendDrawing(false);
    showResultCount();
}

void frmMain::showRows(const QList<modDB::ComicRow>& rows)
{
    for (const CoverFiles::Shown& shown : CoverFiles::shownRows(rows)) {
        const modDB::ComicRow& row = rows[shown.index];
        // A cover the fill read whole (to rewrite it as JPEG) keeps that picture until the next
        // fill, which reads the JPEG like any other.
        if (shown.picture.isNull())
            theThumbnailView->addLazyPicture([file = shown.coverFile] { return CoverFiles::read(file); },
                                             row.name, row.rowId);
        else
            theThumbnailView->AddNewPictureWithDBInfo(shown.picture, row.name, row.rowId);
    }
}

void frmMain::showResultCount()
{
    lblResults->setText(QString::number(theThumbnailView->PictureCount()) + QStringLiteral(" Results"));
}

// ---- Grid events and opening a book

void frmMain::theThumbnailView_DoubleClickOnThumb(int index)
{
    if (const auto item = theThumbnailView->ThumbnailPictureAtIndex(index))
        ReadComicFromRowID(item->dbRowID);
}

void frmMain::theThumbnailView_ThumbSelected(int index)
{
    DisplayedThumbID = index;
}

void frmMain::theThumbnailView_Open()
{
    theThumbnailView->setAcceptDrops(true);
}

void frmMain::theThumbnailView_DropObject(const QList<QUrl>& items)
{
    if (items.isEmpty() || !items.first().isLocalFile())
        return;
    QStringList files;
    for (const QUrl& item : items) {
        if (item.isLocalFile())
            files.append(item.toLocalFile());
    }
    // One import run takes every dropped item, files and folders alike.
    frmImport::importItems(files);
}

void frmMain::theThumbnailView_ContextualClickOnThumb(int)
{
    popUp(cmmThumb);
}

void frmMain::ReadSelectedComic()
{
    if (const auto item = theThumbnailView->ThumbnailPictureAtIndex(DisplayedThumbID))
        ReadComicFromRowID(item->dbRowID);
}

void frmMain::ReadComicFromRowID(int rowId, Platform platform)
{
    const std::shared_ptr<theComic> comic = modDB::ReturnTheComicFromRowID(rowId);
    if (!comic) {
        qCInfo(lcLibrary) << "book" << rowId << "has no record or no loader; nothing opens";
        return;
    }
    const ReaderWindows& readers = readerWindows();
    switch (comic->BookType) {
    case BookTypeComic:
        comic->AlphebatizePages();
        if (readers.newComicReader)
            readers.newComicReader(comic);
        break;
    case BookTypeText:
        if (readers.newTextReader)
            readers.newTextReader(comic);
        break;
    case BookTypePDF:
        // The loader lists a PDF's pages in page order: a sort by name would put page 10 before 2.
        if (platform == Platform::Windows && !modComicHandler::GhostScriptExists)
            modComicHandler::NoGhostScriptMessage();
        else if (platform != Platform::MacOSX && readers.newComicReader)
            readers.newComicReader(comic);
        break;
    default:
        break;
    }
}

// ---- The bookmarks list

void frmMain::connectBookmarksList()
{
    listBookmarks->setItemDelegate(new ListCellDelegate(
        [this](QPainter& g, QSize cell, int row, int) {
            return listBookmarks_CellBackgroundPaint(g, cell, row);
        },
        [this](QPainter& g, int row, int, int, int) { return listBookmarks_CellTextPaint(g, row); },
        listBookmarks));
    listBookmarks->setCellClick(
        [this](int row, bool contextual) { return listBookmarks_CellClick(row, contextual); });
    connect(listBookmarks, &BookmarkList::DoubleClick, this, &frmMain::listBookmarks_DoubleClick);
}

bool frmMain::listBookmarks_CellBackgroundPaint(QPainter& g, QSize cell, int)
{
    // The selected row differs only by its text colour.
    g.fillRect(QRect(QPoint(0, 0), cell), QColor(0, 0, 0));
    return true;
}

bool frmMain::listBookmarks_CellTextPaint(QPainter& g, int row)
{
    const QImage icon = listBookmarks->coverIcon(listBookmarks->rowIdAt(row));
    if (!icon.isNull())
        g.drawImage(QPoint(1, 2), icon);
    g.setPen(listBookmarks->item(row)->isSelected() ? QColor(255, 255, 255) : QColor(154, 154, 154));
    QFont font = g.font();
    font.setPixelSize(10);
    g.setFont(font);
    g.drawText(QPoint(22, 12), listBookmarks->item(row)->text());
    // Widened first: a bookmark at the largest Int32 shows one more, not a negative page.
    g.drawText(QPoint(22, 22),
               QStringLiteral("Page: ") + QString::number(qint64(listBookmarks->bookmarkAt(row)) + 1));
    return true;
}

void frmMain::listBookmarks_DoubleClick()
{
    const int row = listBookmarks->selectedRow();
    if (row >= 0)
        ReadComicFromRowID(listBookmarks->rowIdAt(row));
}

bool frmMain::listBookmarks_CellClick(int row, bool contextual)
{
    // Lets the window's other handlers (a bookmarks refresh among them) run first, as the list
    // may change under the click.
    QCoreApplication::processEvents();
    if (!contextual || row < 0 || row >= listBookmarks->count())
        return false;
    if (row != listBookmarks->selectedRow()) {
        listBookmarks->setCurrentRow(row);
        // The selection is shown before the menu opens.
        QCoreApplication::processEvents();
    }
    popUp(cmmBookmarks);
    return false;
}

void frmMain::cmmBookmarks_Open()
{
    fillMenu(cmmBookmarks, {"Read Book", "Clear Bookmark"}, this,
             [this](const QString& row) { cmmBookmarks_Action(row); });
}

void frmMain::cmmBookmarks_Action(const QString& item)
{
    // A refresh may have run since the menu opened: the row selected now is the one acted on.
    const int row = listBookmarks->selectedRow();
    if (row < 0)
        return;
    const int rowId = listBookmarks->rowIdAt(row);
    runFirstMatch(item, {
                            {"Read Book", [this, rowId] { ReadComicFromRowID(rowId); }},
                            {"Clear Bookmark",
                             [this, rowId] {
                                 modDB::AddUpdateBookmark(rowId, 0);
                                 RefreshBookmarkListFromDB();
                             }},
                        });
}

// ---- Window events

bool frmMain::acceptsDrop(const QEvent* event) const
{
    const QMimeData* mime = static_cast<const QDropEvent*>(event)->mimeData();
    return mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (listCollections && watched == listCollections->viewport() && filterCollectionsList(event))
        return true;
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

// ---- Menu commands

QStringList frmMain::installMenuBar(QMenuBar* bar)
{
    setMenuBar(bar);
    return AddMenuHandlers(bar);
}

QStringList frmMain::AddMenuHandlers(QMenuBar* bar)
{
    const struct
    {
        const char* item;
        bool (frmMain::*handler)();
    } bindings[] = {
        {"FileRemoveComic", &frmMain::_FileRemoveComic_Action},
        {"FileRemoveCollection", &frmMain::_FileRemoveCollection_Action},
        {"FileAddCollection", &frmMain::_FileAddCollection_Action},
        {"FileAddComic", &frmMain::_FileAddComic_Action},
        {"FileComicInfo", &frmMain::_FileComicInfo_Action},
        {"FileReadComic", &frmMain::_FileReadComic_Action},
        {"HelpAbout", &frmMain::_HelpAbout_Action},
        {"FileAddFolderofBooks", &frmMain::_FileAddFolderofBooks_Action},
    };
    QStringList missing;
    for (const auto& b : bindings) {
        QAction* action = bar->findChild<QAction*>(QLatin1String(b.item));
        if (!action) {
            // A renamed item would leave its command silently dead.
            qCCritical(lcLibrary) << "the menu bar has no item" << b.item << "to bind";
            missing << QLatin1String(b.item);
            continue;
        }
        connect(action, &QAction::triggered, this, b.handler);
    }
    return missing;
}

bool frmMain::_FileReadComic_Action()
{
    ReadSelectedComic();
    return true;
}

bool frmMain::_FileAddComic_Action()
{
    modOpenSave::AddANewComic();
    return true;
}

bool frmMain::_FileAddFolderofBooks_Action()
{
    AddfolderOfBooks();
    return true;
}

void frmMain::AddfolderOfBooks()
{
    const QString folder = FileDialogs::chooseFolder(
        QStringLiteral("Select a folder"),
        QStringLiteral("Choose the folder that contains books or comics you would like to add to Quarvel."),
        QStringLiteral("Select"));
    if (!folder.isEmpty())
        frmImport::importItems({folder});
}

bool frmMain::_FileRemoveComic_Action()
{
    MainRemoveComic();
    return true;
}

bool frmMain::_FileAddCollection_Action()
{
    AddNewCollection();
    return true;
}

bool frmMain::_FileRemoveCollection_Action()
{
    MainRemoveCollection();
    return true;
}

bool frmMain::_FileComicInfo_Action()
{
    ShowComicInfo();
    return true;
}

bool frmMain::_HelpAbout_Action()
{
    if (aboutWindow())
        aboutWindow()();
    return true;
}

// ---- Book and collection commands

void frmMain::MainRemoveComic()
{
    const auto displayed = theThumbnailView->ThumbnailPictureAtIndex(DisplayedThumbID);
    // A Control-click that deselects the displayed thumbnail reports no other one: a book the user
    // took out of the selection is never the one removed.
    if (!displayed || !theThumbnailView->Selected(DisplayedThumbID))
        return;
    const int row = listCollections->currentRow();
    if (row == 0) {
        modDB::RemoveComicFromDB(displayed->dbRowID);
        LoadAllComicsToThumbView();
    } else if (row > 0) {
        const int collection = collectionRowIdAt(row);
        modDB::RemoveComicFromCollection(displayed->dbRowID, collection);
        LoadComicsForCatToThumbView(collection);
    }
}

void frmMain::MainRemoveCollection()
{
    // "All Books" is not a collection and cannot be removed.
    const int row = listCollections->currentRow();
    if (row > 0) {
        modDB::RemoveCollectionAtRowID(collectionRowIdAt(row));
        RefreshCategoryListFromDB();
    }
}

void frmMain::ShowSelectedComicParentFolder()
{
    const auto displayed = theThumbnailView->ThumbnailPictureAtIndex(DisplayedThumbID);
    if (!displayed)
        return;
    const std::shared_ptr<theComic> comic = modDB::ReturnTheComicFromRowIDWithoutPages(displayed->dbRowID);
    if (!comic || comic->File.isEmpty())
        return;
    // A book file deleted from a folder that is still there still shows that folder.
    const QString folder = QFileInfo(comic->File).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        qCInfo(lcLibrary) << "the folder of book" << displayed->dbRowID << "is gone:" << folder;
        return;
    }
    UrlOpener::open(QUrl::fromLocalFile(folder));
}

void frmMain::ShowComicInfo()
{
    if (DisplayedThumbID <= -1)
        return;
    // The editor works on the grid's selection from its start to its OK: a search still pending
    // would refill the grid under it, and OK would find no selection and drop what was typed.
    const bool searchPending = timeSearch->isActive();
    timeSearch->stop();
    QEventLoop untilClosed;
    connect(frmComicInfo::instance(), &QDialog::finished, &untilClosed, &QEventLoop::quit);
    untilClosed.exec();
    if (searchPending)
        timeSearch->start();
}

void frmMain::toolMain1_Action(QAction* item)
{
    runFirstMatch(item->objectName(), {
                                          {"toolAddComic", [] { modOpenSave::AddANewComic(); }},
                                          {"toolViewComic", [this] { ReadSelectedComic(); }},
                                          {"toolNewCollection", [this] { AddNewCollection(); }},
                                          {"toolInfo", [this] { ShowComicInfo(); }},
                                          {"toolRemoveComic", [this] { MainRemoveComic(); }},
                                          {"toolRemoveCollection", [this] { MainRemoveCollection(); }},
                                          {"toolSearch", [this] { showOrHideSearchRow(); }},
                                      });
}

// What decides is whether the field is shown, not the toggle's pressed state.
void frmMain::showOrHideSearchRow()
{
    QRect grid = theThumbnailView->geometry();
    if (!txtSearch->isHidden()) {
        txtSearch->hide();
        lblResults->hide();
        grid.moveTop(0);
        grid.setHeight(grid.height() + kSearchRowHeight);
        theThumbnailView->setGeometry(grid);
        txtSearch->move(txtSearch->x(), -150);
        lblResults->move(lblResults->x(), -150);
        // Like any change of the text, this arms the search, which then shows every book again.
        txtSearch->clear();
        return;
    }
    txtSearch->show();
    lblResults->show();
    grid.moveTop(kSearchRowHeight);
    grid.setHeight(grid.height() - kSearchRowHeight);
    theThumbnailView->setGeometry(grid);
    txtSearch->move(txtSearch->x(), 7);
    lblResults->move(lblResults->x(), 9);
}

bool frmMain::txtSearch_KeyDown(const QString&)
{
    return false;
}

void frmMain::cmmThumb_Open()
{
    fillMenu(cmmThumb,
             {"Edit Book Info", "Read Book", "-", "Add Book", "Add Folder of Books", "-",
              "Show Parent Directory", "Remove Book"},
             this, [this](const QString& row) { cmmThumb_Action(row); });
}

void frmMain::cmmThumb_Action(const QString& text)
{
    runFirstMatch(text, {
                            {"Edit Book Info", [this] { ShowComicInfo(); }},
                            {"Read Book", [this] { ReadSelectedComic(); }},
                            {"Add Book", [] { modOpenSave::AddANewComic(); }},
                            {"Add Folder of Books", [this] { AddfolderOfBooks(); }},
                            {"Remove Book", [this] { MainRemoveComic(); }},
                            {"Show Parent Directory", [this] { ShowSelectedComicParentFolder(); }},
                        });
}

int frmMain::collectionRowIdAt(int row) const
{
    return listCollections->item(row)->data(Qt::UserRole).toInt();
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

// ---- The collections list, its context menus and the rename dialog's openings

bool frmMain::listCollections_CellBackgroundPaint(QPainter& g, QSize cell, int row, int)
{
    if (!modPrefs::prefUseCustomCollection)
        return false;
    g.fillRect(QRect(QPoint(0, 0), cell), QColor(0, 0, 0));
    if (row == listCollections->currentRow())
        outlineRounded(g, QRect(1, 1, 118, cell.height() - 2), QColor(50, 50, 100));
    // The pointer's frame lies one pixel inside the selection's on a row that has both.
    if (row == CategoryMouseOverListIndex)
        outlineRounded(g, QRect(2, 2, 116, cell.height() - 4), QColor(100, 100, 150));
    return true;
}

bool frmMain::listCollections_CellTextPaint(QPainter& g, int row, int, int, int, Platform platform)
{
    if (!modPrefs::prefUseCustomCollection)
        return false;
    g.setPen(row == listCollections->currentRow() ? QColor(170, 220, 255) : QColor(100, 155, 255));
    QFont font = g.font();
    font.setPixelSize(12);
    g.setFont(font);
    const int baseline = platform == Platform::MacOSX ? 12 : 15;
    g.drawText(QPoint(3, baseline), listCollections->item(row)->text());
    return true;
}

bool frmMain::filterCollectionsList(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        listCollections_MouseMove(at.x(), at.y());
        return false;
    }
    case QEvent::Leave:
        listCollections_MouseExit();
        return false;
    case QEvent::MouseButtonPress: {
        const auto* click = static_cast<QMouseEvent*>(event);
        const QPoint at = click->position().toPoint();
        const int row = listCollections->indexAt(at).row();
        // Below the last row is past the rows.
        return listCollections_CellClick(row < 0 ? listCollections->count() : row, 0, at.x(), at.y(),
                                         BookmarkList::isContextualClick(*click));
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            listCollections_DoubleClick();
        return false;
    case QEvent::ContextMenu: {
        // Whatever the list does not offer goes nowhere else: the window offers no menu of its own.
        const auto* request = static_cast<QContextMenuEvent*>(event);
        QMenu menu;
        if (listCollections_ConstructContextualMenu(&menu, request->pos().x(), request->pos().y()))
            menu.exec(request->globalPos());
        return true;
    }
    case QEvent::DragEnter:
        // A drag that comes in over blank space has passed over no row yet: the row of an earlier
        // drag (perhaps since removed, or one of the device list's rows) is no target for it.
        CategoryDragOverListIndex = -1;
        event->setAccepted(carriesText(static_cast<QDropEvent*>(event)->mimeData()));
        return true;
    case QEvent::DragMove: {
        const QPoint at = static_cast<QDragMoveEvent*>(event)->position().toPoint();
        event->setAccepted(!listCollections_DragOver(at.x(), at.y()));
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        listCollections_DropObject(drop->mimeData());
        return true;
    }
    default:
        return false;
    }
}

void frmMain::listCollections_MouseMove(int x, int y)
{
    CategoryMouseOverListIndex = listCollections->indexAt(QPoint(x, y)).row();
    listCollections->viewport()->update();
}

void frmMain::listCollections_MouseExit()
{
    CategoryMouseOverListIndex = -1;
    listCollections->viewport()->update();
}

bool frmMain::listCollections_DragOver(int x, int y)
{
    // Blank space below the rows keeps the row dragged over last: the drop goes there.
    const int row = listCollections->indexAt(QPoint(x, y)).row();
    if (row >= 0) {
        CategoryDragOverListIndex = row;
        listCollections->viewport()->update();
    }
    return false;
}

void frmMain::listCollections_DropObject(const QMimeData* drop)
{
    // What joins the collection is the grid's selection, whatever text was dropped.
    if (!carriesText(drop))
        return;
    const int target = CategoryDragOverListIndex;
    // "All Books" holds every book already and is no collection.
    if (target <= 0 || target >= listCollections->count())
        return;
    const int collection = collectionRowIdAt(target);
    for (const int book : selectedBookRowIds())
        modDB::AddComicToCollection(book, collection);
}

void frmMain::listCollections_DoubleClick()
{
    renameSelectedCollection();
}

bool frmMain::listCollections_ConstructContextualMenu(QMenu*, int, int)
{
    // The rows' menus come from the cell click.
    return false;
}

bool frmMain::listCollections_CellClick(int row, int, int, int, bool contextual)
{
    QCoreApplication::processEvents();
    if (row >= listCollections->count())
        return false;
    if (row != listCollections->currentRow()) {
        listCollections->setCurrentRow(row);
        // The grid and the list show the new row before any menu opens.
        QCoreApplication::processEvents();
    }
    if (contextual)
        popUp(row > 0 ? cmmCollection : cmmCollection1);
    return false;
}

void frmMain::cmmCollection_Open()
{
    fillMenu(cmmCollection, {"Rename Collection", "Add Collection", "-", "Remove Collection"}, this,
             [this](const QString& row) { cmmCollection_Action(row); });
}

void frmMain::cmmCollection1_Open()
{
    fillMenu(cmmCollection1, {"Add Collection"}, this,
             [this](const QString& row) { cmmCollection1_Action(row); });
}

void frmMain::cmmCollection_Action(const QString& item)
{
    runFirstMatch(item, {
                            {"Rename Collection", [this] { renameSelectedCollection(); }},
                            {"Add Collection", [this] { AddNewCollection(); }},
                            {"Remove Collection", [this] { MainRemoveCollection(); }},
                        });
}

void frmMain::cmmCollection1_Action(const QString& item)
{
    runFirstMatch(item, {{"Add Collection", [this] { AddNewCollection(); }}});
}

void frmMain::renameSelectedCollection()
{
    const int row = listCollections->currentRow();
    if (row <= 0)
        return;
    frmRenameCategory* dialog = frmRenameCategory::instance();
    dialog->show();
    dialog->txtCategoryName->setText(listCollections->item(row)->text());
    dialog->txtCategoryName->selectAll();
}
