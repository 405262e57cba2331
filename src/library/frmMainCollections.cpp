// The library window's collections list: its rows, painting, pointer, drags and drops, context
// menus and the rename dialog's openings.
#include "library/frmMain.h"

#include "controls/LibraryPrefs.h"
#include "controls/Prompt.h"
#include "library/DraggedText.h"
#include "library/ListCellDelegate.h"
#include "library/ListRows.h"
#include "library/frmMainMenus.h"
#include "library/frmRenameCategory.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

using namespace frmMainMenus;
using namespace ListRows;

void frmMain::listCollections_Open()
{
    CurrentCategoryListIndex = -1;
    CategoryDragOverListIndex = -1;
    CategoryMouseOverListIndex = -1;
    // The grid's drag of thumbnails carries text. The list's rows, drags and pointer arrive at its
    // viewport, where the window takes them.
    m_collectionsEvents = std::make_unique<ListEventFilter>(
        listCollections,
        ListEventFilter::Handlers{
            .MouseMove = [this](int x, int y) { listCollections_MouseMove(x, y); },
            .MouseExit = [this] { listCollections_MouseExit(); },
            // A drag that comes in over blank space has passed over no row yet: the row of an
            // earlier drag (perhaps since removed, or one of the device list's rows) is no target.
            .DragEnter = [this] { CategoryDragOverListIndex = -1; },
            .DragOver = [this](int x, int y) { return listCollections_DragOver(x, y); },
            .DropObject = [this](const QMimeData* drop) { listCollections_DropObject(drop); },
            .CellClick =
                [this](int row, int x, int y, bool contextual) {
                    return listCollections_CellClick(row, 0, x, y, contextual);
                },
            .DoubleClick = [this] { listCollections_DoubleClick(); },
            .ConstructContextualMenu =
                [this](QMenu* base, int x, int y) {
                    return listCollections_ConstructContextualMenu(base, x, y);
                },
        });
    m_collectionsEvents->rows()->installEventFilter(this);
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

int frmMain::collectionRowIdAt(int row) const
{
    return listCollections->item(row)->data(Qt::UserRole).toInt();
}

bool frmMain::listCollections_CellBackgroundPaint(QPainter& g, QSize cell, int row, int)
{
    if (!modPrefs::prefUseCustomCollection)
        return false;
    paintRowBackground(g, cell, row == listCollections->currentRow());
    // The pointer's frame lies one pixel inside the selection's on a row that has both.
    if (row == CategoryMouseOverListIndex)
        outlineRounded(g, QRect(2, 2, 116, cell.height() - 4), QColor(100, 100, 150));
    return true;
}

bool frmMain::listCollections_CellTextPaint(QPainter& g, int row, int, int, int, Platform platform)
{
    if (!modPrefs::prefUseCustomCollection)
        return false;
    paintRowText(g, listCollections->item(row)->text(), row == listCollections->currentRow(),
                 platform == Platform::MacOSX ? 12 : 15);
    return true;
}

void frmMain::trackPointer(QListWidget* list, int row)
{
    CategoryMouseOverListIndex = row;
    list->viewport()->update();
}

bool frmMain::trackDrag(QListWidget* list, int x, int y)
{
    // Blank space below the rows keeps the row dragged over last: the drop goes there.
    const int row = rowAt(list, x, y);
    if (row >= 0) {
        CategoryDragOverListIndex = row;
        list->viewport()->update();
    }
    return false;
}

void frmMain::listCollections_MouseMove(int x, int y)
{
    trackPointer(listCollections, rowAt(listCollections, x, y));
}

void frmMain::listCollections_MouseExit()
{
    trackPointer(listCollections, -1);
}

bool frmMain::listCollections_DragOver(int x, int y)
{
    return trackDrag(listCollections, x, y);
}

void frmMain::listCollections_DropObject(const QMimeData* drop)
{
    // What joins the collection is the grid's selection, whatever text was dropped.
    if (!DraggedText::isCarriedBy(drop))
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
