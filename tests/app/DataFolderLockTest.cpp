#include "app/App.h"

#include "HomeGuard.h"
#include "OrdinaryUserGuard.h"
#include "PromptGuard.h"
#include "catalogue/DataFolder.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {
// What a child run is given: the HOME it runs in, the book it opens, whether its files are opened
// as an ordinary user's, whether it quits once the book is open and whether it adds a row to the
// library first.
const char* const kChildHome = "QUARVEL_TEST_CHILD_HOME";
const char* const kChildBook = "QUARVEL_TEST_CHILD_BOOK";
const char* const kChildOrdinary = "QUARVEL_TEST_CHILD_ORDINARY";
const char* const kChildQuits = "QUARVEL_TEST_CHILD_QUITS";
const char* const kChildAdds = "QUARVEL_TEST_CHILD_ADDS";
constexpr int kBookRow = 5;
} // namespace

// Runs only as a child of OneQuarvel.RunsPerDataFolder; the test run leaves it out (a suite named
// ...Child). Starts as the program does, opens the book as a reader does, and tells on its standard
// output what became of it ("added R" with the row id of the row it was told to add, 0 and the reason
// when it could not, then "open N" with the page count, then each message shown and its exit code
// once its event loop has ended).
TEST(AppChild, StartsAndOpensTheBook)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by OneQuarvel.RunsPerDataFolder";
    qputenv("HOME", qgetenv(kChildHome));
    // The superuser writes every file: told so, the child takes and empties the data folder as an
    // ordinary user would, in the thread that does both.
    std::optional<OrdinaryUserGuard> ordinary;
    if (!qEnvironmentVariableIsEmpty(kChildOrdinary))
        ordinary.emplace(modDB::lockFilePath());
    PromptGuard prompt;
    App::startUp();
    QTimer::singleShot(0, App::instance(), [] {
        App::instance()->Event_Open();
        if (!frmMain::instance()->isVisible())
            return;
        if (!qEnvironmentVariableIsEmpty(kChildAdds)) {
            QString error;
            const int row = modDB::AddNewCollection(&error);
            std::printf("added %d %s\n", row, qPrintable(error));
        }
        auto book = std::make_shared<theComic>();
        book->File = qEnvironmentVariable(kChildBook);
        book->dbRowID = kBookRow;
        book = modComicHandler::LoadComicFile(book, /*importFlag=*/false);
        WorkFolder::acquire(kBookRow);
        std::printf("open %d\n", int(book->Pages.size()));
        std::fflush(stdout);
        if (!qEnvironmentVariableIsEmpty(kChildQuits))
            App::instance()->shutdown();
    });
    const int exitCode = QApplication::exec();
    for (const QString& message : prompt.shown)
        std::printf("shown %s\n", qPrintable(message));
    std::printf("exit %d\n", exitCode);
}

namespace {
// How a child run goes, beyond opening its book.
struct ChildRun
{
    bool asOrdinaryUser = false;
    bool quitsOnceOpen = false;
    bool addsARow = false;
};

// Starts a child run of the program in the HOME given, opening the book.
void startChild(QProcess& child, const QString& home, const QString& book, ChildRun run = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildHome), home);
    environment.insert(QLatin1String(kChildBook), book);
    if (run.asOrdinaryUser)
        environment.insert(QLatin1String(kChildOrdinary), QStringLiteral("1"));
    if (run.quitsOnceOpen)
        environment.insert(QLatin1String(kChildQuits), QStringLiteral("1"));
    if (run.addsARow)
        environment.insert(QLatin1String(kChildAdds), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AppChild.StartsAndOpensTheBook")});
}

// What the child has said once it has opened its book, or ended, or a minute has passed.
QByteArray outputOnceOpen(QProcess& child)
{
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("open ") && child.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    return output + child.readAllStandardOutput();
}

// What the child has said once it has ended by itself (within a minute).
QByteArray outputOnceEnded(QProcess& child)
{
    EXPECT_TRUE(child.waitForFinished(60000)) << "the start did not end";
    return child.readAllStandardOutput();
}

// What a start says when another Quarvel holds the data folder, to the end of its run.
const QByteArray kTurnedAway = "shown Quarvel is already running with this library.\nexit 1\n";

// A book of one page in the HOME given, for a child run to open.
QString makeBook(const QString& home)
{
    const QString book = home + QStringLiteral("/book.cbz");
    const QString page = home + QStringLiteral("/page.png");
    QImage(8, 8, QImage::Format_RGB32).save(page, "PNG");
    EXPECT_EQ(QProcess::execute(QStringLiteral("zip"), {"-qj", book, page}), 0) << "zip is not installed";
    return book;
}

// Writes a file of the bytes given.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Gives a file or folder the mode given.
void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Every file under the data folder with a digest of its bytes: what a second run may not change.
QStringList snapshot(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        files << QDir(folder).relativeFilePath(file.fileName()) + QLatin1Char('=') +
                     QString::fromLatin1(
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
    }
    files.sort();
    return files;
}

// Leaves the data folder in the HOME as an ordinary user's run killed after adding a row leaves it:
// the row still in TolDB.tdb-wal, beside TolDB.tdb-shm, and the lock file it held.
void crashAfterAddingARow(const QString& home)
{
    QProcess killed;
    startChild(killed, home, home + QStringLiteral("/book.cbz"), {.asOrdinaryUser = true, .addsARow = true});
    const QByteArray said = outputOnceOpen(killed);
    ASSERT_TRUE(said.contains("added 1 \nopen 1")) << said.data();
    ::kill(pid_t(killed.processId()), SIGKILL);
    killed.waitForFinished();
}

// The line of a log that holds the words given; empty when none does.
QByteArray lineWith(const QByteArray& log, const QByteArray& words)
{
    for (const QByteArray& line : log.split('\n')) {
        if (line.contains(words))
            return line;
    }
    return {};
}
} // namespace

TEST(OneQuarvel, RunsPerDataFolder)
{
    const HomeGuard home;
    const QString book = makeBook(home.path());

    QProcess first;
    startChild(first, home.path(), book);
    ASSERT_TRUE(outputOnceOpen(first).contains("open 1"));
    const QStringList before = snapshot(home.dataFolder());
    ASSERT_TRUE(before.filter(QStringLiteral("Temp/5/page.png")).size() == 1)
        << before.join(' ').toStdString();

    // A second start on the same data folder says so and quits, leaving everything as it was.
    QProcess second;
    startChild(second, home.path(), book);
    const QByteArray said = outputOnceEnded(second);
    EXPECT_TRUE(said.contains(kTurnedAway)) << said.data();
    EXPECT_FALSE(said.contains("open ")) << said.data();
    EXPECT_EQ(snapshot(home.dataFolder()), before) << "the first run's book stays whole";
    EXPECT_EQ(first.state(), QProcess::Running);

    // A run killed without letting go leaves its lock behind; the next start takes it over.
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(modDB::lockFilePath()));
    QProcess third;
    startChild(third, home.path(), book);
    const QByteArray thirdSaid = outputOnceOpen(third);
    EXPECT_TRUE(thirdSaid.contains("open 1")) << thirdSaid.data();
    third.kill();
    third.waitForFinished();
}

// Whatever a lock file holds says nothing of a running Quarvel: a crash between making the file and
// writing it leaves it empty, and a lock file may be anything by the time of the next start. A
// start takes over every one of these and keeps it, a file the user may only read included (another
// user's program there leaves one), except a folder with files in it, which is not the program's to
// delete, and a file the user may not even open: the start names it and quits. Only a data folder
// that cannot hold the lock file is run in without a lock, and then Temp is never emptied, as
// another run may be reading from it. One the user may not write has its library opened
// read-only, so that runs without the lock never both write it, not even where a crash left the
// library's log beside it, which the engine would write through without making a file.
TEST(OneQuarvel, TakesOverALockNoRunningQuarvelHolds)
{
    const auto randomBytes = [] {
        QByteArray bytes(4 << 20, Qt::Uninitialized);
        QRandomGenerator(35).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return bytes;
    };
    // The modes hold against the file's owner too, for a test run that is no superuser's.
    const auto lockFileOfMode = [](mode_t mode) {
        return [mode](const QString& lock) {
            writeFile(lock, "4242\nQuarvel\nelsewhere\n");
            setMode(lock, mode);
        };
    };
    enum class Outcome
    {
        Taken,        // the start opens its book, and keeps the next one out
        Refused,      // the start names the lock file and quits
        RunsUnlocked, // the start opens its book without a lock
        ReadsOnly,    // two starts open their book at once without a lock, and neither adds a row
    };
    const struct
    {
        const char* label;
        std::function<void(const QString& lock)> make;
        bool asOrdinaryUser;
        Outcome outcome;
        const char* refusal; // what the message says after the lock file's path
    } cases[] = {
        {"an empty file", [](const QString& lock) { writeFile(lock, {}); }, false, Outcome::Taken, ""},
        {"junk", [](const QString& lock) { writeFile(lock, "not\n\x01a lock\n\n-7\n"); }, false,
         Outcome::Taken, ""},
        {"4 MB of random bytes", [&](const QString& lock) { writeFile(lock, randomBytes()); }, false,
         Outcome::Taken, ""},
        {"a dangling link",
         [](const QString& lock) { ASSERT_TRUE(QFile::link(lock + QStringLiteral(".gone"), lock)); }, false,
         Outcome::Taken, ""},
        {"an empty folder", [](const QString& lock) { ASSERT_TRUE(QDir().mkdir(lock)); }, false,
         Outcome::Taken, ""},
        {"a folder with files",
         [](const QString& lock) {
             ASSERT_TRUE(QDir().mkdir(lock));
             writeFile(lock + QStringLiteral("/kept.txt"), "mine");
         },
         false, Outcome::Refused, " is in the way. Move it elsewhere and start Quarvel again."},
        {"a file the user cannot write", lockFileOfMode(0444), true, Outcome::Taken, ""},
        {"a file the user cannot read", lockFileOfMode(0200), true, Outcome::Refused,
         " cannot be opened (Permission denied). Make it readable, or move it elsewhere, and start "
         "Quarvel again."},
        {"a read-only data folder, another run's pages in Temp and its cover being written",
         [](const QString& lock) {
             const QString pages = modDB::tempFolderPath() + QStringLiteral("/7");
             ASSERT_TRUE(QDir().mkpath(pages));
             writeFile(pages + QStringLiteral("/page001.png"), "read by another run");
             ASSERT_TRUE(QDir().mkpath(modDB::coversFolderPath()));
             writeFile(modDB::coversFolderPath() + QStringLiteral("/cover-Ab3dEf"), "written by another run");
             setMode(modDB::tempFolderPath(), 0777);
             setMode(pages, 0777);
             setMode(modDB::coversFolderPath(), 0777);
             setMode(QFileInfo(lock).path(), 0555);
         },
         true, Outcome::RunsUnlocked, ""},
        {"a read-only data folder without a lock file, the library's log beside it",
         [](const QString& lock) {
             const QString folder = QFileInfo(lock).path();
             crashAfterAddingARow(QFileInfo(folder).path());
             ASSERT_TRUE(QFile::remove(lock));
             for (const char* suffix : {"-wal", "-shm"})
                 ASSERT_TRUE(QFileInfo::exists(modDB::databasePath() + QLatin1String(suffix))) << suffix;
             // The library's files stay the user's to write; only the folder is not.
             setMode(folder, 0555);
         },
         true, Outcome::ReadsOnly, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const HomeGuard home;
        const QString book = makeBook(home.path());
        ASSERT_TRUE(QDir().mkdir(home.dataFolder()));
        // A child that takes an ordinary user's file access as the superuser keeps the superuser's
        // group, whose bits let it write the data folder: a data folder that others may write would
        // keep a run as the superuser out.
        if (c.asOrdinaryUser)
            setMode(home.dataFolder(), 0775);
        const QString lock = modDB::lockFilePath();
        c.make(lock);

        const QStringList before = snapshot(home.dataFolder());
        const ChildRun run = {.asOrdinaryUser = c.asOrdinaryUser,
                              .quitsOnceOpen = c.outcome == Outcome::RunsUnlocked,
                              .addsARow = c.outcome == Outcome::ReadsOnly};
        QProcess first;
        startChild(first, home.path(), book, run);
        if (c.outcome == Outcome::Refused) {
            const QByteArray said = outputOnceEnded(first);
            EXPECT_TRUE(said.contains("shown Quarvel cannot open this library: " + lock.toUtf8() + c.refusal +
                                      "\nexit 1\n"))
                << said.data();
            EXPECT_FALSE(said.contains("open 1")) << said.data();
            EXPECT_EQ(snapshot(home.dataFolder()), before) << "nothing in the data folder is touched";
            continue;
        }
        if (c.outcome == Outcome::RunsUnlocked) {
            const QByteArray said = outputOnceEnded(first);
            EXPECT_TRUE(said.contains("open 1")) << said.data();
            EXPECT_TRUE(said.contains("exit 0\n")) << said.data();
            const QStringList after = snapshot(home.dataFolder());
            for (const QString& file : before)
                EXPECT_TRUE(after.contains(file))
                    << "neither its start nor its quit empties Temp or Covers: " << file.toStdString();
            setMode(home.dataFolder(), 0755); // for the HOME to go, whoever runs the tests
            continue;
        }
        if (c.outcome == Outcome::ReadsOnly) {
            const QByteArray firstSaid = outputOnceOpen(first);
            QProcess second;
            startChild(second, home.path(), book,
                       {.asOrdinaryUser = true, .quitsOnceOpen = true, .addsARow = true});
            const QByteArray secondSaid = outputOnceEnded(second);
            EXPECT_EQ(first.state(), QProcess::Running) << "the two runs overlap";
            first.kill();
            first.waitForFinished();
            for (const QByteArray& said : {firstSaid, secondSaid}) {
                EXPECT_TRUE(said.contains("added 0 attempt to write a readonly database")) << said.data();
                EXPECT_TRUE(said.contains("open 1")) << said.data();
            }
            // The log tells why the folder holds no lock, not why the file is not there to read.
            const QByteArray why = lineWith(second.readAllStandardError(), "cannot lock the data folder");
            EXPECT_TRUE(why.contains("Permission denied")) << why.data();
            const QStringList library =
                before.filter(QRegularExpression(QStringLiteral("^TolDB\\.tdb(-wal)?=")));
            ASSERT_EQ(library.size(), 2) << before.join(' ').toStdString();
            const QStringList after = snapshot(home.dataFolder());
            for (const QString& file : library)
                EXPECT_TRUE(after.contains(file)) << "the library is left as it was: " << file.toStdString();
            setMode(home.dataFolder(), 0755);
            continue;
        }
        const QByteArray firstSaid = outputOnceOpen(first);
        EXPECT_TRUE(firstSaid.contains("open 1")) << firstSaid.data();
        EXPECT_FALSE(QFileInfo::exists(lock + QStringLiteral(".gone"))) << "a link is never followed";
        const QStringList opened = snapshot(home.dataFolder());
        EXPECT_EQ(opened.filter(QStringLiteral("Temp/5/page.png")).size(), 1)
            << opened.join(' ').toStdString();

        // Taken over, the lock keeps the next start out as any running Quarvel's does.
        QProcess second;
        startChild(second, home.path(), book, run);
        const QByteArray secondSaid = outputOnceEnded(second);
        EXPECT_TRUE(secondSaid.contains(kTurnedAway)) << secondSaid.data();
        EXPECT_EQ(snapshot(home.dataFolder()), opened) << "the first run's book stays whole";
        first.kill();
        first.waitForFinished();
    }
}
