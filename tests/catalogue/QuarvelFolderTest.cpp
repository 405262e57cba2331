/*
 * Tests modDB::QuarvelFolder under a temporary HOME. On Linux it returns HOME/.Quarvel and makes
 * the folder when it is missing, even after it is deleted. A plain file already at that path is
 * returned untouched. On macOS and Windows it returns Quarvel under the application data folder
 * and makes it only once that parent exists.
 */
#include "catalogue/DataFolder.h"
#include "catalogue/modDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Points HOME (and so every platform's standard folders) at a fresh folder for one test.
class FreshHome
{
public:
    FreshHome() : m_old(qgetenv("HOME"))
    {
        qputenv("HOME", m_dir.path().toUtf8());
        qunsetenv("XDG_DATA_HOME");
        // APPDATA points at a folder under the fresh home that does not exist yet, so the Windows
        // case starts without its parent.
        qputenv("APPDATA", (m_dir.path() + "/AppData/Roaming").toUtf8());
    }
    ~FreshHome()
    {
        qputenv("HOME", m_old);
        qunsetenv("APPDATA");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};
} // namespace

TEST(QuarvelFolder, LinuxKeepsAHiddenFolderInHomeAndMakesItOnce)
{
    FreshHome home;
    const QString expected = home.path() + "/.Quarvel";
    EXPECT_EQ(modDB::QuarvelFolder(Platform::Linux), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    // A file put in the folder shows that a second call keeps what is there rather than making the
    // folder anew.
    QFile(expected + "/keep").open(QIODevice::WriteOnly);
    EXPECT_EQ(modDB::QuarvelFolder(Platform::Linux), expected);
    EXPECT_TRUE(QFileInfo::exists(expected + "/keep"));

    QDir(expected).removeRecursively(); // deleted while running: the next call makes it again
    modDB::QuarvelFolder(Platform::Linux);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST(QuarvelFolder, APlainFileInItsPlaceIsReturnedUnchanged)
{
    FreshHome home;
    const QString path = home.path() + "/.Quarvel";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
    file.close();
    EXPECT_EQ(modDB::QuarvelFolder(Platform::Linux), path);
    EXPECT_TRUE(QFileInfo(path).isFile());
    // 12 is the length of "not a folder", so the file was neither rewritten nor replaced.
    EXPECT_EQ(QFileInfo(path).size(), 12);
}

TEST(QuarvelFolder, OtherPlatformsUseTheApplicationDataFolderAndNeverMakeIt)
{
    struct Case
    {
        Platform platform;
        QString parent;
    };
    FreshHome home;
    const Case cases[] = {
        {Platform::MacOSX, home.path() + "/Library/Application Support"},
        {Platform::Windows, home.path() + "/AppData/Roaming"},
    };
    for (const Case& c : cases) {
        const QString folder = c.parent + "/Quarvel";
        EXPECT_EQ(modDB::QuarvelFolder(c.platform), folder) << c.parent.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.parent)) << "the parent is never created";
        // The parent is made only now, so the next call has somewhere to create Quarvel.
        QDir().mkpath(c.parent);
        modDB::QuarvelFolder(c.platform);
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    }
}
