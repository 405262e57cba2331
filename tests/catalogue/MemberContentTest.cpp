#include "catalogue/MemberContent.h"
#include "FileBytes.h"
#include "FixtureTool.h"
#include "catalogue/NativePath.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

enum class Damage
{
    None,
    DataByte,      // a byte of the stored data flipped
    BothChecksums, // the CRC-32 in the local header and the central record both wrong
};

// A book of one member, "page.png", made by zip (stored or deflated) and damaged as asked.
QString book(const QTemporaryDir& folder, bool deflated, Damage damage)
{
    // More than one of the library's 64 KB reads, and compressible.
    QByteArray page;
    for (int i = 0; page.size() < 150000; ++i)
        page += QByteArray::number(i * 7919 % 1000) + ' ';
    writeBytes(folder.filePath(QStringLiteral("page.png")), page);
    const QString path = folder.filePath(QStringLiteral("book.cbz"));
    runFixtureTool(
        QStringLiteral("zip"),
        {deflated ? QStringLiteral("-q") : QStringLiteral("-q0"), path, QStringLiteral("page.png")},
        folder.path());
    QByteArray bytes = bytesOf(path);
    const auto flip = [&bytes](qsizetype at) { bytes[at] = static_cast<char>(bytes[at] ^ 0x55); };
    if (damage == Damage::DataByte) {
        const int nameLength = static_cast<uchar>(bytes[26]) | static_cast<uchar>(bytes[27]) << 8;
        const int extraLength = static_cast<uchar>(bytes[28]) | static_cast<uchar>(bytes[29]) << 8;
        flip(30 + nameLength + extraLength + 1000);
    } else if (damage == Damage::BothChecksums) {
        flip(14);
        flip(bytes.indexOf("PK\x01\x02") + 16);
    }
    writeBytes(path, bytes);
    return path;
}

} // namespace

// A damaged member declares none of the bytes it holds: the library's reading of them is what
// unzip writes for it, and an intact member reads as its record declares.
TEST(MemberContent, TheLibraryReadsAMemberAsUnzipWritesIt)
{
    struct Case
    {
        const char* name;
        bool deflated;
        Damage damage;
    };
    const Case cases[] = {
        {"stored", false, Damage::None},
        {"deflated", true, Damage::None},
        {"stored, a data byte flipped", false, Damage::DataByte},
        {"deflated, checksums wrong", true, Damage::BothChecksums},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString path = book(folder, c.deflated, c.damage);
        const QString out = folder.filePath(QStringLiteral("out"));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), out});
        // Only a hang reaches these bounds. unzip fails on a damaged member, so its exit code says nothing.
        ASSERT_TRUE(unzip.waitForStarted(120000)) << "unzip is needed: " << unzip.errorString().toStdString();
        ASSERT_TRUE(unzip.waitForFinished(120000)) << c.name << ": unzip hung";
        const auto written = MemberContent::ofFile(out + QStringLiteral("/page.png"));
        ASSERT_TRUE(written) << c.name;

        ZipArchive archive;
        ASSERT_TRUE(archive.Open(NativePath::fromQString(path))) << c.name;
        const auto entry = archive.Entry(1);
        EXPECT_TRUE(MemberContent::decoded(*entry) == *written) << c.name;
        EXPECT_EQ(MemberContent::declared(*entry) == *written, c.damage == Damage::None) << c.name;
    }
}
