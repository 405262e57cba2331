#pragma once

#include "catalogue/modDBOpening.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;
class theComic;

// The library catalogue: the database connection kept for the whole run and the routines that read
// and change the library through it. Every statement binds its values; nothing from a book, a
// path or the user is ever spliced into SQL text.
namespace modDB {

// The connection to the library database, opened by InitDB.
QSqlDatabase& TheDB();

// Whether TheDB is connected to a database.
bool isConnected();

// Runs the prepared statement, or the statement given, on TheDB: a failure is logged with the
// engine's own reason and the statement, and the caller goes on as it does for an empty result.
bool execLogged(QSqlQuery& q);
bool execLogged(QSqlQuery& q, const QString& statement);
// Forgets the statements kept prepared on TheDB, which go with the connection: its opening anew and
// its close.
void forgetKeptStatements();

// The text with every single quote doubled.
QString EscapeQuotes(const QString& text);

// One collection as the collections list shows it.
struct CollectionRow
{
    int rowId = 0;
    QString name;
};
// Every collection, in row id order; none without a connection.
QList<CollectionRow> CollectionRows();

// One bookmarked book as the bookmarks list shows it.
struct BookmarkRow
{
    int rowId = 0;
    QString name;
    int bookmark = 0;
    bool operator==(const BookmarkRow&) const = default;
};
// Every book with a bookmark whose file is still there, in row id order; none without a connection.
// One select that reads only the bookmarked books' entries of an index kept for it, so the list's
// refresh every two seconds costs the same in a library of 30,000 books as in one of 30.
QList<BookmarkRow> BookmarkRows();

// A book's record read from its row, with its pages unpacked into its work folder (null when the
// row is gone or no loader takes its file), or without touching the book file at all. A ZIP book
// may still be unpacking behind the page a reader shows first (WorkFolder::filling).
std::shared_ptr<theComic> ReturnTheComicFromRowID(int rowId);
std::shared_ptr<theComic> ReturnTheComicFromRowIDWithoutPages(int rowId);

// Deletes the book's row only: its memberships, cover file, work folder and book file stay.
void RemoveComicFromDB(int rowId);

// A book's bookmark: 0 (or never set) means none.
void AddUpdateBookmark(int rowId, int bookmark);
int GetBookMarkForComicRowID(int rowId);

// Always BookTypeNone: a row alone does not tell the type; the loader sets it.
int DeterminBookType(const QString& bookName);

// Deletes everything inside a folder, last item first, never following links; the folder stays.
void DeleteFilesFromFolder(const QString& folder);

// The search text the grid fills apply, as typed; empty for no search.
extern QString theSearchString;

// One book as the thumbnail grid shows and searches it.
struct ComicRow
{
    int rowId = 0;
    QString name;
    QString fullPath;
    QString publisher;
    QString notes;
};
// Every book in row id order; with a search text, those whose Name, Publisher, Notes or
// PublishDate holds it, compared as a LIKE pattern (every letter in either case, and % and _ in
// the text standing for any characters and any one character). None without a connection.
QList<ComicRow> ComicRows(const QString& search);
// Whether the search takes the book of that row id, by the condition ComicRows applies: with no
// search text every book is, without asking the database; with one, no book whose row is gone and
// none without a connection.
bool matchesSearch(int rowId, const QString& search);
// The book row ids of a collection's memberships, in the order they were made.
QList<int> CollectionMemberRowIDs(int collectionRowId);
// The rows of a collection's member books, in the order they joined; a member whose book is gone
// is left out. None without a connection.
QList<ComicRow> CollectionComicRows(int collectionRowId);

// Collections. Every change stands committed as soon as its call returns.
// Adds a collection named "Untitled" and returns its row id; 0 when the insert failed, with the
// engine's reason in error (when given) and in the log. Names need not be unique.
int AddNewCollection(QString* error = nullptr);
// Stores the name unchanged, an empty one included; a row id that names nothing changes nothing.
void RenameCollectionAtRowID(int collectionRowId, const QString& name);
// Removes the collection's row only: its memberships stay, naming a row id that is never reused.
void RemoveCollectionAtRowID(int collectionRowId);
// Adds the book to the collection unless it is already there.
void AddComicToCollection(int bookRowId, int collectionRowId);
// Removes the book from the collection only; it stays in the library and in its other collections.
void RemoveComicFromCollection(int bookRowId, int collectionRowId);

// The details of a book that the library window's book-detail fields and the book information
// editor edit, by column; a detail left unset keeps its column.
struct ComicDetails
{
    std::optional<QString> name;      // Name
    std::optional<QString> issue;     // IssueNum
    std::optional<QString> publisher; // Publisher
    std::optional<QString> notes;     // Notes
};
// Stores the details that are set in the book's row, an empty text as "", committed when the call
// returns; false, with the reason logged, when the row could not be written. A row id that names
// no book, or no detail set, changes nothing. The publishing date is not among them and keeps its
// value.
bool UpdateComicDetails(int rowId, const ComicDetails& details);

} // namespace modDB
