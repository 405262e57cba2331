#include "catalogue/modDB.h"

#include "Logging.h"
#include "catalogue/RecursiveDeleter.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <iterator>
#include <map>

namespace modDB {

namespace {

// Statements run through execLogged: a failure is logged with the engine's own reason and the
// statement. (The opening's checks log their own.)
void logFailure(const QSqlQuery& q)
{
    qCWarning(lcCatalogue) << "statement failed:" << q.lastQuery() << "-" << q.lastError().text();
}

// Statements kept prepared on the current connection, for the routines that run once per book of a
// drop; a statement is prepared once, not for each book. They go with the connection. Never
// destroyed: at the exit Qt's own globals go first, and a statement destroyed after them would
// keep its result for ever.
std::map<QString, QSqlQuery>& keptStatements()
{
    static auto* const kept = new std::map<QString, QSqlQuery>;
    return *kept;
}

// The statement prepared on TheDB; null, with the reason logged, when it cannot be prepared.
QSqlQuery* keptStatement(const QString& statement)
{
    auto& kept = keptStatements();
    auto it = kept.find(statement);
    if (it == kept.end()) {
        QSqlQuery q(TheDB());
        if (!q.prepare(statement)) {
            logFailure(q);
            return nullptr;
        }
        it = kept.emplace(statement, std::move(q)).first;
    }
    return &it->second;
}

// The Comics columns a ComicRow is read from, in the order comicRowAt takes them.
constexpr const char* kComicRowColumns[] = {"rowid", "Name", "FullPath", "Publisher", "Notes"};

ComicRow comicRowAt(const QSqlQuery& q)
{
    static_assert(std::size(kComicRowColumns) == 5);
    return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

// "select" with the ComicRow columns, each named after the prefix (a table's alias and a dot).
QString selectComicRowColumns(const QString& prefix = {})
{
    QStringList columns;
    for (const char* column : kComicRowColumns)
        columns << prefix + QLatin1String(column);
    return QStringLiteral("select ") + columns.join(QStringLiteral(", "));
}

// The all-books search: the books whose Name, Publisher, Notes or PublishDate holds the text as a
// LIKE pattern. A condition for a WHERE clause, with its values bound in order by bindSearch.
const QString kSearchCondition =
    QStringLiteral("(Name LIKE ? OR Publisher LIKE ? OR Notes LIKE ? OR PublishDate LIKE ?)");

void bindSearch(QSqlQuery& q, const QString& search)
{
    const QString pattern = QLatin1Char('%') + search + QLatin1Char('%');
    for (int i = 0; i < 4; ++i)
        q.addBindValue(pattern);
}

// Runs a select of one Comics row by id; positioned on the row when it returns true.
bool selectComicRow(QSqlQuery& q, int rowId)
{
    if (!isConnected())
        return false;
    q.prepare(QStringLiteral("select * from Comics where rowid=?"));
    q.addBindValue(rowId);
    return execLogged(q) && q.next();
}

// The book record of the Comics row a select stands on, without its pages.
std::shared_ptr<theComic> comicAt(const QSqlQuery& q, int rowId)
{
    auto comic = std::make_shared<theComic>();
    comic->dbRowID = rowId;
    // Only an absolute path makes a file reference; a book without one cannot be opened.
    const QString path = q.value(QStringLiteral("FullPath")).toString();
    if (QDir::isAbsolutePath(path))
        comic->File = QDir::cleanPath(path);
    comic->Name = q.value(QStringLiteral("Name")).toString();
    comic->Issue = q.value(QStringLiteral("IssueNum")).toString();
    comic->Publisher = q.value(QStringLiteral("Publisher")).toString();
    comic->ReleaseDate = QDate::fromString(q.value(QStringLiteral("PublishDate")).toString(), Qt::ISODate);
    comic->Notes = q.value(QStringLiteral("Notes")).toString();
    comic->BookType = DeterminBookType(comic->Name);
    return comic;
}

} // namespace

bool execLogged(QSqlQuery& q)
{
    if (q.exec())
        return true;
    logFailure(q);
    return false;
}

bool execLogged(QSqlQuery& q, const QString& statement)
{
    if (q.exec(statement))
        return true;
    logFailure(q);
    return false;
}

void forgetKeptStatements()
{
    keptStatements().clear();
}

QSqlDatabase& TheDB()
{
    static QSqlDatabase db;
    return db;
}

bool isConnected()
{
    return TheDB().isValid() && TheDB().isOpen();
}

QString EscapeQuotes(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('\''), QLatin1String("''"));
}

QList<CollectionRow> CollectionRows()
{
    QList<CollectionRow> rows;
    QSqlQuery q(TheDB());
    if (!isConnected() || !execLogged(q, QStringLiteral("select * from Collections ORDER BY rowid")))
        return rows;
    while (q.next())
        rows.append({q.value(QStringLiteral("rowid")).toInt(), q.value(QStringLiteral("Name")).toString()});
    return rows;
}

QList<BookmarkRow> BookmarkRows()
{
    QList<BookmarkRow> rows;
    QSqlQuery q(TheDB());
    // The condition is the index's own, word for word, so the engine takes the index.
    if (!isConnected() ||
        !execLogged(q, QStringLiteral("select rowid, Name, FullPath, BookMark from Comics WHERE BookMark > 0 "
                                      "ORDER BY rowid")))
        return rows;
    while (q.next()) {
        // Books whose file has gone are left out of the list, not removed from the library.
        if (QFileInfo(q.value(2).toString()).isFile())
            rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(3).toInt()});
    }
    return rows;
}

std::shared_ptr<theComic> ReturnTheComicFromRowIDWithoutPages(int rowId)
{
    QSqlQuery q(TheDB());
    if (!selectComicRow(q, rowId))
        return nullptr;
    return comicAt(q, rowId);
}

std::shared_ptr<theComic> ReturnTheComicFromRowID(int rowId)
{
    QSqlQuery q(TheDB());
    if (!selectComicRow(q, rowId))
        return nullptr;
    // The reader shows the bookmarked page first: the load unpacks it ahead of the rest.
    return modComicHandler::LoadComicFileToRead(comicAt(q, rowId),
                                                q.value(QStringLiteral("BookMark")).toInt());
}

void RemoveComicFromDB(int rowId)
{
    if (!isConnected())
        return;
    QSqlQuery q(TheDB());
    q.prepare(QStringLiteral("DELETE FROM Comics WHERE rowid=?"));
    q.addBindValue(rowId);
    execLogged(q); // a row that is already gone changes nothing, as asked
}

void AddUpdateBookmark(int rowId, int bookmark)
{
    if (!isConnected())
        return;
    QSqlQuery q(TheDB());
    q.prepare(QStringLiteral("UPDATE Comics SET BookMark=? WHERE rowid=?"));
    q.addBindValue(bookmark);
    q.addBindValue(rowId);
    execLogged(q);
}

int GetBookMarkForComicRowID(int rowId)
{
    QSqlQuery q(TheDB());
    if (!selectComicRow(q, rowId))
        return 0;
    return q.value(QStringLiteral("BookMark")).toInt();
}

int DeterminBookType(const QString&)
{
    return BookTypeNone;
}

void DeleteFilesFromFolder(const QString& folder)
{
    RecursiveDeleter().empty(folder);
}

QString theSearchString;

QList<ComicRow> ComicRows(const QString& search)
{
    QList<ComicRow> rows;
    if (!isConnected())
        return rows;
    QSqlQuery q(TheDB());
    q.setForwardOnly(true);
    const QString fromComics = selectComicRowColumns() + QStringLiteral(" from Comics");
    if (search.isEmpty()) {
        q.prepare(fromComics + QStringLiteral(" ORDER BY rowid"));
    } else {
        q.prepare(fromComics + QStringLiteral(" WHERE ") + kSearchCondition +
                  QStringLiteral(" ORDER BY rowid"));
        bindSearch(q, search);
    }
    if (!execLogged(q))
        return rows;
    while (q.next())
        rows.append(comicRowAt(q));
    return rows;
}

bool matchesSearch(int rowId, const QString& search)
{
    if (search.isEmpty())
        return true;
    if (!isConnected())
        return false;
    QSqlQuery q(TheDB());
    q.prepare(QStringLiteral("select rowid from Comics WHERE rowid=? AND ") + kSearchCondition);
    q.addBindValue(rowId);
    bindSearch(q, search);
    return execLogged(q) && q.next();
}

QList<int> CollectionMemberRowIDs(int collectionRowId)
{
    QList<int> ids;
    if (!isConnected())
        return ids;
    QSqlQuery q(TheDB());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "select comicsDBRowID from ComicsInCollection WHERE CollectionsDBRowID=? ORDER BY rowid"));
    q.addBindValue(collectionRowId);
    if (!execLogged(q))
        return ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    return ids;
}

QList<ComicRow> CollectionComicRows(int collectionRowId)
{
    QList<ComicRow> rows;
    if (!isConnected())
        return rows;
    QSqlQuery q(TheDB());
    q.setForwardOnly(true);
    q.prepare(selectComicRowColumns(QStringLiteral("c.")) +
              QStringLiteral(" from ComicsInCollection m JOIN Comics c ON c.rowid = m.comicsDBRowID "
                             "WHERE m.CollectionsDBRowID=? ORDER BY m.rowid"));
    q.addBindValue(collectionRowId);
    if (!execLogged(q))
        return rows;
    while (q.next())
        rows.append(comicRowAt(q));
    return rows;
}

namespace {
// Runs a statement with its values bound in order; false, with the reason logged, when it fails
// or there is no connection.
bool execBound(const QString& statement, const QVariantList& values, QSqlQuery* done = nullptr)
{
    if (!isConnected())
        return false;
    QSqlQuery q(TheDB());
    q.prepare(statement);
    for (const QVariant& value : values)
        q.addBindValue(value);
    const bool ok = execLogged(q);
    if (done)
        *done = std::move(q);
    return ok;
}
} // namespace

int AddNewCollection(QString* error)
{
    QSqlQuery q;
    if (execBound(QStringLiteral("Insert into Collections (Name) Values (?)"), {QStringLiteral("Untitled")},
                  &q))
        return q.lastInsertId().toInt();
    if (error)
        *error = isConnected() ? q.lastError().text() : QStringLiteral("Database not connected");
    return 0;
}

void RenameCollectionAtRowID(int collectionRowId, const QString& name)
{
    // A null text would store NULL; the empty name is stored as empty text.
    const QString stored = name.isNull() ? QStringLiteral("") : name;
    execBound(QStringLiteral("UPDATE Collections SET Name=? WHERE rowid=?"), {stored, collectionRowId});
}

void RemoveCollectionAtRowID(int collectionRowId)
{
    execBound(QStringLiteral("DELETE FROM Collections WHERE rowid=?"), {collectionRowId});
}

void AddComicToCollection(int bookRowId, int collectionRowId)
{
    if (!isConnected())
        return;
    // Test and insert in one statement, so no second membership can slip in between.
    QSqlQuery* add =
        keptStatement(QStringLiteral("Insert into ComicsInCollection (comicsDBRowID,CollectionsDBRowID) "
                                     "SELECT ?,? WHERE NOT EXISTS (SELECT 1 FROM ComicsInCollection "
                                     "WHERE CollectionsDBRowID=? AND comicsDBRowID=?)"));
    if (!add)
        return;
    const int values[] = {bookRowId, collectionRowId, collectionRowId, bookRowId};
    for (int i = 0; i < 4; ++i)
        add->bindValue(i, values[i]);
    execLogged(*add);
}

void RemoveComicFromCollection(int bookRowId, int collectionRowId)
{
    execBound(QStringLiteral("DELETE FROM ComicsInCollection WHERE CollectionsDBRowID=? AND comicsDBRowID=?"),
              {collectionRowId, bookRowId});
}

bool UpdateComicDetails(int rowId, const ComicDetails& details)
{
    const std::pair<const char*, const std::optional<QString>&> columns[] = {{"Name", details.name},
                                                                             {"IssueNum", details.issue},
                                                                             {"Publisher", details.publisher},
                                                                             {"Notes", details.notes}};
    QStringList assignments;
    QVariantList values;
    for (const auto& [column, value] : columns) {
        if (!value)
            continue;
        assignments << QLatin1String(column) + QStringLiteral("=?");
        // A null text would store NULL; empty content is stored as empty text.
        values << (value->isNull() ? QStringLiteral("") : *value);
    }
    if (assignments.isEmpty())
        return true;
    values << rowId;
    return execBound(QStringLiteral("UPDATE Comics SET ") + assignments.join(QLatin1Char(',')) +
                         QStringLiteral(" WHERE rowid=?"),
                     values);
}

} // namespace modDB
