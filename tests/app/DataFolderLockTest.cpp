#include "app/App.h"

#include "HomeGuard.h"
#include "PromptGuard.h"
#include "catalogue/DataFolder.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modComicHandler.h"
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
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
// What a child run is given: the HOME it runs in and the book it opens.
const char* const kChildHome = "QUARVEL_TEST_CHILD_HOME";
const char* const kChildBook = "QUARVEL_TEST_CHILD_BOOK";
constexpr int kBookRow = 5;
} // namespace

// Runs only as a child of OneQuarvel.RunsPerDataFolder; the test run leaves it out (a suite named
// ...Child). Starts as the program does, opens the book as a reader does, and tells on its standard
// output what became of it ("open N" with the page count, then each message shown and its exit code
// once its event loop has ended).
TEST(AppChild, StartsAndOpensTheBook)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by OneQuarvel.RunsPerDataFolder";
    qputenv("HOME", qgetenv(kChildHome));
    PromptGuard prompt;
    App::startUp();
    QTimer::singleShot(0, App::instance(), [] {
        App::instance()->Event_Open();
        if (!frmMain::instance()->isVisible())
            return;
        auto book = std::make_shared<theComic>();
        book->File = qEnvironmentVariable(kChildBook);
        book->dbRowID = kBookRow;
        book = modComicHandler::LoadComicFile(book, /*importFlag=*/false);
        WorkFolder::acquire(kBookRow);
        std::printf("open %d\n", int(book->Pages.size()));
        std::fflush(stdout);
    });
    const int exitCode = QApplication::exec();
    for (const QString& message : prompt.shown)
        std::printf("shown %s\n", qPrintable(message));
    std::printf("exit %d\n", exitCode);
}

namespace {
// Starts a child run of the program in the HOME given, opening the book.
void startChild(QProcess& child, const QString& home, const QString& book)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildHome), home);
    environment.insert(QLatin1String(kChildBook), book);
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
} // namespace

TEST(OneQuarvel, RunsPerDataFolder)
{
    const HomeGuard home;
    const QString book = home.path() + QStringLiteral("/book.cbz");
    const QString page = home.path() + QStringLiteral("/page.png");
    QImage(8, 8, QImage::Format_RGB32).save(page, "PNG");
    ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {"-qj", book, page}), 0) << "zip is not installed";

    QProcess first;
    startChild(first, home.path(), book);
    ASSERT_TRUE(outputOnceOpen(first).contains("open 1"));
    const QStringList before = snapshot(home.dataFolder());
    ASSERT_TRUE(before.filter(QStringLiteral("Temp/5/page.png")).size() == 1)
        << before.join(' ').toStdString();

    // A second start on the same data folder says so and quits, leaving everything as it was.
    QProcess second;
    startChild(second, home.path(), book);
    ASSERT_TRUE(second.waitForFinished(60000));
    const QByteArray said = second.readAllStandardOutput();
    EXPECT_TRUE(said.contains("shown Quarvel is already running with this library.\nexit 1\n"))
        << said.data();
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
