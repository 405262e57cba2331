#include "FileBytes.h"
#include "catalogue/WholeFile.h"
#include "FileSizeLimitGuard.h"

#include <QFile>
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

// On a full disk the last buffered bytes cannot be written; the old file must survive, where
// QSaveFile::commit() alone would put the shortened file in its place.
TEST_F(WholeFileTest, AFullDiskLeavesTheOldFileInPlace)
{
    writeBytes(path("source"), QByteArray(4000, 's'));
    writeBytes(path("target"), "old");
    writeBytes(path("saved"), "old");
    QString copied, committed;
    {
        FileSizeLimitGuard fullDisk;
        copied = WholeFile::copy(path("source"), path("target"));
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
}
