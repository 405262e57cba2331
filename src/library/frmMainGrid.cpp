// The library window's grid: its fills, its events, and opening a book in a reader.
#include "library/frmMain.h"

#include "Logging.h"
#include "catalogue/Covers.h"
#include "catalogue/GhostScript.h"
#include "catalogue/frmImport.h"
#include "catalogue/theComic.h"
#include "controls/TolThumbnailView.h"
#include "library/GridRows.h"
#include "library/frmMainMenus.h"

#include <QLabel>

#include <utility>

using namespace frmMainMenus;

namespace {
frmMain::ReaderWindows& readerWindows()
{
    static frmMain::ReaderWindows readers;
    return readers;
}

// The collection view's search: plain text found in the name, the publisher or the notes.
bool containsSearch(const modDB::ComicRow& row, const QString& search)
{
    return search.isEmpty() || row.name.contains(search, Qt::CaseInsensitive) ||
           row.publisher.contains(search, Qt::CaseInsensitive) ||
           row.notes.contains(search, Qt::CaseInsensitive);
}
} // namespace

void frmMain::setReaderWindows(ReaderWindows readers)
{
    readerWindows() = std::move(readers);
}

// "All Books" shows every book, a collection its members; no row leaves the grid as it is.
void frmMain::fillGridForRow(int row)
{
    if (row == 0)
        LoadAllComicsToThumbView();
    else if (row > 0)
        LoadComicsForCatToThumbView(collectionRowIdAt(row));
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

void frmMain::LoadAllComicsToThumbView()
{
    m_gridShowsCollection = false;
    const QList<modDB::ComicRow> rows = modDB::ComicRows(modDB::theSearchString);
    fillGrid([&] { showRows(rows); });
}

void frmMain::LoadComicsForCatToThumbView(int collectionRowId)
{
    // The members' rows come in one query: a query a book kept a collection of a thousand books
    // waiting on a thousand queries.
    const QList<modDB::ComicRow> members = modDB::CollectionComicRows(collectionRowId);
    m_gridShowsCollection = true;
    fillGrid([&] {
        for (const modDB::ComicRow& member : members)
            LoadComicToThumbViewFromRowID(member);
        showRows(std::exchange(m_membersToShow, {}));
    });
}

void frmMain::LoadComicToThumbViewFromRowID(const modDB::ComicRow& member)
{
    theThumbnailView->setSuspendDrawing(true);
    // Shown with the fill's other books once its steps are done, while drawing is still suspended:
    // their files are then checked together, on several threads, not one book after another.
    if (containsSearch(member, modDB::theSearchString))
        m_membersToShow.append(member);
}

void frmMain::fillGrid(const std::function<void()>& showBooks)
{
    theThumbnailView->RemoveAllThumbs();
    DisplayedThumbID = -1;
    theThumbnailView->setSuspendDrawing(true);
    showBooks();
    theThumbnailView->setSuspendDrawing(false);
    showResultCount();
}

void frmMain::showRows(const QList<modDB::ComicRow>& rows)
{
    for (const GridRows::Shown& shown : GridRows::shownRows(rows)) {
        const modDB::ComicRow& row = rows[shown.index];
        // A cover the fill read whole (to rewrite it as JPEG) keeps that picture until the next
        // fill, which reads the JPEG like any other.
        if (shown.picture.isNull())
            theThumbnailView->addLazyPicture([file = shown.coverFile] { return Covers::read(file); },
                                             row.name, row.rowId);
        else
            theThumbnailView->AddNewPictureWithDBInfo(shown.picture, row.name, row.rowId);
    }
}

void frmMain::showImportedBook(const theComic& book, const QImage& cover)
{
    // A book the grid shows already came in again for a cover made anew: its tile shows the new
    // cover, in any view, and no second tile is added.
    if (theThumbnailView->replacePictureOfRow(book.dbRowID, cover))
        return;
    // The grid shows what its fill would show now: never a book a collection or the search in
    // force leaves out.
    if (!m_gridShowsCollection && modDB::matchesSearch(book.dbRowID, modDB::theSearchString))
        theThumbnailView->AddNewPictureWithDBInfo(cover, book.Name, book.dbRowID);
}

void frmMain::showResultCount()
{
    lblResults->setText(QString::number(theThumbnailView->PictureCount()) + QStringLiteral(" Results"));
}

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
