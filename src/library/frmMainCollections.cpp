// The library window's collections list: its rows, painting, pointer, drags and drops, context
// menus and the rename dialog's openings.
#include "library/frmMain.h"

#include "controls/LibraryPrefs.h"
#include "controls/Prompt.h"
#include "library/ListCellDelegate.h"
#include "library/frmMainMenus.h"
#include "library/frmRenameCategory.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace frmMainMenus;

namespace {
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
} // namespace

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
