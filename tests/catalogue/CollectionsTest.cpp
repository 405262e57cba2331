/*
 * Tests the collection calls in modDB against a fresh library: creating, renaming and removing
 * collections, and adding books to them or taking them out. collectionNames and membershipCount
 * read results back through CollectionRows and a direct count of ComicsInCollection. Each test
 * first opens a new library, since the calls work on the connection that openNewLibrary sets up.
 * The last test also checks that a membership survives in a copy of the files taken straight after
 * it is added, and that a read-only connection still reads it.
 */
#include "CatalogueTestSupport.h"
#include "ConnectOptionsGuard.h"

#include "catalogue/modDB.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace modDB;

namespace {
QStringList collectionNames()
{
    QStringList names;
    for (const CollectionRow& row : CollectionRows())
        names << row.name;
    return names;
}

int membershipCount()
{
    QSqlQuery q(TheDB());
    q.exec(QStringLiteral("select count(*) from ComicsInCollection"));
    q.next();
    return q.value(0).toInt();
}
} // namespace

TEST_F(CatalogueTest, NewCollectionsAreUntitledWithConsecutiveRowIds)
{
    openNewLibrary();
    // Every new collection is named Untitled, and the second gets the next row id, e.g. 1 then 2.
    const int first = AddNewCollection();
    const int second = AddNewCollection();
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(collectionNames(), (QStringList{QStringLiteral("Untitled"), QStringLiteral("Untitled")}));
}

TEST_F(CatalogueTest, AFailedCollectionInsertGivesNoRowIdAndTheReason)
{
    openNewLibrary();
    ASSERT_GT(AddNewCollection(), 0);
    // The trigger makes every later insert into Collections abort with the message refused, so the
    // next call must fail.
    QSqlQuery(TheDB()).exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Collections BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QString error;
    // On failure the call returns 0 and writes the engine's message into error, and the collection
    // made earlier stays the only one.
    EXPECT_EQ(AddNewCollection(&error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
    EXPECT_EQ(CollectionRows().size(), 1);
}

TEST_F(CatalogueTest, RenamingStoresTheNameUnchanged)
{
    openNewLibrary();
    const int id = AddNewCollection();
    // A null QString, quotes and SQL text must each be stored exactly as given, which holds only
    // if the name is bound rather than pasted into the statement.
    for (const QString& name : {QString(), QStringLiteral(""), QStringLiteral("Tom's 'best'"),
                                QStringLiteral("  "), QStringLiteral("x'); DROP TABLE Comics; --")}) {
        RenameCollectionAtRowID(id, name);
        QSqlQuery q(TheDB());
        q.exec(QStringLiteral("select Name from Collections"));
        ASSERT_TRUE(q.next());
        EXPECT_FALSE(q.value(0).isNull());
        // A null name is stored as an empty string, never as SQL NULL.
        EXPECT_EQ(q.value(0).toString(), name.isNull() ? QStringLiteral("") : name);
    }
    RenameCollectionAtRowID(id + 1, QStringLiteral("nobody")); // names nothing: changes nothing
    EXPECT_EQ(collectionNames(), QStringList{QStringLiteral("x'); DROP TABLE Comics; --")});
}

TEST_F(CatalogueTest, BooksJoinACollectionOnceAndLeaveOnlyIt)
{
    openNewLibrary();
    const int a = insertBook(QStringLiteral("a"), QStringLiteral("/a.cbz"));
    const int b = insertBook(QStringLiteral("b"), QStringLiteral("/b.cbz"));
    const int mine = AddNewCollection();
    const int other = AddNewCollection();
    // Adding the same pair twice leaves a single membership, so mine lists a and b once each, in
    // that order.
    for (int round = 0; round < 2; ++round) {
        AddComicToCollection(a, mine);
        AddComicToCollection(b, mine);
    }
    AddComicToCollection(a, other);
    EXPECT_EQ(CollectionMemberRowIDs(mine), (QList<int>{a, b}));

    // Removal matches both ids, so a stays in other.
    RemoveComicFromCollection(a, mine);
    EXPECT_EQ(CollectionMemberRowIDs(mine), QList<int>{b});
    EXPECT_EQ(CollectionMemberRowIDs(other), QList<int>{a});
    EXPECT_EQ(ComicRows(QString()).size(), 2);
}

TEST_F(CatalogueTest, RemovingACollectionLeavesTheOthersAndTheBooks)
{
    openNewLibrary();
    const int book = insertBook(QStringLiteral("a"), QStringLiteral("/a.cbz"));
    QList<int> ids;
    for (const QString& name : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
        ids << AddNewCollection();
        RenameCollectionAtRowID(ids.last(), name);
        AddComicToCollection(book, ids.last());
    }
    // Removing a collection deletes only its own row: the books stay, and so do the memberships
    // that point at it.
    RemoveCollectionAtRowID(ids[1]);
    EXPECT_EQ(collectionNames(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
    RemoveCollectionAtRowID(ids[2]);
    EXPECT_EQ(collectionNames(), QStringList{QStringLiteral("one")});
    // Row ids are never reused, so the memberships left behind can never show up again.
    EXPECT_GT(AddNewCollection(), ids[2]);
    // All three memberships remain, even though two of their collections are gone.
    EXPECT_EQ(membershipCount(), 3);
    EXPECT_EQ(ComicRows(QString()).size(), 1);
}

TEST_F(CatalogueTest, EachMembershipIsOnDiskAsSoonAsItIsAdded)
{
    openNewLibrary();
    const int book = insertBook(QStringLiteral("a"), QStringLiteral("/a.cbz"));
    const int collection = AddNewCollection();
    AddComicToCollection(book, collection);
    QSqlQuery mode(TheDB());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal")) << "commits wait for no disk";

    // The files as a crash right now would leave them; the engine rebuilds its shared index.
    const QString library = dataFolder() + QStringLiteral("/TolDB.tdb");
    QTemporaryDir afterCrash;
    // Copies the database along with whichever of its WAL or rollback journal files exist beside
    // it, leaving out the shared-memory index.
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const QString file = library + QLatin1String(suffix);
        if (QFile::exists(file)) {
            ASSERT_TRUE(
                QFile::copy(file, afterCrash.filePath(QStringLiteral("TolDB.tdb")) + QLatin1String(suffix)));
        }
    }
    {
        // The connection lives in its own block so that no QSqlDatabase handle still refers to it
        // when removeDatabase drops the named connection.
        auto copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("afterCrash"));
        copy.setDatabaseName(afterCrash.filePath(QStringLiteral("TolDB.tdb")));
        ASSERT_TRUE(copy.open());
        QSqlQuery q(copy);
        ASSERT_TRUE(
            q.exec(QStringLiteral("select comicsDBRowID, CollectionsDBRowID from ComicsInCollection")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), book);
        EXPECT_EQ(q.value(1).toInt(), collection);
        copy.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("afterCrash"));

    // A user who may only read the library still opens it and sees it whole.
    TheDB().close();
    const ConnectOptionsGuard readOnly(QStringLiteral("QSQLITE_OPEN_READONLY"));
    InitDB();
    ASSERT_TRUE(isConnected());
    EXPECT_EQ(CollectionMemberRowIDs(collection), QList<int>{book});
    AddComicToCollection(book + 1, collection); // refused by the engine, logged
    // The refused add leaves the membership list as it was.
    EXPECT_EQ(CollectionMemberRowIDs(collection), QList<int>{book});
}
