#pragma once

#include "Platform.h"
#include "catalogue/modDB.h"
#include "library/BookmarkIcons.h"

#include <QListWidget>

#include <functional>

// The bookmarks list: one 25-pixel row per bookmarked book, its text the book's name, with the
// book's row id and bookmark kept in the row. Its owner paints the rows and answers the clicks;
// the list keeps the books' cover icons.
class BookmarkList : public QListWidget
{
    Q_OBJECT
public:
    explicit BookmarkList(QWidget* parent = nullptr);

    // Shows the rows in order. Only rows that differ from the shown ones change, so a refresh that
    // finds nothing new leaves the items and the scroll position as they are. Afterwards the
    // selected position stays selected while it is below the row count, else row 0 is selected
    // (row 0 too when nothing was selected; none in an empty list).
    void showRows(const QList<modDB::BookmarkRow>& rows);

    // The selected row, -1 for none (a click below the last row selects none).
    int selectedRow() const;
    int rowIdAt(int row) const;
    int bookmarkAt(int row) const;
    // The cover icon of a listed book; null when it has no JPEG cover.
    QImage coverIcon(int rowId) { return m_icons.icon(rowId); }

    // Runs before the list's own handling of every press, with the row pressed (-1 outside the
    // rows) and whether the press is contextual; returning true keeps the press from the list.
    using CellClick = std::function<bool(int row, bool contextual)>;
    void setCellClick(CellClick handler);

    // A contextual click: the secondary button, or the primary one with the Control key held
    // (which Qt reports as the Meta modifier on Mac OS X).
    static bool isContextualClick(const QMouseEvent& event, Platform platform = kBuildPlatform);

signals:
    // A double-click of the primary button, on a row or not; the owner reads the selected row.
    void DoubleClick();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Makes the item show the row; true when it showed something else.
    static bool fill(QListWidgetItem* item, const modDB::BookmarkRow& row);
    QList<int> listedRowIds() const;

    BookmarkIcons m_icons;
    CellClick m_cellClick;
};
