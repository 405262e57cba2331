#include "catalogue/WholeFile.h"
#include "FileBytes.h"
#include "FileSizeLimitGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WholeFileTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(WholeFileTest, CopiesAndCommitsWholeFiles)
{
    const QByteArray big(3 * (1 << 20) + 7, 'b');
    writeBytes(path("source"), big);
    writeBytes(path("target"), "old");
    EXPECT_EQ(WholeFile::copy(path("source"), path("target")), QString());
    EXPECT_EQ(bytesOf(path("target")), big);

    QSaveFile file(path("saved"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new text");
    EXPECT_EQ(WholeFile::commit(file), QString());
    EXPECT_EQ(bytesOf(path("saved")), "new text");
    EXPECT_FALSE(WholeFile::copy(path("missing"), path("target")).isEmpty());
}

// A link at the path is replaced by the new file, and what it led to is left as it was.
TEST_F(WholeFileTest, AReplacedLinkIsNeverWrittenThrough)
{
    writeBytes(path("elsewhere"), "old");
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("replaced")));
    EXPECT_EQ(WholeFile::replace(path("replaced"), "new text"), QString());
    EXPECT_FALSE(QFileInfo(path("replaced")).isSymLink());
    EXPECT_EQ(bytesOf(path("replaced")), "new text");
    EXPECT_EQ(bytesOf(path("elsewhere")), "old");
}

// The new file is the old one's heir: whoever could read the old one reads it too.
TEST_F(WholeFileTest, AReplacedFileKeepsItsPermissions)
{
    constexpr QFileDevice::Permissions kShared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    writeBytes(path("shared"), "old");
    ASSERT_TRUE(QFile::setPermissions(path("shared"), kShared));
    EXPECT_EQ(WholeFile::replace(path("shared"), "new text"), QString());
    EXPECT_EQ(bytesOf(path("shared")), "new text");
    EXPECT_EQ(QFile::permissions(path("shared")) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              kShared);
}

// On a full disk the last buffered bytes cannot be written; the old file must survive, where
// QSaveFile::commit() alone would put the shortened file in its place.
TEST_F(WholeFileTest, AFullDiskLeavesTheOldFileInPlace)
{
    writeBytes(path("source"), QByteArray(4000, 's'));
    writeBytes(path("target"), "old");
    writeBytes(path("saved"), "old");
    writeBytes(path("replaced"), "old");
    QString copied, committed, replaced;
    {
        FileSizeLimitGuard fullDisk;
        copied = WholeFile::copy(path("source"), path("target"));
        replaced = WholeFile::replace(path("replaced"), QByteArray(4000, 'n'));
        QSaveFile file(path("saved"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray(4000, 'n'));
            committed = WholeFile::commit(file);
        }
    }
    EXPECT_FALSE(copied.isEmpty());
    EXPECT_FALSE(committed.isEmpty());
    EXPECT_EQ(bytesOf(path("target")), "old");
    EXPECT_EQ(bytesOf(path("saved")), "old");
    EXPECT_FALSE(replaced.isEmpty());
    EXPECT_EQ(bytesOf(path("replaced")), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4) << "no new file is left beside the old";
}
