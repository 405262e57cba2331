// The library window's commands: the menu bar's items, the toolbar, the grid's context menu, the
// book and collection commands they share, and the search row.
#include "library/frmMain.h"

#include "Logging.h"
#include "catalogue/frmImport.h"
#include "catalogue/modOpenSave.h"
#include "catalogue/theComic.h"
#include "controls/FileDialogs.h"
#include "controls/TolThumbnailView.h"
#include "controls/UrlOpener.h"
#include "library/frmComicInfo.h"
#include "library/frmMainMenus.h"

#include <QAction>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTimer>

namespace {
std::function<void()>& aboutWindow()
{
    static std::function<void()> show;
    return show;
}

// The search row takes this band at the top of the grid's area while it is shown.
constexpr int kSearchRowHeight = 37;
} // namespace

using namespace frmMainMenus;

void frmMain::setMenuPopper(MenuPopper popper)
{
    setPopper(std::move(popper));
}

void frmMain::setAboutWindow(std::function<void()> show)
{
    aboutWindow() = std::move(show);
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
