#include "app/App.h"

#include "ConnectOptionsGuard.h"
#include "FreshRun.h"
#include "HomeGuard.h"
#include "PromptGuard.h"
#include "app/EasyPrefs.h"
#include "app/MenuBar1.h"
#include "app/frmFirstRun.h"
#include "app/frmPrefs.h"
#include "catalogue/modDB.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One run of the application object against a data folder of its own.
class AppRun : public ::testing::Test
{
protected:
    void SetUp() override { startTheProgramAfresh(); }
    void TearDown() override { modDB::TheDB().close(); }

    QString data(const QString& child = {}) const { return m_home.path() + "/.Quarvel/" + child; }

    static void write(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("page");
    }

    HomeGuard m_home;
    PromptGuard m_prompt;
    const QStringList& m_messages = m_prompt.shown;
};

} // namespace

TEST_F(AppRun, FirstStartMakesTheDataFolderAndEverythingInIt)
{
    App::instance()->Event_Open();

    for (const char* child : {"Temp", "Covers"})
        EXPECT_TRUE(QFileInfo(data(child)).isDir()) << child;
    for (const char* child : {"QuarvelPrefs", "TolDB.tdb"})
        EXPECT_TRUE(QFileInfo(data(child)).isFile()) << child;
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(frmMain::instance()->isVisible());
    EXPECT_EQ(frmMain::instance()->listCollections->currentRow(), 0);
}

TEST_F(AppRun, TheWelcomeWindowGreetsOnlyARunWithoutSavedPreferences)
{
    // Each start reads the preferences file as a fresh run would.
    const auto start = [] {
        EasyPrefs::resetForTest();
        App::instance()->Event_Open();
        QPointer<frmFirstRun> welcome = frmFirstRun::instance();
        const bool shown = welcome->isVisible();
        welcome->close();
        return shown;
    };
    EXPECT_TRUE(start()) << "the first start";
    EXPECT_TRUE(start()) << "no preferences saved yet";
    App::instance()->Event_Close();
    EXPECT_FALSE(start()) << "a start after the preferences were saved";
}

TEST_F(AppRun, StartUpGoesOnWhenTheDatabaseIsNotConnected)
{
    ASSERT_TRUE(QDir().mkpath(data("TolDB.tdb"))); // a folder where the library file belongs
    EasyPrefs::resetForTest();
    App::instance()->Event_Open();

    EXPECT_EQ(m_messages, QStringList{"Database not connected"});
    frmMain* window = frmMain::instance();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(window->listCollections->count(), 1);
    EXPECT_EQ(window->listCollections->item(0)->text(), QStringLiteral("All Books"));
    EXPECT_EQ(window->listCollections->currentRow(), 0);
    EXPECT_EQ(window->listBookmarks->count(), 0);
    QPointer<frmFirstRun> welcome = frmFirstRun::instance();
    EXPECT_TRUE(welcome->isVisible()) << "the steps after the database still run";
    welcome->close();
}

TEST_F(AppRun, LeftoverWorkFoldersAreGoneBeforeTheDatabaseOpens)
{
    write(data("Temp/12/page1.jpg"));
    write(data("Temp/0/sub/page2.png"));
    write(m_home.path() + "/outside/keep.jpg");
    QFile::link(m_home.path() + "/outside", data("Temp/12/link"));

    App::instance()->Event_Open();

    EXPECT_TRUE(QDir(data("Temp")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m_home.path() + "/outside/keep.jpg"));
}

// A run killed while it wrote a cover leaves the cover's new file in Covers, under the name it was
// made with; the next start removes it, and the covers of books and the user's own files stay.
TEST_F(AppRun, ACoverWriteCutShortIsGoneAtTheNextStart)
{
    const struct
    {
        const char* file;
        bool kept;
    } cases[] = {
        {"Covers/cover-Ab3dEf", false}, // a cover's new file, not yet renamed into place
        {"Covers/12", true},            // a book's cover
        {"Covers/cover-old.jpg", true},
        {"Covers/notes.txt", true},
    };
    for (const auto& c : cases)
        write(data(c.file));

    App::instance()->Event_Open();

    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(data(c.file)), c.kept) << c.file;
}

TEST_F(AppRun, QuitDeletesTempAndWritesThePreferencesEvenWithoutTemp)
{
    App::instance()->Event_Open();
    write(data("Temp/3/page.jpg"));
    App::instance()->Event_Close();
    EXPECT_FALSE(QFileInfo::exists(data("Temp")));

    QFile::remove(data("QuarvelPrefs"));
    App::instance()->Event_Close(); // no Temp this time
    EXPECT_TRUE(QFileInfo::exists(data("QuarvelPrefs")));
}

// The quit closes the library: a run that may only read it leaves none of the engine's files it made
// for the reading, which would keep their read-only mode.
TEST_F(AppRun, TheQuitOfARunThatReadsTheLibraryOnlyLeavesNoLogBesideIt)
{
    App::instance()->Event_Open();
    App::instance()->Event_Close();
    const ConnectOptionsGuard readOnly(QStringLiteral("QSQLITE_OPEN_READONLY"));
    EasyPrefs::resetForTest();
    App::instance()->Event_Open();
    ASSERT_TRUE(modDB::isConnected());
    ASSERT_TRUE(QFileInfo::exists(data("TolDB.tdb-wal"))) << "the engine made no log to read the library";
    App::instance()->Event_Close();
    for (const char* file : {"TolDB.tdb-wal", "TolDB.tdb-shm"})
        EXPECT_FALSE(QFileInfo::exists(data(file))) << file;
    EXPECT_TRUE(QFileInfo::exists(data("TolDB.tdb")));
}

TEST_F(AppRun, SingleInstanceWindowsAreReusedAndPreferencesStayEnabled)
{
    EXPECT_EQ(frmMain::instance(), frmMain::instance());
    App::instance()->_EditPreferences_Action();
    frmPrefs* first = frmPrefs::instance();
    EXPECT_TRUE(App::instance()->_EditPreferences_Action());
    EXPECT_EQ(frmPrefs::instance(), first);
    first->close();
}

// The built program makes its data folder as it starts: it is waited for until its folders are there
// or it has ended, however long its start takes.
TEST(Executable, StartsOffscreenAndMakesItsDataFolder)
{
    QTemporaryDir home;
    QProcess quarvel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    quarvel.setProcessEnvironment(env);
    quarvel.start(QStringLiteral(QUARVEL_BINARY_DIR "/bin/Quarvel"), {});
    ASSERT_TRUE(quarvel.waitForStarted(10000));

    const QString data = home.path() + "/.Quarvel/";
    const auto made = [&data] {
        return QFileInfo(data + "Temp").isDir() && QFileInfo(data + "Covers").isDir();
    };
    // Only a hang reaches this bound.
    const bool waited =
        QTest::qWaitFor([&] { return made() || quarvel.state() == QProcess::NotRunning; }, 60000);
    quarvel.kill();
    quarvel.waitForFinished();

    ASSERT_TRUE(waited) << "Quarvel hung: it had made no data folder a minute after its start";
    // A run that ended before its folders were made says why.
    const std::string said = quarvel.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(data + "Temp").isDir()) << said;
    EXPECT_TRUE(QFileInfo(data + "Covers").isDir()) << said;
}

TEST_F(AppRun, EveryWayOfQuittingEndsTheRunOnce)
{
    App::instance()->Event_Open();
    App::instance()->_EditPreferences_Action();
    QPointer<frmPrefs> prefs = frmPrefs::instance();
    write(data("Temp/7/page.jpg"));

    MenuBar1::instance()->item("FileQuit")->trigger();
    EXPECT_FALSE(QFileInfo::exists(data("Temp")));
    EXPECT_TRUE(QFileInfo::exists(data("QuarvelPrefs")));
    EXPECT_TRUE(prefs.isNull() || !prefs->isVisible()) << "other windows close first";

    // The library window closing after the quit runs nothing again.
    QFile::remove(data("QuarvelPrefs"));
    frmMain::instance()->close();
    EXPECT_FALSE(QFileInfo::exists(data("QuarvelPrefs")));
}
