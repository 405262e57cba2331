#include "catalogue/modDBOpening.h"

#include "Logging.h"
#include "catalogue/CaseFoldedLike.h"
#include "catalogue/DataFolder.h"
#include "catalogue/OwnerOnly.h"
#include "catalogue/UserNames.h"
#include "catalogue/modDB.h"
#include "catalogue/modDBImport.h"
#include "controls/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cerrno>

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

// The byte of the log's index that tells whether connections use it, in the engine's unix layer:
// the index's eight lock bytes start at 120 and this one follows them. Every connection using the
// index holds a shared lock on it; the first one to come takes it alone to make the index afresh,
// and one that finds it so taken backs off and tries again.
constexpr off_t kIndexInUseByte = 128;

// Whether another process's connection holds the log's index, open at the descriptor; true where
// it cannot be told. Where the index could be opened for writing, the byte is taken here and held
// until the descriptor is closed after the removal, so that a connection coming to the index
// meanwhile backs off instead of taking up files about to go. Where it could be opened for reading
// only (it has the library's read-only mode, which the engine gives it), no such lock can be taken
// and the lock is only asked about. Either way a connection that opens the log in the very instant
// before it goes keeps that one: only the engine's own lock on the library would keep it off, which
// a read-only run may not be able to take. The locks are the process's own: this one's never show,
// and closing any of its descriptors of the index drops them all, which is why this runs only once
// the program's one connection, TheDB, is closed.
bool heldByAnotherConnection(int index)
{
    struct flock inUse = {};
    inUse.l_type = F_WRLCK;
    inUse.l_whence = SEEK_SET;
    inUse.l_start = kIndexInUseByte;
    inUse.l_len = 1;
    if ((::fcntl(index, F_GETFL) & O_ACCMODE) == O_RDWR)
        return ::fcntl(index, F_SETLK, &inUse) != 0;
    return ::fcntl(index, F_GETLK, &inUse) != 0 || inUse.l_type != F_UNLCK;
}

// Opens the log's index, for writing where the user may, else for reading, never following a link
// nor waiting on what is no regular file; -1 where it cannot be opened or is no regular file.
int openLogIndex(const QString& index)
{
    const QByteArray name = QFile::encodeName(index);
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int descriptor = ::open(name.constData(), O_RDWR | flags);
    if (descriptor < 0)
        descriptor = ::open(name.constData(), O_RDONLY | flags);
    struct stat opened = {};
    if (descriptor >= 0 && (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode))) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Removes the engine's log that the connection made where it holds nothing and no other connection
// uses it, and the log's index with it where the connection made that too. A read-only connection
// cannot have the engine remove them as it closes; left with the library's read-only mode, they
// would keep a later run from writing it. Another program's connection may hold them still (the
// database's shell, a backup tool): it would go on in files no one else finds, and lose its changes
// to the new ones the next connection makes. A log that holds anything is left for the engine to
// take up, and so is one whose index cannot be opened, of which nothing tells whether it is used.
void removeEmptyLog(const QString& path)
{
    const QString log = path + QStringLiteral("-wal");
    if (!madeByTheConnection().contains(log))
        return;
    const QString index = path + QStringLiteral("-shm");
    const int descriptor = openLogIndex(index);
    if (descriptor < 0)
        return;
    if (!heldByAnotherConnection(descriptor) && isEmptyFile(log) && QFile::remove(log) &&
        madeByTheConnection().contains(index))
        QFile::remove(index);
    ::close(descriptor);
}

// Whether the connection's options open the library read-only, read as the driver reads them.
bool opensReadOnly(const QString& options)
{
    const auto parts = QStringView(options).split(u';');
    return std::any_of(parts.begin(), parts.end(),
                       [](QStringView part) { return part.trimmed() == u"QSQLITE_OPEN_READONLY"; });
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
    forgetKeptStatements();
    TheDB().close();
    madeByTheConnection() = filesNotYetMade(path);
    if (const QString inTheWay = sideFileInTheWay(path); !inTheWay.isEmpty()) {
        qCWarning(lcCatalogue) << "cannot open" << path << "-" << inTheWay << "is not a regular file";
        return Connection::Unreadable;
    }
    // The engine would make a missing library readable by everyone, and its side files take the
    // library's mode: the file is made here first, its user's alone, unless something stands there.
    // A failure shows in the engine's open, with its reason.
    if (!opensReadOnly(connectOptionsFor(access)))
        OwnerOnly::makeFile(path);
    TheDB().setDatabaseName(path);
    TheDB().setConnectOptions(connectOptionsFor(access));
    if (!TheDB().open()) {
        qCWarning(lcCatalogue) << "cannot open" << path << TheDB().lastError().text();
        return Connection::Unreadable;
    }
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

// Whose the data folder and the library are, where they are not the run's own user's; empty where
// neither is another's. A data folder that a program run as the superuser left in a user's HOME
// stays the superuser's, and the user's own run can then read none of it.
QString whoseOtherwise()
{
    QStringList whose;
    for (const QString& path : {dataFolderPath(), databasePath()}) {
        struct stat entry = {};
        if (::lstat(QFile::encodeName(path).constData(), &entry) == 0 && entry.st_uid != ::geteuid())
            whose << path + QStringLiteral(" belongs to ") + UserNames::named(entry.st_uid);
    }
    if (whose.isEmpty())
        return {};
    return QStringLiteral(" - ") + whose.join(QStringLiteral(", ")) +
           QStringLiteral(", not to this run's user, ") + UserNames::named(::geteuid());
}

// Leaves whatever stands at the library's place exactly as it is, for the user or a repair tool.
void notConnected(const QString& reason)
{
    TheDB().close();
    qCWarning(lcCatalogue) << "library not connected:" << reason + whoseOtherwise();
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

} // namespace

void InitDB(LibraryAccess access)
{
    for (const QString& folder : {tempFolderPath(), coversFolderPath()}) {
        if (!QFileInfo::exists(folder))
            OwnerOnly::makeFolder(folder);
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
    forgetKeptStatements();
    TheDB().close();
    // A connection that may write the library leaves its log to the engine, which removes it as the
    // last connection closes, and only then.
    if (opensReadOnly(TheDB().connectOptions()))
        removeEmptyLog(path);
    madeByTheConnection().clear();
}

void setConnectOptions(const QString& options)
{
    connectOptions() = options;
}

} // namespace modDB
