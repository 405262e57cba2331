// The library window's bookmarks list: its rows, painting, clicks and context menu.
#include "library/frmMain.h"

#include "library/ListCellDelegate.h"
#include "library/frmMainMenus.h"

#include <QCoreApplication>
#include <QPainter>

using namespace frmMainMenus;

void frmMain::timerBookmarks_Action()
{
    RefreshBookmarkListFromDB();
}

void frmMain::RefreshBookmarkListFromDB()
{
    listBookmarks->showRows(modDB::BookmarkRows());
}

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
