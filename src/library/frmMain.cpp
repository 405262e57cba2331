#include "library/frmMain.h"

#include "Logging.h"
#include "catalogue/frmImport.h"
#include "catalogue/modDB.h"
#include "catalogue/modOpenSave.h"
#include "controls/FileDialogs.h"
#include "controls/TolThumbnailPicture.h"
#include "controls/TolThumbnailView.h"
#include "library/DeviceBox.h"
#include "library/DeviceDetector.h"

#include <QAction>
#include <QCloseEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
const int kGridLeft = 128;

QPointer<frmMain>& theWindow()
{
    static QPointer<frmMain> window;
    return window;
}

// Refills a list with the rows, each row's id kept in its item, and selects the row noted before
// (a negative index counts as 0) when it is still there, else row 0.
template <typename Row> void refill(QListWidget* list, const QList<Row>& rows, bool withAllBooks)
{
    const int noted = std::max(list->currentRow(), 0);
    list->clear();
    if (withAllBooks)
        (new QListWidgetItem(QStringLiteral("All Books"), list))->setData(Qt::UserRole, 0);
    for (const Row& row : rows)
        (new QListWidgetItem(row.name, list))->setData(Qt::UserRole, row.rowId);
    list->setCurrentRow(noted < list->count() ? noted : 0);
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
    resize(740, 380);
    createControls();
    theThumbnailView->Event_Open();
    listCollections_Open();
    Event_Open();
}

void frmMain::createControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    central->installEventFilter(this);

    theThumbnailView = new TolThumbnailView(central);
    theThumbnailView->setObjectName(QStringLiteral("theThumbnailView"));
    theThumbnailView->setGeometry(kGridLeft, 0, 612, 380);
    // Imported books appear in this grid whatever it shows.
    frmImport::setLibraryGrid(theThumbnailView);

    listCollections = new QListWidget(central);
    listCollections->setObjectName(QStringLiteral("listCollections"));
    listCollections->setGeometry(0, 0, 123, 160);
    connect(listCollections, &QListWidget::currentRowChanged, this, &frmMain::listCollections_Change);

    listBookmarks = new QListWidget(central);
    listBookmarks->setObjectName(QStringLiteral("listBookmarks"));
    listBookmarks->setGeometry(0, 165, 123, 215);

    // Left of the window's left edge, out of sight.
    grpDevice = new DeviceBox(central);
    grpDevice->setGeometry(-144, 345, 123, 41);
    connect(grpDevice, &DeviceBox::DropObject, this, &frmMain::grpDevice_DropObject);
    m_devices = new DeviceDetector(this);
    connect(m_devices, &DeviceDetector::KindleMounted, grpDevice, &DeviceBox::KindleMounted);
    connect(m_devices, &DeviceDetector::SonyPR505Mounted, grpDevice, &DeviceBox::SonyPR505Mounted);
    timeKindle = new QTimer(this);
    timeKindle->setObjectName(QStringLiteral("timeKindle"));
    timeKindle->setInterval(1000);
    connect(timeKindle, &QTimer::timeout, this, &frmMain::timeKindle_Action);
    timeKindle->start();
}

void frmMain::Event_Open()
{
    DisplayedThumbID = -1;
}

void frmMain::listCollections_Open()
{
    CurrentCategoryListIndex = -1;
    CategoryDragOverListIndex = -1;
    CategoryMouseOverListIndex = -1;
}

void frmMain::listCollections_Change()
{
    const int row = listCollections->currentRow();
    if (row != CurrentCategoryListIndex)
        CurrentCategoryListIndex = row;
}

void frmMain::timeKindle_Action()
{
    m_devices->poll();
}

void frmMain::grpDevice_DropObject()
{
    QList<int> rowIds;
    for (const int index : theThumbnailView->SelectedThumbs()) {
        if (const auto item = theThumbnailView->ThumbnailPictureAtIndex(index))
            rowIds << item->dbRowID;
    }
    grpDevice->exportBooks(rowIds);
}

void frmMain::RefreshCategoryListFromDB()
{
    refill(listCollections, modDB::CollectionRows(), /*withAllBooks=*/true);
}

void frmMain::RefreshBookmarkListFromDB()
{
    refill(listBookmarks, modDB::BookmarkRows(), /*withAllBooks=*/false);
}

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

// The library window's other File and Help commands take the command and do nothing more until
// the window's book, collection and About work is in place.

bool frmMain::_FileRemoveComic_Action()
{
    return true;
}

bool frmMain::_FileAddCollection_Action()
{
    return true;
}

bool frmMain::_FileRemoveCollection_Action()
{
    return true;
}

bool frmMain::_FileReadComic_Action()
{
    return true;
}

bool frmMain::_FileComicInfo_Action()
{
    return true;
}

bool frmMain::_HelpAbout_Action()
{
    return true;
}

// The grid is locked to all four edges of the window: it keeps its left offset and takes the rest.
bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        const QSize area = centralWidget()->size();
        theThumbnailView->setGeometry(kGridLeft, 0, std::max(area.width() - kGridLeft, 0), area.height());
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    emit closing();
    event->accept();
}
