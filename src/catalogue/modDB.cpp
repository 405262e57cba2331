#include "catalogue/modDB.h"

#include "Logging.h"
#include "catalogue/CaseFoldedLike.h"
#include "catalogue/DataFolder.h"
#include "catalogue/FolderOwner.h"
#include "catalogue/RecursiveDeleter.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/modDBImport.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <iterator>
#include <map>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modDB {

namespace {

const QString kConnectionName = QStringLiteral("TheDB");

const char* const kSchema[] = {
    "CREATE TABLE Comics (rowid integer NOT NULL PRIMARY KEY AUTOINCREMENT,Name varchar,FullPath varchar, "
    "Publisher varchar, PublishDate varchar, Pages integer, Notes varchar, IssueNum varchar, BookMark "
    "integer)",
    "CREATE TABLE Bookmarks (rowid integer NOT NULL PRIMARY KEY AUTOINCREMENT,comicsDBRowID integer,Page "
    "integer, ThumbnailPic blob)",
    "CREATE TABLE Collections (rowid integer NOT NULL PRIMARY KEY AUTOINCREMENT, Name varchar, Color "
    "varchar)",
    "CREATE TABLE ComicsInCollection (rowid integer NOT NULL PRIMARY KEY AUTOINCREMENT,comicsDBRowID "
    "integer,CollectionsDBRowID integer)",
};

// The bookmarked books in row id order, and nothing else: the index holds only the rows whose
// BookMark is above 0, so the bookmarks list's select reads a few entries instead of the whole
// table, and the import's inserts (no bookmark) never touch it. Libraries made before it existed
// get it when they are opened.
const QString kBookmarkIndex =
    QStringLiteral("CREATE INDEX IF NOT EXISTS ComicsBookmarked ON Comics(rowid) WHERE BookMark > 0");

// Statements run through these: a failure is logged with the engine's own reason and the statement,
// and the caller goes on as it does for an empty result. (The opening's checks log their own.)
void logFailure(const QSqlQuery& q)
{
    qCWarning(lcCatalogue) << "statement failed:" << q.lastQuery() << "-" << q.lastError().text();
}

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

QString& connectOptions()
{
    static QString options;
    return options;
}

// The options of a connection with the access given: a read-only one is opened so by the engine,
// which then refuses every change with its own reason.
QString connectOptionsFor(LibraryAccess access)
{
    if (access == LibraryAccess::ReadWrite)
        return connectOptions();
    return connectOptions() + QStringLiteral(";QSQLITE_OPEN_READONLY");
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

// The engine's files beside the library: its rollback journal, its write-ahead log and the log's
// shared index.
QStringList sideFiles(const QString& path)
{
    QStringList files;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        files << path + QLatin1String(suffix);
    return files;
}

// The first of the engine's side files that stands there as something other than a regular file
// (a pipe, a folder, a device); empty when none does. The engine opens a rollback journal it finds
// for reading, which a pipe would hold for ever, and takes the others over or removes them.
QString sideFileInTheWay(const QString& path)
{
    for (const QString& name : sideFiles(path)) {
        const QFileInfo file(name);
        if (file.exists() && !file.isFile())
            return file.filePath();
    }
    return {};
}

// The database file and the engine's side files that do not exist yet: the ones a creation that
// fails may remove again, as this run made them.
QStringList filesNotYetMade(const QString& path)
{
    QStringList missing;
    for (const QString& name : QStringList{path} + sideFiles(path)) {
        const QFileInfo file(name);
        if (!file.exists() && !file.isSymLink())
            missing << file.filePath();
    }
    return missing;
}

// The files that did not exist when the current connection was opened: the ones it made, which a
// creation that fails and the close may remove again.
QStringList& madeByTheConnection()
{
    static QStringList files;
    return files;
}

// Whether a regular file that holds nothing stands at the path.
bool isEmptyFile(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && !file.isSymLink() && file.size() == 0;
}

// Removes the engine's log that the connection made where it holds nothing, and the log's index
// with it where the connection made that too. A connection that may not write the library cannot
// have the engine remove them as it closes; left with the library's read-only mode, they would keep
// a later run from writing it. Only a run that may write the data folder makes them, which no other
// run is using then; a log that holds anything is left for the engine to take up.
void removeEmptyLog(const QString& path)
{
    const QString log = path + QStringLiteral("-wal");
    if (!madeByTheConnection().contains(log) || !isEmptyFile(log) || !QFile::remove(log))
        return;
    if (const QString index = path + QStringLiteral("-shm"); madeByTheConnection().contains(index))
        QFile::remove(index);
}

// Whether the engine's reason for a statement that could not run is damage it met in the file.
bool isDamage(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xFF; // the primary code of an extended one
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// What came of connecting to the library.
enum class Connection
{
    Made,
    Unreadable, // the engine could not read it: nothing is known of its pages
    Damaged,    // its check found damage, or it holds no database
};

// Says why the library's check did not answer "ok", and whether that is damage. A check that could
// not run at all, for a reason other than damage, says nothing of the library's pages: the engine
// could not read the library as it was opened (its log or the log's index could not be opened or
// made, as beside a link to nothing or in a folder that may not be written).
Connection logFailedCheck(const QSqlQuery& check, const QString& path, LibraryAccess access)
{
    if (check.isValid() || isDamage(check.lastError())) {
        qCWarning(lcCatalogue) << "damaged:" << path
                               << (check.isValid() ? check.value(0).toString() : check.lastError().text());
        return Connection::Damaged;
    }
    qCWarning(lcCatalogue) << "cannot read" << path
                           << (access == LibraryAccess::ReadOnly ? "(opened read-only):" : "-")
                           << check.lastError().text();
    return Connection::Unreadable;
}

// Opens the file as TheDB. The engine "opens" any file, a damaged one included, and fails only at
// the first statement that reaches the damage; its quick check reads every page once, so a
// damaged library is found here and not by the user's first click. Nothing is opened while one of
// the engine's side files is no regular file.
Connection connectTo(const QString& path, LibraryAccess access)
{
    TheDB() = QSqlDatabase::contains(kConnectionName)
                  ? QSqlDatabase::database(kConnectionName, false)
                  : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
    keptStatements().clear();
    TheDB().close();
    madeByTheConnection() = filesNotYetMade(path);
    if (const QString inTheWay = sideFileInTheWay(path); !inTheWay.isEmpty()) {
        qCWarning(lcCatalogue) << "cannot open" << path << "-" << inTheWay << "is not a regular file";
        return Connection::Unreadable;
    }
    TheDB().setDatabaseName(path);
    TheDB().setConnectOptions(connectOptionsFor(access));
    if (!TheDB().open()) {
        qCWarning(lcCatalogue) << "cannot open" << path << TheDB().lastError().text();
        return Connection::Unreadable;
    }
    // Before the engine makes its journal or log, which it gives the library's owner.
    if (madeByTheConnection().contains(path))
        FolderOwner::give(path);
    // Without it the search still runs, ignoring the case of ASCII letters only.
    if (const QString why = CaseFoldedLike::installOn(TheDB()); !why.isEmpty())
        qCWarning(lcCatalogue) << "the search keeps the engine's LIKE:" << why;
    QSqlQuery check(TheDB());
    if (check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
        check.value(0).toString() == QLatin1String("ok"))
        return Connection::Made;
    const Connection failed = logFailedCheck(check, path, access);
    TheDB().close();
    return failed;
}

// Every change to the library is committed on its own as it is made (a collection, each book
// dropped on it, a bookmark), so the cost of a commit sets the pace of every edit. A rollback
// journal with full syncing waits for the disk twice per commit: a drop of 1,000 books takes
// seconds. Write-ahead logging with normal syncing appends each commit to the log without waiting
// for the disk and syncs only when the log is copied back into the database. A committed change
// still survives the program crashing or being killed right after it (the log is in the system's
// hands); only a power failure or a system crash can take back the last commits before the next
// sync, and never leaves the library damaged. The mode is kept in the file, so it is set once the
// file is known to be the library: a file left as it is must stay byte for byte unchanged. A
// read-only connection keeps the file's mode.
void useWriteAheadLog()
{
    QSqlQuery q(TheDB());
    if (!execLogged(q, QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
        q.value(0).toString() != QLatin1String("wal"))
        qCInfo(lcCatalogue) << "the library keeps its journal mode:"
                            << (q.isValid() ? q.value(0).toString() : q.lastError().text());
    execLogged(q, QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// Whether the connected database holds no table at all.
bool holdsNoTables()
{
    QSqlQuery q(TheDB());
    return execLogged(q, QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next() &&
           q.value(0).toInt() == 0;
}

// Whether the file ends within the connected database's first page. The engine makes the file as it
// connects, so a creation cut short (the program killed before the tables were committed) leaves an
// empty file or a first page only; a table list lost in a file with more pages is damage.
bool endsWithinFirstPage(const QString& path)
{
    QSqlQuery q(TheDB());
    return execLogged(q, QStringLiteral("PRAGMA page_size")) && q.next() &&
           QFileInfo(path).size() <= q.value(0).toLongLong();
}

bool createSchema()
{
    if (!TheDB().transaction()) {
        qCWarning(lcCatalogue) << "cannot begin creating the tables:" << TheDB().lastError().text();
        return false;
    }
    QSqlQuery q(TheDB());
    for (const char* statement : kSchema) {
        if (!q.exec(QString::fromLatin1(statement))) {
            qCWarning(lcCatalogue) << "cannot create the tables:" << q.lastError().text();
            TheDB().rollback();
            return false;
        }
    }
    if (TheDB().commit())
        return true;
    qCWarning(lcCatalogue) << "cannot commit the tables:" << TheDB().lastError().text();
    return false;
}

void discardFiles(const QStringList& files)
{
    TheDB().close();
    for (const QString& file : files)
        QFile::remove(file);
}

// Leaves whatever stands at the library's place exactly as it is, for the user or a repair tool.
void notConnected(const QString& reason)
{
    TheDB().close();
    qCWarning(lcCatalogue) << "library not connected:" << reason;
    Prompt::show(QStringLiteral("Database not connected"));
}

// Why the user may not write the file, as the system judges the run's own user; empty when they may.
QString whyNotWritable(const QString& path)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0)
        return {};
    return qt_error_string(errno);
}

// Gives the user's own side file the library's permissions, with the owner's writing added, as the
// engine gives a side file it makes; false when it cannot (the file is another's). The link it may
// be is never followed.
bool makeWritableAsTheLibrary(const QString& name, const QString& path)
{
    struct stat library = {};
    if (::stat(QFile::encodeName(path).constData(), &library) != 0)
        return false;
    const mode_t mode = (library.st_mode & 0777) | S_IRUSR | S_IWUSR;
    if (::fchmodat(AT_FDCWD, QFile::encodeName(name).constData(), mode, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    qCInfo(lcCatalogue) << "made" << name << "writable again, as the library";
    return true;
}

// Why the user may not write the engine's side file beside the library, after making it writable
// where it is their own; empty when they may, or when it stands there as no regular file, which the
// connection refuses with its own reason. A run that opens the library read-only leaves the files
// the engine makes for it with the library's mode of the time; once the library may be written
// again, the engine would take such a file for reading only and refuse every change.
QString whySideFileNotWritable(const QString& name, const QString& path)
{
    struct stat side = {};
    if (::lstat(QFile::encodeName(name).constData(), &side) != 0 || !S_ISREG(side.st_mode))
        return {};
    const QString why = whyNotWritable(name);
    if (why.isEmpty() || !makeWritableAsTheLibrary(name, path))
        return why;
    return whyNotWritable(name);
}

// Why the user may not write the library or one of the engine's side files beside it, naming the
// side file; empty when they may write every one.
QString whyLibraryNotWritable(const QString& path)
{
    if (const QString why = whyNotWritable(path); !why.isEmpty())
        return why;
    for (const QString& name : sideFiles(path)) {
        if (const QString why = whySideFileNotWritable(name, path); !why.isEmpty())
            return name + QStringLiteral(" may not be written: ") + why;
    }
    return {};
}

// The access a run takes to the library. The engine opens a library the user may not write only for
// reading, and says nothing until a change fails: such a run is a read-only one, as one that cannot
// lock its data folder, and the log says so at its start, with the reason.
LibraryAccess accessTo(const QString& path, LibraryAccess wanted)
{
    if (wanted == LibraryAccess::ReadOnly)
        return wanted;
    const QString why = whyLibraryNotWritable(path);
    if (why.isEmpty())
        return wanted;
    qCWarning(lcCatalogue) << "the library" << path << "is read-only -" << why;
    return LibraryAccess::ReadOnly;
}

// A library that cannot take the index (opened read-only) still works: its bookmarks list scans.
void indexBookmarkedBooks()
{
    QSqlQuery q(TheDB());
    execLogged(q, kBookmarkIndex);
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

QSqlDatabase& TheDB()
{
    static QSqlDatabase db;
    return db;
}

bool isConnected()
{
    return TheDB().isValid() && TheDB().isOpen();
}

void InitDB(LibraryAccess access)
{
    for (const QString& folder : {tempFolderPath(), coversFolderPath()}) {
        if (!QFileInfo::exists(folder))
            FolderOwner::makeFolder(folder);
    }
    const QString path = databasePath();
    // A link is judged by itself: one whose target is missing (a drive not mounted) stands for the
    // user's library elsewhere, not for a missing one.
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink()) {
        CreateNewDB(access);
        return;
    }
    // A pipe would hold the engine's first read for ever; a folder or a link to nothing is no file.
    if (!file.isFile()) {
        notConnected(file.isSymLink() && !file.exists()
                         ? path + QStringLiteral(" links to the missing ") + file.symLinkTarget()
                         : path + QStringLiteral(" is not a regular file"));
        return;
    }
    if (const Connection made = connectTo(path, accessTo(path, access)); made != Connection::Made) {
        notConnected(path + (made == Connection::Damaged ? QStringLiteral(" does not open as a database")
                                                         : QStringLiteral(" could not be read")));
        return;
    }
    if (!holdsNoTables()) {
        indexBookmarkedBooks();
        useWriteAheadLog();
        return;
    }
    if (endsWithinFirstPage(path)) {
        CreateNewDB(access);
        return;
    }
    notConnected(path + QStringLiteral(" holds no table but pages beyond its first"));
}

void CreateNewDB(LibraryAccess access)
{
    const QString path = databasePath();
    if (connectTo(path, access) != Connection::Made || !createSchema()) {
        discardFiles(madeByTheConnection());
        Prompt::show(QStringLiteral("Database not created"));
        return;
    }
    indexBookmarkedBooks();
    useWriteAheadLog();
    importWelcomeBook();
}

void closeLibrary()
{
    const QString path = TheDB().databaseName();
    keptStatements().clear();
    TheDB().close();
    removeEmptyLog(path);
    madeByTheConnection().clear();
}

void setConnectOptions(const QString& options)
{
    connectOptions() = options;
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
