/*
 * Checks how work folders are emptied and removed, and the warnings logged when that fails.
 * DeleteFilesFromFolder empties a folder but keeps it, and removes links without following them.
 * WorkFolder::removeFolder tries a bounded number of times, through a RecursiveDeleter whose
 * callback decides each entry. CleanUpTempZero removes only work folder 0. The last tests capture
 * the "quarvel.catalogue" log to count the warnings when emptying, removing or making a work
 * folder fails.
 */
#include "CatalogueTestSupport.h"
#include "LogCapture.h"

#include "catalogue/DataFolder.h"
#include "catalogue/RecursiveDeleter.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/modDB.h"

#include <QFileInfo>

namespace {
void touch(const QString& path)
{
    // Makes every parent folder first, so a path that is several folders deep comes out as a
    // one-byte file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

QStringList entriesOf(const QString& folder)
{
    // Hidden and system entries are listed too, so .hidden and any link still left would show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}
} // namespace

TEST_F(CatalogueTest, EmptyingAFolderKeepsItAndNeverFollowsLinks)
{
    const QString outside = home() + QStringLiteral("/outside");
    touch(outside + QStringLiteral("/precious.txt"));
    const QString folder = home() + QStringLiteral("/work");
    touch(folder + QStringLiteral("/sub/deep/page.jpg"));
    touch(folder + QStringLiteral("/.hidden"));
    // One link points to a folder outside and one to a file outside; emptying must take away the
    // links and leave what they point to.
    QFile::link(outside, folder + QStringLiteral("/link-to-folder"));
    QFile::link(outside + QStringLiteral("/precious.txt"), folder + QStringLiteral("/sub/link-to-file"));

    modDB::DeleteFilesFromFolder(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(entriesOf(folder).isEmpty());
    EXPECT_EQ(entriesOf(outside), QStringList{QStringLiteral("precious.txt")});

    modDB::DeleteFilesFromFolder(folder); // an empty folder: nothing to do
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A link given as the folder is not emptied through.
    QFile::link(outside, home() + QStringLiteral("/alias"));
    // The folder given is itself a link; emptying it must not empty the folder it points to.
    modDB::DeleteFilesFromFolder(home() + QStringLiteral("/alias"));
    EXPECT_EQ(entriesOf(outside), QStringList{QStringLiteral("precious.txt")});
}

TEST_F(CatalogueTest, RemovalTriesABoundedNumberOfTimes)
{
    const QString folder = home() + QStringLiteral("/stuck");
    touch(folder + QStringLiteral("/a"));
    int attempts = 0;
    // Refuses every entry while counting the calls; each try asks for the file a and then the
    // folder itself.
    const RecursiveDeleter refusing([&](int, const std::string&) {
        ++attempts;
        return false;
    });
    EXPECT_FALSE(WorkFolder::removeFolder(folder, refusing));
    // Two calls per try: the one file and the folder.
    EXPECT_EQ(attempts, 2 * WorkFolder::kRemoveTries) << "the file and the folder, each try";

    // One that lets go on the second try.
    int calls = 0;
    // The first two calls fail, which is the whole of the first try; from the third call on,
    // entries are really removed, so the second try succeeds.
    const RecursiveDeleter late([&](int folder, const std::string& name) {
        return ++calls > 2 && RecursiveDeleter::removeEntry(folder, name);
    });
    EXPECT_TRUE(WorkFolder::removeFolder(folder, late));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CatalogueTest, CleanUpTempZeroRemovesTheImportFolderOnly)
{
    touch(WorkFolder::pathFor(0) + QStringLiteral("/sub/page.jpg"));
    // Folder 3 stands for a book's work folder, which the cleanup must leave as it is.
    touch(WorkFolder::pathFor(3) + QStringLiteral("/page.jpg"));
    modComicHandler::CleanUpTempZero();
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(0)));
    EXPECT_TRUE(QFileInfo::exists(WorkFolder::pathFor(3) + QStringLiteral("/page.jpg")));
}

// A work folder that cannot be emptied for the next loader, or the import's that cannot be removed,
// is a failure the log gives as a warning.
TEST_F(CatalogueTest, AWorkFolderThatCannotBeEmptiedOrRemovedIsLoggedAsAWarning)
{
    const RecursiveDeleter refusing([](int, const std::string&) { return false; });
    struct Case
    {
        const char* label;
        std::function<void()> clean;
        const char* logged;
    };
    // A prepared folder for book 3 with no copy of a book, which keepOnlyTheCopy can then empty.
    const WorkFolder::Prepared work = WorkFolder::prepare(3, QString(), WorkFolder::BookCopy::None);
    ASSERT_TRUE(work.outcome.ready());
    const Case cases[] = {
        {"down to the copy", [&] { EXPECT_FALSE(WorkFolder::keepOnlyTheCopy(work, refusing)); },
         "could not be emptied down to its copy of the book"},
        {"the import's", [&] { modComicHandler::CleanUpTempZero(refusing); }, "could not be removed"},
    };
    // Both folders are given a file, so each cleanup has something it fails to remove.
    touch(WorkFolder::pathFor(0) + QStringLiteral("/page.jpg"));
    touch(WorkFolder::pathFor(3) + QStringLiteral("/page.jpg"));
    for (const Case& c : cases) {
        // A new capture for each case, so each case's warning is counted on its own.
        const LogCapture log("quarvel.catalogue");
        c.clean();
        EXPECT_EQ(log.warnings.filter(QLatin1String(c.logged)).size(), 1)
            << c.label << ": " << log.warnings.join(QLatin1Char('\n')).toStdString();
    }
}

// A work folder that cannot be made is a failure the log gives as a warning, as it gives a copy's:
// here a file stands where Temp should be.
TEST_F(CatalogueTest, AWorkFolderThatCannotBeMadeIsLoggedAsAWarning)
{
    // A file where the Temp folder belongs blocks the making of any work folder under it.
    touch(modDB::tempFolderPath());
    const LogCapture log("quarvel.catalogue");
    const WorkFolder::Prepared work = WorkFolder::prepare(7, QString(), WorkFolder::BookCopy::None);
    EXPECT_FALSE(work.outcome.ready());
    EXPECT_EQ(log.warnings.filter(QStringLiteral("could not be")).size(), 1)
        << log.warnings.join(QLatin1Char('\n')).toStdString();
}
