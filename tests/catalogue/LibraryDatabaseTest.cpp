#include "CatalogueTestSupport.h"
#include "ConnectOptionsGuard.h"
#include "FileBytes.h"
#include "FileSizeLimitGuard.h"
#include "LogCapture.h"
#include "Logging.h"
#include "OrdinaryUserGuard.h"
#include "OtherConnection.h"
#include "PipeFeeder.h"

#include "catalogue/Covers.h"
#include "catalogue/DataFolder.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cerrno>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace modDB;

namespace {
QStringList tableStatements()
{
    QStringList statements;
    QSqlQuery q(TheDB());
    q.exec(QStringLiteral("select sql from sqlite_master where type='table' and name != 'sqlite_sequence' "
                          "order by rowid"));
    while (q.next())
        statements << q.value(0).toString();
    return statements;
}

template <typename Row> QStringList rowsOf(const QList<Row>& rows)
{
    QStringList texts;
    for (const Row& row : rows)
        texts << row.name + QLatin1Char('=') + QString::number(row.rowId);
    return texts;
}
} // namespace

TEST_F(CatalogueTest, NewLibraryHasTheFourTablesAndFoldersAndTheWelcomeBook)
{
    const QString welcome = putWelcomeBook();
    openNewLibrary();
    for (const char* child : {"Temp", "Covers", "TolDB.tdb"})
        EXPECT_TRUE(QFileInfo::exists(dataFolder() + QLatin1Char('/') + QLatin1String(child))) << child;
    EXPECT_EQ(
        tableStatements(),
        QStringList(
            {QStringLiteral("CREATE TABLE Comics (rowid integer NOT NULL PRIMARY KEY AUTOINCREMENT,Name "
                            "varchar,FullPath varchar, Publisher varchar, PublishDate varchar, Pages "
                            "integer, Notes varchar, IssueNum varchar, BookMark integer)"),
             QStringLiteral("CREATE TABLE Bookmarks (rowid integer NOT NULL PRIMARY KEY "
                            "AUTOINCREMENT,comicsDBRowID integer,Page integer, ThumbnailPic blob)"),
             QStringLiteral("CREATE TABLE Collections (rowid integer NOT NULL PRIMARY KEY "
                            "AUTOINCREMENT, Name varchar, Color varchar)"),
             QStringLiteral("CREATE TABLE ComicsInCollection (rowid integer NOT NULL PRIMARY KEY "
                            "AUTOINCREMENT,comicsDBRowID integer,CollectionsDBRowID integer)")}));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(libraryPaths(), QStringList{welcome});
    EXPECT_TRUE(QFileInfo::exists(CoverFilePath(1)));
}

TEST_F(CatalogueTest, NewLibraryWithoutWelcomeBookIsEmpty)
{
    openNewLibrary();
    EXPECT_TRUE(libraryPaths().isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(CatalogueTest, ExistingLibraryOpensUnchanged)
{
    openNewLibrary();
    const int id = insertBook(QStringLiteral("Kept"), QStringLiteral("/books/kept.cbz"));
    TheDB().close();
    putWelcomeBook();

    InitDB();
    EXPECT_TRUE(isConnected());
    EXPECT_EQ(libraryPaths(), QStringList{QStringLiteral("/books/kept.cbz")});
    EXPECT_TRUE(prompts.isEmpty());
    auto comic = ReturnTheComicFromRowIDWithoutPages(id);
    ASSERT_TRUE(comic);
    EXPECT_EQ(comic->Name, QStringLiteral("Kept"));
}

TEST_F(CatalogueTest, UnreadableLibraryIsNotConnectedAndGivesNoRows)
{
    QDir().mkpath(dataFolder());
    QFile garbage(dataFolder() + QStringLiteral("/TolDB.tdb"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    putWelcomeBook();

    InitDB();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Database not connected")});
    EXPECT_FALSE(isConnected());
    EXPECT_FALSE(QFileInfo::exists(CoverFilePath(1)));
    EXPECT_TRUE(CollectionRows().isEmpty());
    EXPECT_TRUE(BookmarkRows().isEmpty());
    EXPECT_EQ(GetBookMarkForComicRowID(1), 0);
    EXPECT_FALSE(ReturnTheComicFromRowID(1));
}

TEST_F(CatalogueTest, FailedCreationLeavesNoFileAndNextStartRetries)
{
    // The engine cannot write its journal where a folder stands, so the tables cannot be made.
    QDir().mkpath(dataFolder() + QStringLiteral("/TolDB.tdb-journal"));
    putWelcomeBook();
    InitDB();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Database not created")});
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/TolDB.tdb")));
    EXPECT_FALSE(QFileInfo::exists(CoverFilePath(1))) << "no import may run against a missing database";

    QDir(dataFolder()).rmdir(QStringLiteral("TolDB.tdb-journal"));
    prompts.clear();
    InitDB();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(isConnected());
    EXPECT_EQ(tableStatements().size(), 4);
}

TEST_F(CatalogueTest, CreationCutShortIsMadeAgainAtTheNextStart)
{
    // The program was killed after the engine made the file and before the tables were committed.
    QDir().mkpath(dataFolder());
    QFile(dataFolder() + QStringLiteral("/TolDB.tdb")).open(QIODevice::WriteOnly);
    const QString welcome = putWelcomeBook();
    InitDB();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(isConnected());
    EXPECT_EQ(tableStatements().size(), 4);
    EXPECT_EQ(libraryPaths(), QStringList{welcome});
}

namespace {
// The big-endian page size of a database file's header (1 stands for 65536).
int pageSizeOf(const QByteArray& file)
{
    const int size = static_cast<unsigned char>(file[16]) << 8 | static_cast<unsigned char>(file[17]);
    return size == 1 ? 65536 : size;
}

// The first page's table list replaced by an empty table leaf, the rest of the page zeroed, as a
// crashed disk can leave it: every row is still on the pages after it.
QByteArray withTableListLost(QByteArray file)
{
    const int page = pageSizeOf(file);
    const char emptyLeaf[8] = {0x0D, 0, 0, 0, 0, char(page >> 8 & 0xFF), 0, 0};
    file.replace(100, 8, emptyLeaf, 8);
    file.replace(108, page - 108, QByteArray(page - 108, '\0'));
    return file;
}

// The second half of page 2 written over, as by a write cut off by a power failure.
QByteArray withPageTwoTorn(QByteArray file)
{
    const int page = pageSizeOf(file);
    file.replace(page + page / 2, page / 2, QByteArray(page / 2, char(0xA5)));
    return file;
}

} // namespace

TEST_F(CatalogueTest, DamagedLibraryIsNeverWipedOrDeleted)
{
    // A library of 300 books: the table list on page 1, the rows on the pages after it.
    openNewLibrary();
    ASSERT_TRUE(TheDB().transaction()); // one write to the disk, not 300
    for (int i = 1; i <= 300; ++i)
        insertBook(QStringLiteral("Book %1 of a long series").arg(i),
                   QStringLiteral("/home/reader/Books/Series/Book %1.cbz").arg(i));
    ASSERT_TRUE(TheDB().commit());
    TheDB().close();
    const QString path = dataFolder() + QStringLiteral("/TolDB.tdb");
    const QByteArray library = bytesOf(path);
    ASSERT_GT(library.size(), 10 * pageSizeOf(library));
    QByteArray onePage;
    {
        QFile::remove(path);
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("onePage"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=7")); // writes the first page only
        db.close();
        onePage = bytesOf(path);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("onePage"));
    ASSERT_EQ(onePage.size(), pageSizeOf(onePage));

    enum Kind
    {
        File,
        Link,
        Folder,
        Pipe
    };
    struct Case
    {
        const char* label;
        Kind kind;
        QByteArray bytes;
        bool readOnly;
        const char* prompt; // null for none: the library was made anew
        // Where the kind stands: the library's place, or one of the engine's files beside it, the
        // library then holding the bytes.
        const char* sideFile = "";
    };
    const Case cases[] = {
        {"0 bytes", File, "", false, nullptr},
        {"one page, no table", File, onePage, false, nullptr},
        {"0 bytes, read-only", File, "", true, "Database not created"},
        {"table list lost", File, withTableListLost(library), false, "Database not connected"},
        {"table list lost, read-only", File, withTableListLost(library), true, "Database not connected"},
        {"page 2 torn", File, withPageTwoTorn(library), false, "Database not connected"},
        {"link to nothing", Link, "", false, "Database not connected"},
        {"a folder", Folder, "", false, "Database not connected"},
        {"a pipe", Pipe, "", false, "Database not connected"},
        {"a pipe for its journal", Pipe, library, false, "Database not connected", "-journal"},
        {"a pipe for its log", Pipe, library, false, "Database not connected", "-wal"},
        {"a pipe for its log's index", Pipe, library, false, "Database not connected", "-shm"},
    };
    const QString target = home() + QStringLiteral("/unmounted/TolDB.tdb");
    putWelcomeBook();
    const QString covers = dataFolder() + QStringLiteral("/Covers");
    for (const Case& c : cases) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        QDir(path).removeRecursively();
        QDir(covers).removeRecursively();
        prompts.clear();
        const QString at = path + QLatin1String(c.sideFile);
        if (at != path)
            writeBytes(path, c.bytes);
        // The engine would wait for ever for a writer to a pipe it opens for reading: this one has
        // a writer waiting, so the test ends and tells whether the pipe was opened.
        std::optional<PipeFeeder> pipe;
        switch (c.kind) {
        case File:
            writeBytes(at, c.bytes);
            break;
        case Link:
            ASSERT_TRUE(QFile::link(target, at));
            break;
        case Folder:
            ASSERT_TRUE(QDir().mkdir(at));
            break;
        case Pipe:
            pipe.emplace(at, QByteArray());
            ASSERT_TRUE(pipe->made());
            break;
        }
        // The engine opens a file it may not write read-only; the superuser may write any file, so
        // the connection is made read-only as well as the file.
        if (c.readOnly)
            QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        {
            const ConnectOptionsGuard options(c.readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY")
                                                         : QString());
            InitDB();
        }
        EXPECT_EQ(prompts, c.prompt ? QStringList{QLatin1String(c.prompt)} : QStringList{}) << c.label;
        EXPECT_EQ(isConnected(), !c.prompt) << c.label;
        if (!c.prompt) {
            EXPECT_EQ(tableStatements().size(), 4) << c.label;
            continue;
        }
        EXPECT_TRUE(QDir(covers).isEmpty()) << c.label << ": no import may run";
        if (at != path) {
            EXPECT_EQ(bytesOf(path), c.bytes) << c.label << ": the library stays as it was";
        }
        const QFileInfo left(at);
        switch (c.kind) {
        case File:
            EXPECT_TRUE(left.isFile()) << c.label;
            EXPECT_EQ(bytesOf(path), c.bytes) << c.label;
            break;
        case Link:
            EXPECT_TRUE(left.isSymLink()) << c.label;
            EXPECT_EQ(left.symLinkTarget(), target) << c.label;
            EXPECT_FALSE(QFileInfo::exists(target)) << c.label;
            break;
        case Folder:
            EXPECT_TRUE(left.isDir()) << c.label;
            break;
        case Pipe:
            EXPECT_FALSE(left.isFile() || left.isDir()) << c.label;
            EXPECT_TRUE(left.exists()) << c.label;
            EXPECT_FALSE(pipe->opened()) << c.label << ": the pipe is never opened";
            break;
        }
        TheDB().close();
    }
}

// An intact library whose check cannot run at all is not called damaged: the log says that it could
// not be read, and the engine's reason. What the check finds wrong is still called damage.
TEST_F(CatalogueTest, ALibraryThatCannotBeReadIsNotLoggedAsDamaged)
{
    // A library in write-ahead mode whose log was put back and removed when it was closed.
    openNewLibrary();
    for (int i = 1; i <= 20; ++i)
        insertBook(QStringLiteral("Book %1").arg(i), QStringLiteral("/books/Book %1.cbz").arg(i));
    TheDB().close();
    const QString path = dataFolder() + QStringLiteral("/TolDB.tdb");
    const QString log = path + QStringLiteral("-wal");
    const QByteArray library = bytesOf(path);
    ASSERT_EQ(library[18], 2) << "the library is not in write-ahead mode";
    ASSERT_FALSE(QFileInfo::exists(log));

    struct Case
    {
        const char* label;
        QByteArray bytes;
        bool logLinkedToNothing;
        // The data folder may not be written and the library is opened read-only, as by a run that
        // cannot lock the folder: the engine can make neither its log nor the log's index.
        bool readOnlyFolder;
        const char* logged; // the start of the line that says why the library was not connected
        const char* summed; // how the line that says it was not connected ends
    };
    const char* const unreadable = " could not be read";
    const char* const damaged = " does not open as a database";
    const Case cases[] = {
        {"its log a link to nothing", library, true, false, "cannot read", unreadable},
        {"a read-only folder without the log", library, false, true, "cannot read", unreadable},
        {"page 2 torn", withPageTwoTorn(library), false, false, "damaged:", damaged},
        {"not a database", QByteArray(4096, 'x'), false, false, "damaged:", damaged},
    };
    const QString target = home() + QStringLiteral("/unmounted/TolDB.tdb-wal");
    for (const Case& c : cases) {
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        writeBytes(path, c.bytes);
        if (c.logLinkedToNothing) {
            ASSERT_TRUE(QFile::link(target, log));
        }
        prompts.clear();
        const LogCapture captured("quarvel.catalogue");
        {
            const QFile::Permissions was = QFile::permissions(dataFolder());
            if (c.readOnlyFolder) {
                QFile::setPermissions(dataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                        QFileDevice::ReadOther | QFileDevice::ExeOther);
                // Made its owner's alone, the library is one this user may read all the same (the
                // superuser's group, which it keeps, included).
                QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther);
            }
            // The superuser writes in any folder: the run that meets this one is an ordinary user's.
            std::optional<OrdinaryUserGuard> ordinary;
            if (c.readOnlyFolder)
                ordinary.emplace(path);
            InitDB(c.readOnlyFolder ? LibraryAccess::ReadOnly : LibraryAccess::ReadWrite);
            ordinary.reset();
            QFile::setPermissions(dataFolder(), was);
        }
        EXPECT_EQ(prompts, QStringList{QStringLiteral("Database not connected")}) << c.label;
        EXPECT_FALSE(isConnected()) << c.label;
        EXPECT_EQ(bytesOf(path), c.bytes) << c.label << ": the library stays as it was";
        EXPECT_FALSE(QFileInfo::exists(target)) << c.label << ": the log was made through its link";
        const QStringList why =
            captured.warnings.filter(QRegularExpression(QStringLiteral("^(damaged|cannot)")));
        ASSERT_EQ(why.size(), 1) << c.label << ": "
                                 << captured.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(why[0].startsWith(QLatin1String(c.logged))) << c.label << ": " << why[0].toStdString();
        EXPECT_TRUE(why[0].contains(path)) << c.label << ": " << why[0].toStdString();
        if (c.readOnlyFolder) {
            EXPECT_TRUE(why[0].contains(QLatin1String("read-only")))
                << c.label << ": " << why[0].toStdString();
        }
        const QStringList summed = captured.warnings.filter(QStringLiteral("library not connected:"));
        EXPECT_EQ(
            summed,
            QStringList{QStringLiteral("library not connected: \"%1%2\"").arg(path, QLatin1String(c.summed))})
            << c.label << ": " << summed.join(QLatin1Char('\n')).toStdString();
        QFile::remove(log);
    }
}

// A library file the user may not write, in a data folder they may, is opened only for reading:
// the run is a read-only one, as one that cannot lock its data folder, and the log says so at the
// start, with the reason. Its books read as before and a change fails, whether the engine's log
// stands beside it (as a run cut short leaves it) or the engine makes it in the folder.
TEST_F(CatalogueTest, ALibraryTheUserMayNotWriteIsSaidToBeReadOnlyAtTheStart)
{
    openNewLibrary();
    const int id = insertBook(QStringLiteral("Kept"), QStringLiteral("/books/kept.cbz"));
    TheDB().close();
    const QString path = dataFolder() + QStringLiteral("/TolDB.tdb");
    const QByteArray library = bytesOf(path);
    const QFile::Permissions was = QFile::permissions(dataFolder());
    for (const bool logStands : {true, false}) {
        SCOPED_TRACE(logStands ? "the engine's log beside it" : "no log beside it");
        prompts.clear();
        // Another connection keeps the engine's log open, which the user may write.
        const QString other = QStringLiteral("other");
        std::optional<QSqlDatabase> keeper;
        if (logStands) {
            keeper = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            keeper->setDatabaseName(path);
            ASSERT_TRUE(keeper->open());
            ASSERT_TRUE(QSqlQuery(*keeper).exec(QStringLiteral("select count(*) from Comics")));
            for (const char* suffix : {"-wal", "-shm"})
                ASSERT_TRUE(QFile::setPermissions(path + QLatin1String(suffix), QFile::Permissions(0x6666)));
        }
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
        // The folder may be written by its owner and by the ordinary user the superuser is judged
        // as, whom the bits of the superuser's own group still judge.
        ASSERT_TRUE(QFile::setPermissions(dataFolder(), was | QFileDevice::WriteGroup |
                                                            QFileDevice::ExeGroup | QFileDevice::WriteOther |
                                                            QFileDevice::ExeOther));
        const LogCapture captured("quarvel.catalogue");
        {
            // The superuser may write any file: the run that meets this one is an ordinary user's.
            const OrdinaryUserGuard ordinary(path);
            InitDB();
            AddUpdateBookmark(id, 5);
        }
        QFile::setPermissions(dataFolder(), was);
        const QStringList said = captured.warnings.filter(QStringLiteral("is read-only"));
        ASSERT_EQ(said.size(), 1) << captured.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(said[0].contains(path)) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QLatin1String("Permission denied"))) << said[0].toStdString();
        EXPECT_TRUE(isConnected());
        EXPECT_EQ(libraryPaths(), QStringList{QStringLiteral("/books/kept.cbz")});
        EXPECT_EQ(GetBookMarkForComicRowID(id), 0) << "a change was stored";
        EXPECT_TRUE(prompts.isEmpty());
        TheDB().close();
        keeper.reset();
        QSqlDatabase::removeDatabase(other);
        EXPECT_EQ(bytesOf(path), library) << "the library stays as it was";
    }
}

namespace {
const QFile::Permissions kEveryoneReads =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
const QFile::Permissions kEveryoneWrites =
    kEveryoneReads | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// Lets the user write the folder, as its owner or as the ordinary user the superuser is judged as,
// whom the bits of the superuser's own group still judge.
bool letWrite(const QString& folder)
{
    return QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::WriteOther |
                                             QFileDevice::ExeOther);
}

// Reads the library as a run that may not write it does: the engine makes its log and the log's
// index beside it with the library's read-only mode, and cannot remove them as it closes.
void readAsAReadOnlyRun(const QString& path)
{
    const QString name = QStringLiteral("read-only run");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("select count(*) from Comics")));
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

// A library of one book that a read-only run read, by the user or else by the superuser, and that
// the user may write again: the engine left its log and the log's index beside it, with the
// library's read-only mode of the time.
class SideFilesLeft : public CatalogueTest
{
protected:
    // The book's row id.
    int leftByAReadOnlyRun(bool byTheUser)
    {
        openNewLibrary();
        const int id = insertBook(QStringLiteral("Kept"), QStringLiteral("/books/kept.cbz"));
        TheDB().close();
        EXPECT_TRUE(letWrite(dataFolder()));
        EXPECT_TRUE(QFile::setPermissions(path, kEveryoneReads));
        {
            std::optional<OrdinaryUserGuard> ordinary;
            if (byTheUser)
                ordinary.emplace(path);
            readAsAReadOnlyRun(path);
        }
        for (const char* suffix : {"-wal", "-shm"})
            EXPECT_EQ(QFile::permissions(path + QLatin1String(suffix)) & kEveryoneWrites, kEveryoneReads)
                << suffix;
        EXPECT_TRUE(QFile::setPermissions(path, kEveryoneWrites));
        return id;
    }

    const QString path = dataFolder() + QStringLiteral("/TolDB.tdb");
};

// Once the user may write the library again, a run changes it, whatever a read-only run of theirs
// left beside it: the engine's files it left read-only are made writable at the start.
TEST_F(SideFilesLeft, OfTheUsersOwnAreMadeWritableOnceTheLibraryIs)
{
    const int id = leftByAReadOnlyRun(/*byTheUser=*/true);
    const LogCapture captured("quarvel.catalogue");
    {
        const OrdinaryUserGuard ordinary(path);
        InitDB();
        AddUpdateBookmark(id, 5);
    }
    EXPECT_TRUE(captured.warnings.filter(QStringLiteral("is read-only")).isEmpty())
        << captured.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(GetBookMarkForComicRowID(id), 5) << "the change was not stored";
    EXPECT_EQ(libraryPaths(), QStringList{QStringLiteral("/books/kept.cbz")});
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_TRUE(QFile::permissions(path + QLatin1String(suffix)) & QFileDevice::WriteOwner) << suffix;
}

// A side file the user may not write and cannot make writable (another's) keeps the run a read-only
// one, which the log says at the start, naming the file; the library reads as before.
TEST_F(SideFilesLeft, OfAnothersKeepTheRunReadOnlyNamingThem)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can leave a file beside the library that is not the user's";
    const int id = leftByAReadOnlyRun(/*byTheUser=*/false);
    const QByteArray library = bytesOf(path);
    const LogCapture captured("quarvel.catalogue");
    {
        const OrdinaryUserGuard ordinary(path);
        InitDB();
        AddUpdateBookmark(id, 5);
    }
    const QStringList said = captured.warnings.filter(QStringLiteral("is read-only"));
    ASSERT_EQ(said.size(), 1) << captured.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said[0].contains(path + QStringLiteral("-wal may not be written: Permission denied")))
        << said[0].toStdString();
    EXPECT_TRUE(isConnected());
    EXPECT_EQ(libraryPaths(), QStringList{QStringLiteral("/books/kept.cbz")});
    EXPECT_EQ(GetBookMarkForComicRowID(id), 0) << "a change was stored";
    TheDB().close();
    EXPECT_EQ(bytesOf(path), library) << "the library stays as it was";
}

// A library of one book, closed, in a data folder the user may write, and the ordinary user the
// superuser is judged as too: a test opens it and closes it as a run does.
class LibraryClose : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        openNewLibrary();
        insertBook(QStringLiteral("Kept"), QStringLiteral("/books/kept.cbz"));
        TheDB().close();
        ASSERT_TRUE(letWrite(dataFolder()));
    }

    const QString path = dataFolder() + QStringLiteral("/TolDB.tdb");
    const QStringList logAndIndex = {path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
};

// The close of a read-only run removes the engine's log and its index that it made, which hold
// nothing, so that none is left with the library's read-only mode; what stood beside the library
// before the run is left as it was, a log holding changes above all.
TEST_F(LibraryClose, TheCloseOfAReadOnlyRunRemovesOnlyTheEmptyLogItMade)
{
    enum class Before
    {
        Nothing,
        AnEmptyLogLeft, // by a read-only run cut short
        ALogOfChanges,  // by a run that writes the library, still open
    };
    const struct
    {
        const char* label;
        Before before;
    } cases[] = {
        {"nothing beside the library", Before::Nothing},
        {"an empty log left before", Before::AnEmptyLogLeft},
        {"a log of changes beside it", Before::ALogOfChanges},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& file : logAndIndex)
            QFile::remove(file);
        ASSERT_TRUE(QFile::setPermissions(path, kEveryoneWrites));
        const QString writer = QStringLiteral("writer");
        std::optional<QSqlDatabase> writing;
        if (c.before == Before::ALogOfChanges) {
            writing = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writer);
            writing->setDatabaseName(path);
            ASSERT_TRUE(writing->open());
            QSqlQuery change(*writing);
            ASSERT_TRUE(change.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
            ASSERT_TRUE(change.exec(QStringLiteral("Insert into Comics (Name) Values ('Changed')")));
        }
        ASSERT_TRUE(QFile::setPermissions(path, kEveryoneReads));
        if (c.before == Before::AnEmptyLogLeft)
            readAsAReadOnlyRun(path);
        const QByteArray log = bytesOf(logAndIndex[0]);
        const QByteArray library = bytesOf(path);
        {
            const OrdinaryUserGuard ordinary(path);
            InitDB();
            ASSERT_TRUE(isConnected());
            closeLibrary();
        }
        EXPECT_FALSE(isConnected());
        EXPECT_EQ(bytesOf(path), library) << "the library was changed";
        for (const QString& file : logAndIndex)
            EXPECT_EQ(QFileInfo::exists(file), c.before != Before::Nothing) << file.toStdString();
        EXPECT_EQ(bytesOf(logAndIndex[0]), log) << "the log was changed";
        writing.reset();
        QSqlDatabase::removeDatabase(writer);
    }
}

namespace {
// The books of the name that a connection of its own reads in the library.
int booksNamed(const QString& path, const QString& name)
{
    const QString reader = QStringLiteral("fresh reader");
    int books = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.prepare(QStringLiteral("select count(*) from Comics where Name = ?"))) {
            q.addBindValue(name);
            if (q.exec() && q.next())
                books = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(reader);
    return books;
}
} // namespace

// Another program's connection (the database's shell, a backup tool) holds the library open across
// the quit: the close leaves the engine's log and its index to it, though this run made them and
// they hold nothing, whether the run may write the library or only read it, and where it may read
// the index only. A change the other connection commits afterwards is there for the next one.
TEST_F(LibraryClose, TheCloseLeavesTheLogToAnotherProgramsConnection)
{
    const struct
    {
        const char* label;
        LibraryAccess access;
        // Whether the user may write the library, and so the log and its index the run makes with
        // its mode; the other program's connection changes the library only where they may.
        bool mayWrite;
    } cases[] = {
        {"a run that may write the library", LibraryAccess::ReadWrite, true},
        {"a read-only run", LibraryAccess::ReadOnly, true},
        {"a read-only run on a library the user may not write", LibraryAccess::ReadOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& file : logAndIndex)
            QFile::remove(file);
        ASSERT_TRUE(QFile::setPermissions(path, c.mayWrite ? kEveryoneWrites : kEveryoneReads));
        // The superuser may write any file: the run that may not is an ordinary user's.
        const auto asTheRun = [&](const std::function<void()>& step) {
            std::optional<OrdinaryUserGuard> ordinary;
            if (!c.mayWrite)
                ordinary.emplace(path);
            step();
        };
        asTheRun([&] { InitDB(c.access); });
        ASSERT_TRUE(isConnected());
        for (const QString& file : logAndIndex)
            ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString() << " was not made by the run";
        OtherConnection other(path);
        const QString read = other.read();
        ASSERT_TRUE(read.startsWith(QLatin1String("books "))) << read.toStdString();
        asTheRun([] { closeLibrary(); });
        EXPECT_FALSE(isConnected());
        for (const QString& file : logAndIndex)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString() << " was removed";
        if (!c.mayWrite)
            continue;
        const QString name = QStringLiteral("Committed after the close of ") + QLatin1String(c.label);
        ASSERT_EQ(other.insert(name), QStringLiteral("inserted"));
        EXPECT_EQ(booksNamed(path, name), 1) << "the other connection's change was lost";
    }
}

TEST(EscapeQuotes, DoublesEverySingleQuote)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"plain", "plain"}, {"Bob's", "Bob''s"}, {"''", "''''"}, {"'a'", "''a''"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(EscapeQuotes(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(CatalogueTest, RowIdsStartAtOneAndAreNeverReused)
{
    openNewLibrary();
    EXPECT_EQ(insertBook(QStringLiteral("a"), QStringLiteral("/a.cbz")), 1);
    const int newest = insertBook(QStringLiteral("b"), QStringLiteral("/b.cbz"));
    RemoveComicFromDB(newest);
    EXPECT_EQ(insertBook(QStringLiteral("c"), QStringLiteral("/c.cbz")), newest + 1);
}

TEST_F(CatalogueTest, RowReaderKeepsHostileValuesAsTheyAre)
{
    openNewLibrary();
    const QString path = QStringLiteral("/books/Bob's \"best\"; $(rm -rf x) -- %d.cbz");
    const int id = insertBook(QStringLiteral("Bob's Book"), path);
    QSqlQuery q(TheDB());
    q.prepare(
        QStringLiteral("UPDATE Comics SET Publisher=?, IssueNum=?, Notes=?, PublishDate=? WHERE rowid=?"));
    for (const QVariant& v :
         {QVariant(QStringLiteral("P'ub")), QVariant(QStringLiteral("7")), QVariant(QStringLiteral("n")),
          QVariant(QStringLiteral("2008-05-06")), QVariant(id)})
        q.addBindValue(v);
    ASSERT_TRUE(q.exec());

    auto comic = ReturnTheComicFromRowIDWithoutPages(id);
    ASSERT_TRUE(comic);
    EXPECT_EQ(comic->dbRowID, id);
    EXPECT_EQ(comic->File, path);
    EXPECT_EQ(comic->Name, QStringLiteral("Bob's Book"));
    EXPECT_EQ(comic->Publisher, QStringLiteral("P'ub"));
    EXPECT_EQ(comic->Issue, QStringLiteral("7"));
    EXPECT_EQ(comic->Notes, QStringLiteral("n"));
    EXPECT_EQ(comic->ReleaseDate, QDate(2008, 5, 6));
    EXPECT_EQ(comic->BookType, BookTypeNone);
    EXPECT_TRUE(comic->Pages.empty());
}

TEST_F(CatalogueTest, BookWithoutAnAbsolutePathCannotBeOpened)
{
    openNewLibrary();
    for (const QString& path : {QString(), QStringLiteral("relative/book.cbz")}) {
        const int id = insertBook(QStringLiteral("x"), path);
        auto comic = ReturnTheComicFromRowIDWithoutPages(id);
        ASSERT_TRUE(comic);
        EXPECT_TRUE(comic->File.isEmpty()) << path.toStdString();
        EXPECT_FALSE(ReturnTheComicFromRowID(id)) << path.toStdString();
    }
}

TEST_F(CatalogueTest, BookmarksAndRemoval)
{
    openNewLibrary();
    const int id = insertBook(QStringLiteral("a"), QStringLiteral("/a.cbz"));
    EXPECT_EQ(GetBookMarkForComicRowID(id), 0) << "never bookmarked";
    AddUpdateBookmark(id, 5);
    EXPECT_EQ(GetBookMarkForComicRowID(id), 5);
    AddUpdateBookmark(id, 0);
    EXPECT_EQ(GetBookMarkForComicRowID(id), 0) << "cleared";
    AddUpdateBookmark(id + 100, 3);
    EXPECT_EQ(GetBookMarkForComicRowID(id + 100), 0) << "no row, nothing stored";

    ASSERT_TRUE(WriteCoverFile(id, QImage(10, 10, QImage::Format_RGB32), "JPEG"));
    RemoveComicFromDB(id);
    EXPECT_FALSE(ReturnTheComicFromRowIDWithoutPages(id));
    EXPECT_FALSE(ReturnTheComicFromRowID(id));
    EXPECT_EQ(GetBookMarkForComicRowID(id), 0);
    EXPECT_TRUE(QFileInfo::exists(CoverFilePath(id))) << "the cover stays";
}

TEST_F(CatalogueTest, CollectionAndBookmarkRowsInRowIdOrderSkippingMissingBooks)
{
    openNewLibrary();
    QSqlQuery q(TheDB());
    ASSERT_TRUE(q.exec(QStringLiteral("Insert into Collections (Name) Values ('One')")));
    ASSERT_TRUE(q.exec(QStringLiteral("Insert into Collections (Name) Values ('Two')")));
    EXPECT_EQ(rowsOf(CollectionRows()), QStringList({"One=1", "Two=2"}));

    const QString present = home() + QStringLiteral("/here.cbz");
    QFile(present).open(QIODevice::WriteOnly);
    const int here = insertBook(QStringLiteral("Here"), present);
    const int gone = insertBook(QStringLiteral("Gone"), home() + QStringLiteral("/gone.cbz"));
    const int unmarked = insertBook(QStringLiteral("Unmarked"), present);
    AddUpdateBookmark(here, 4);
    AddUpdateBookmark(gone, 2);
    (void)unmarked;
    EXPECT_EQ(rowsOf(BookmarkRows()), QStringList{QStringLiteral("Here=%1").arg(here)});
}

TEST_F(CatalogueTest, BookmarkRowsComeFromAnIndexThatOlderLibrariesGetWhenOpened)
{
    const auto indexed = [] {
        QSqlQuery q(TheDB());
        return q.exec(QStringLiteral(
                   "select count(*) from sqlite_master where type='index' and name='ComicsBookmarked'")) &&
               q.next() && q.value(0).toInt() == 1;
    };
    const auto marks = [] {
        QStringList texts;
        for (const BookmarkRow& row : BookmarkRows())
            texts << QStringLiteral("%1=%2:%3").arg(row.name).arg(row.rowId).arg(row.bookmark);
        return texts;
    };
    openNewLibrary();
    EXPECT_TRUE(indexed()) << "a new library";
    {
        // A library made before the index.
        QSqlQuery q(TheDB());
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX ComicsBookmarked")));
    }
    const QString file = home() + QStringLiteral("/book.cbz");
    QFile(file).open(QIODevice::WriteOnly);
    const int first = insertBook(QStringLiteral("First"), file);
    insertBook(QStringLiteral("Unmarked"), file);
    const int third = insertBook(QStringLiteral("Third"), file);
    AddUpdateBookmark(third, 9);
    AddUpdateBookmark(first, 120);
    const QStringList expected = {QStringLiteral("First=%1:120").arg(first),
                                  QStringLiteral("Third=%1:9").arg(third)};

    struct Case
    {
        const char* label;
        const char* options;
        bool indexed;
    };
    const Case cases[] = {
        {"opened read-only: no index, the same rows", "QSQLITE_OPEN_READONLY", false},
        {"opened: the index is made", "", true},
        {"opened again", "", true},
    };
    for (const Case& c : cases) {
        TheDB().close();
        {
            const ConnectOptionsGuard options(QLatin1String(c.options));
            InitDB();
        }
        ASSERT_TRUE(isConnected()) << c.label;
        EXPECT_EQ(indexed(), c.indexed) << c.label;
        EXPECT_EQ(marks(), expected) << c.label;
    }
}

TEST_F(CatalogueTest, CoverIsReadAsJpegOnly)
{
    openNewLibrary();
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(WriteCoverFile(1, picture, "JPEG"));
    ASSERT_TRUE(WriteCoverFile(2, picture, kDefaultPictureFormat));
    EXPECT_EQ(getThumbPicForRowID(1).size(), QSize(30, 20));
    EXPECT_TRUE(getThumbPicForRowID(2).isNull()) << "not a JPEG picture";
    EXPECT_TRUE(getThumbPicForRowID(3).isNull()) << "no file";
    EXPECT_FALSE(QFileInfo(CoverFilePath(1)).suffix().size()) << "cover files have no extension";
}

TEST_F(CatalogueTest, ACoverThatCannotBeWrittenWholeLeavesTheOldOne)
{
    openNewLibrary();
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(WriteCoverFile(1, picture, "JPEG"));
    QFile cover(CoverFilePath(1));
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    const QByteArray old = cover.readAll();
    cover.close();
    picture.fill(Qt::blue);
    {
        FileSizeLimitGuard fullDisk;
        EXPECT_FALSE(WriteCoverFile(1, picture, "JPEG"));
    }
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    EXPECT_EQ(cover.readAll(), old);
    EXPECT_EQ(QDir(coversFolderPath()).entryList(QDir::Files), QStringList{"1"}) << "no partial file left";
}

// The grid rewrites a cover that is not JPEG as JPEG. On a full disk the picture writer knows only
// that its write failed; the log must give the disk's reason. A cover large enough to pass the
// file's buffer fails inside the writer.
TEST_F(CatalogueTest, AConversionOnAFullDiskLogsTheDisksReason)
{
    openNewLibrary();
    QImage noise(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y) % 256, (x * 13 ^ y * 7) % 256));
    ASSERT_TRUE(WriteCoverFile(1, noise, kDefaultPictureFormat));
    const QByteArray old = bytesOf(CoverFilePath(1));
    QImage picture;
    QStringList warnings;
    {
        const LogCapture log("quarvel.catalogue");
        FileSizeLimitGuard fullDisk;
        EXPECT_TRUE(Covers::isPicture(1, CoverFilePath(1), picture));
        warnings = log.warnings;
    }
    EXPECT_EQ(picture.size(), QSize(400, 400));
    EXPECT_EQ(bytesOf(CoverFilePath(1)), old);
    const QString joined = warnings.join(QLatin1Char('\n'));
    EXPECT_TRUE(joined.contains(qt_error_string(EFBIG))) << joined.toStdString();
    EXPECT_FALSE(joined.contains(QLatin1String("Unknown error"))) << joined.toStdString();
}

// Every writer of a cover (the grid's conversion, the book-info window, the import) replaces the
// cover where it stands: a link there gives way to the new cover, and the file it pointed to, a
// picture of the user's outside the data folder, stays as it was.
TEST_F(CatalogueTest, ACoverTakesThePlaceOfALinkAndNeverWritesThroughIt)
{
    openNewLibrary();
    const QString outside = home() + QStringLiteral("/outside.png");
    QImage own(40, 30, QImage::Format_RGB32);
    own.fill(Qt::green);
    ASSERT_TRUE(own.save(outside, "PNG"));
    const QByteArray outsideBefore = bytesOf(outside);
    ASSERT_TRUE(QFile::link(outside, CoverFilePath(1)));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);

    ASSERT_TRUE(WriteCoverFile(1, picture, "JPEG"));

    EXPECT_EQ(bytesOf(outside), outsideBefore);
    EXPECT_FALSE(QFileInfo(CoverFilePath(1)).isSymLink());
    EXPECT_EQ(getThumbPicForRowID(1).size(), QSize(30, 20));
}

TEST_F(CatalogueTest, ComicDetailsStoresTheDetailsGivenAndKeepsTheOthers)
{
    openNewLibrary();
    const int id = insertBook(QStringLiteral("Name"), QStringLiteral("/a.cbz"));
    const auto stored = [id] {
        QSqlQuery q(TheDB());
        q.prepare(QStringLiteral("select Name, IssueNum, Publisher, Notes from Comics where rowid=?"));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec() && q.next());
        QStringList values;
        for (int i = 0; i < 4; ++i)
            values << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        return values;
    };
    EXPECT_TRUE(UpdateComicDetails(id, {QStringLiteral("It's \"new\"; --"), QStringLiteral("1"),
                                        QStringLiteral("P"), QStringLiteral("N")}));
    EXPECT_EQ(stored(), QStringList({"It's \"new\"; --", "1", "P", "N"})) << "stored as typed";
    EXPECT_TRUE(UpdateComicDetails(id, {std::nullopt, QString(), std::nullopt, QStringLiteral("")}));
    EXPECT_EQ(stored(), QStringList({"It's \"new\"; --", "", "P", ""})) << "empty text, never NULL";
    EXPECT_TRUE(UpdateComicDetails(id, {}));
    EXPECT_TRUE(UpdateComicDetails(id + 1, {QStringLiteral("X"), {}, {}, {}}));
    EXPECT_EQ(stored(), QStringList({"It's \"new\"; --", "", "P", ""}));
}

TEST_F(CatalogueTest, AFailedStatementIsLoggedWithTheEnginesReason)
{
    openNewLibrary();
    QSqlQuery q(TheDB());
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE Collections")));
    const LogCapture log("quarvel.catalogue");
    EXPECT_TRUE(CollectionRows().isEmpty());
    ASSERT_EQ(log.messages.size(), 1);
    EXPECT_TRUE(log.messages[0].contains(QStringLiteral("select * from Collections")))
        << log.messages[0].toStdString();
    EXPECT_TRUE(log.messages[0].contains(QStringLiteral("no such table"))) << log.messages[0].toStdString();
}

namespace {
// "text LIKE pattern [ESCAPE escape]" on the library's connection: "1", "0", "NULL", or "fails".
QString like(const QVariant& text, const QVariant& pattern, const std::optional<QVariant>& escape)
{
    QSqlQuery q(TheDB());
    q.prepare(escape ? QStringLiteral("SELECT ? LIKE ? ESCAPE ?") : QStringLiteral("SELECT ? LIKE ?"));
    q.addBindValue(text);
    q.addBindValue(pattern);
    if (escape)
        q.addBindValue(*escape);
    if (!q.exec() || !q.next())
        return QStringLiteral("fails");
    return q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString();
}
} // namespace

// The library's LIKE ignores the case of every letter on every connection the program opens, and
// keeps the engine's meaning otherwise: NULL on any side gives NULL, an ESCAPE character makes the
// next one plain, a bad ESCAPE or a pattern past the engine's limit fails the statement.
TEST_F(CatalogueTest, LikeIgnoresLetterCaseOnEveryConnectionAndKeepsTheEnginesMeaning)
{
    struct Case
    {
        QVariant text;
        QVariant pattern;
        std::optional<QVariant> escape;
        const char* result;
    };
    const QVariant null;
    const Case cases[] = {
        {"Ünïcode Tale", "%ÜNÏ%", {}, "1"},
        {"ς", "Σ", {}, "1"},
        {"Жар-птица", "жАР%", {}, "1"},
        {"𐐀", "_", {}, "1"}, // one character beyond the 16-bit range
        {"𐐀", "__", {}, "0"},
        {1975, "19_5", {}, "1"}, // a number is matched as its text
        {null, "%", {}, "NULL"},
        {"x", null, {}, "NULL"},
        {"x", "x", null, "NULL"},
        {"50%", "50\\%", "\\", "1"},
        {"500", "50\\%", "\\", "0"},
        {"ü_x", "Ü\\_X", "\\", "1"},
        {"üyx", "Ü\\_X", "\\", "0"},
        {"ab", "ab\\", "\\", "0"}, // an escape that ends the pattern
        {"a%", "a%%", "%", "1"},
        {"ab", "a%%", "%", "0"},
        {"x", "x", "ab", "fails"},
        {"x", "x", "", "fails"},
        {"x", QString(50001, QLatin1Char('%')), {}, "fails"},
    };
    const auto check = [&](const char* connection) {
        for (const Case& c : cases)
            EXPECT_EQ(like(c.text, c.pattern, c.escape).toStdString(), c.result)
                << connection << ": " << c.text.toString().toStdString() << " LIKE "
                << c.pattern.toString().left(20).toStdString();
    };
    openNewLibrary();
    check("new library");
    TheDB().close();
    InitDB();
    check("opened again");
    TheDB().close();
    const ConnectOptionsGuard readOnly(QStringLiteral("QSQLITE_OPEN_READONLY"));
    InitDB();
    ASSERT_TRUE(isConnected());
    check("read-only");
}

TEST(Logging, EachSubsystemLogsWarningsButNoDebugMessagesUnlessAsked)
{
    for (const QLoggingCategory* category :
         {&lcApp(), &lcCatalogue(), &lcIdentity(), &lcLibrary(), &lcReader()}) {
        EXPECT_TRUE(QLatin1String(category->categoryName()).startsWith(QLatin1String("quarvel.")));
        EXPECT_TRUE(category->isWarningEnabled()) << category->categoryName();
        EXPECT_FALSE(category->isDebugEnabled()) << category->categoryName();
    }
}
