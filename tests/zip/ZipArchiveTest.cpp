/*
 * Tests opening ZIP archives from memory or from disk and reading their central directory.
 * ArchiveBuilder writes archives whose end-record fields can be set by hand, and bytes() wraps
 * them in a MemoryFile. Each test then checks EntryCount, the entries or ErrorMessage. A failed
 * open leaves the archive closed, so EntryCount throws. VanishingFile turns a flag into read
 * failures, showing how exceptions reach ErrorMessage and ErrorDetail; entries are numbered from 1
 * and stay readable after Close.
 */
#include "ZipTestSupport.h"

#include "zip/MemoryFile.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ZipTest;

namespace {

std::unique_ptr<RandomAccessFile> bytes(std::string archive)
{
    // The archive takes ownership of the MemoryFile through the unique_ptr.
    return std::make_unique<MemoryFile>(std::move(archive));
}

ArchiveBuilder threeMembers()
{
    ArchiveBuilder b;
    // Two files and a folder; the names take 5, 4 and 9 bytes, figures that later offset
    // arithmetic uses.
    b.add({.name = "a.jpg", .data = "AAAA"}).add({.name = "dir/"}).add({.name = "dir/b.jpg", .data = "BB"});
    return b;
}

std::vector<std::string> rawPaths(const ZipArchive& archive)
{
    std::vector<std::string> paths;
    for (const auto& p : archive.AllEntriesAsRawPaths())
        paths.push_back(p.bytes());
    return paths;
}

// Bytes whose reads fail by exception while `gone` is set, as a disk that goes away would.
class VanishingFile : public MemoryFile
{
public:
    // Holds a reference to the caller's flag, so the flag must outlive the file and can be flipped
    // after Open.
    VanishingFile(std::string bytes, const bool& gone) : MemoryFile(std::move(bytes)), gone(gone) {}
    std::size_t readAt(int64_t offset, void* into, std::size_t count) const override
    {
        // The read throws rather than coming up short, so the library's exception handling is what
        // gets tested.
        if (gone)
            throw std::runtime_error("the disk went away");
        return MemoryFile::readAt(offset, into, count);
    }

private:
    const bool& gone;
};

} // namespace

TEST(ZipArchiveOpen, ReadsEveryCentralRecordInOrder)
{
    ArchiveBuilder b = threeMembers();
    b.archiveComment = "comment\x01";
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(bytes(b.build()))) << archive.ErrorMessage();
    EXPECT_TRUE(archive.IsOpen());
    EXPECT_EQ(archive.ErrorMessage(), "");
    EXPECT_EQ(rawPaths(archive), (std::vector<std::string>{"a.jpg", "dir/", "dir/b.jpg"}));
    EXPECT_EQ(archive.Entry(1)->Size(), 4);
    EXPECT_TRUE(archive.Entry(2)->IsDirectory());
    EXPECT_EQ(archive.Comment().bytes(), "comment\x01");
    EXPECT_EQ(archive.Comment().encoding(), TextEncoding::None);
}

TEST(ZipArchiveOpen, RefusesDamagedArchivesWithTheirMessage)
{
    const std::string notZip = "File does not appear to by a Zip file ('PK' header missing)";
    const std::string corrupted = "Central Directory is corrupted";
    // The too-small message differs from the plain one only by its final period.
    const std::string tooSmall = "Central Directory is corrupted.";
    const std::string multi =
        "This is part of a multi-segment archive, which is not supported by the ZipArchive class";
    const std::string noEnd = "Central Directory not found; probably a damaged Zip file";
    const std::string newer = "Archive was written in a newer format than what this software supports (it "
                              "supports up to v2.0 archives)";
    const std::string good = threeMembers().build();
    // An end record with no comment takes the last 22 bytes.
    const std::size_t endAt = good.size() - 22;
    // The directory is three 46-byte fixed records plus 18 bytes of names.
    const std::size_t dirAt = endAt - (46 * 3 + 5 + 4 + 9);

    auto with = [](auto change) {
        ArchiveBuilder b = threeMembers();
        change(b);
        return b.build();
    };
    struct Case
    {
        const char* what;
        std::string archive;
        std::string message;
    };
    // The first four bytes must be the local header signature, so an end record alone fails with
    // notZip even though it starts with PK. Disk numbers or record counts that differ read as a
    // multi-segment archive. Sizes under 46 per counted record, or negative as int32, get the
    // period message. Sizes and offsets that do not line the directory up with the end record get
    // the plain one.
    const Case cases[] = {
        {"empty file", "", notZip},
        {"three bytes", "PK\x03", notZip},
        {"end record only", le32(0x06054B50) + std::string(18, '\0'), notZip},
        {"no end record", good.substr(0, endAt), noEnd},
        {"disk number", with([](ArchiveBuilder& b) { b.diskNumber = 1; }), multi},
        {"directory disk", with([](ArchiveBuilder& b) { b.directoryDisk = 1; }), multi},
        {"counts differ", with([](ArchiveBuilder& b) { b.recordsOnDisk = 2; }), multi},
        {"size below 46 per record", with([](ArchiveBuilder& b) { b.directorySize = 46 * 3 - 1; }), tooSmall},
        {"negative size", with([](ArchiveBuilder& b) { b.directorySize = 0x80000000; }), tooSmall},
        {"size into the end record", with([](ArchiveBuilder& b) { b.directorySize = 46 * 3 + 18 + 4; }),
         corrupted},
        {"offset past the file", with([](ArchiveBuilder& b) { b.directoryOffset = 100000; }), corrupted},
        {"offset inside the end record",
         with([&](ArchiveBuilder& b) { b.directoryOffset = uint32_t(endAt + 4); }), corrupted},
        {"negative offset", with([](ArchiveBuilder& b) { b.directoryOffset = 0xFFFFFFF0; }), corrupted},
        {"offset off by one", with([&](ArchiveBuilder& b) { b.directoryOffset = uint32_t(dirAt + 1); }),
         corrupted},
        {"name runs into the end record",
         [&] {
             std::string a = good;
             // The third record starts after 46 + 5 and 46 + 4 bytes, and its name length is 28
             // bytes in; 40 makes the name run past the directory.
             a[dirAt + 46 * 2 + 5 + 4 + 28] = 40; // third record's name length
             return a;
         }(),
         corrupted},
        {"record cut short by the end record", with([](ArchiveBuilder& b) {
             // 34 bytes after the last record begin with a central record signature; the size
             // covers them, but a record needs 46.
             b.afterDirectory = "PK\x01\x02" + std::string(30, '\0');
             b.directorySize = 46 * 3 + 18 + 34;
         }),
         corrupted},
        {"version 21", with([](ArchiveBuilder& b) { b.members[1].versionNeeded = 21; }), newer},
        // The upper byte names the host system; the lower one is the version.
        {"version 0x0315", with([](ArchiveBuilder& b) { b.members[2].versionNeeded = 0x0315; }), newer},
    };
    for (const Case& c : cases) {
        ZipArchive archive;
        EXPECT_FALSE(archive.Open(bytes(c.archive))) << c.what;
        EXPECT_EQ(archive.ErrorMessage(), c.message) << c.what;
        EXPECT_FALSE(archive.IsOpen()) << c.what;
        // After any failure the archive is closed, so EntryCount throws.
        EXPECT_THROW(archive.EntryCount(), std::runtime_error) << c.what;
    }
}

TEST(ZipArchiveOpen, VersionNeededWithAHostSystemIsAVersion20Archive)
{
    // 7-Zip on Unix writes 0x0314: host Unix, version 2.0.
    ArchiveBuilder b = threeMembers();
    // The lower byte 0x14 is version 20, the highest accepted; 0x0315 gives 21 and is refused.
    b.members[2].versionNeeded = 0x0314;
    ZipArchive archive;
    EXPECT_TRUE(archive.Open(bytes(b.build()))) << archive.ErrorMessage();
    EXPECT_EQ(archive.EntryCount(), 3);
}

TEST(ZipArchiveOpen, TruncatedArchivesAreRefusedWithoutReadingPastTheirEnd)
{
    ArchiveBuilder b = threeMembers();
    b.members[0].comment = "entry comment";
    // A 12-byte extra field: 4 bytes of header id and length, then 8 bytes of data.
    b.members[2].extra = le16(0x5855) + le16(8) + le32(5) + le32(7);
    const std::string good = b.build();
    const std::size_t endAt = good.size() - 22;
    // 3 x 46 + 18 of names + 13 of comment + 12 of extra field = 181 bytes.
    const std::size_t dirSize = 46 * 3 + 5 + 4 + 9 + 13 + 12;
    ZipArchive whole;
    ASSERT_TRUE(whole.Open(bytes(good))) << whole.ErrorMessage();

    // Cut anywhere: the end record is gone (or there is not even a signature).
    for (std::size_t n = 0; n < good.size(); ++n) {
        ZipArchive archive;
        EXPECT_FALSE(archive.Open(bytes(good.substr(0, n)))) << n;
        // Under 4 bytes there is not even a signature to check; from 4 bytes on, only the end
        // record is missing.
        EXPECT_EQ(archive.ErrorMessage(), n < 4
                                              ? "File does not appear to by a Zip file ('PK' header missing)"
                                              : "Central Directory not found; probably a damaged Zip file")
            << n;
    }
    // The directory's last bytes cut out before an intact end record: a record, name, extra field or
    // comment is cut short.
    for (std::size_t cut = 1; cut <= dirSize; ++cut) {
        ZipArchive archive;
        // Removing bytes just before the end record shortens the directory it still describes, so
        // some record, name, extra field or comment ends early.
        EXPECT_FALSE(archive.Open(bytes(good.substr(0, endAt - cut) + good.substr(endAt)))) << cut;
        EXPECT_EQ(archive.ErrorMessage(), "Central Directory is corrupted") << cut;
    }
}

TEST(ZipArchiveOpen, SmallestArchiveHasNoEntries)
{
    // A local header signature and an end record counting nothing.
    const std::string archive = le32(0x04034B50) + le32(0x06054B50) + std::string(18, '\0');
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(bytes(archive))) << zip.ErrorMessage();
    EXPECT_EQ(zip.EntryCount(), 0);
    EXPECT_TRUE(zip.AllEntriesAsRawPaths().empty());
}

TEST(ZipArchiveOpen, FindsTheEndRecordNearestTheEndWithinItsReach)
{
    ArchiveBuilder longest = threeMembers();
    // The longest possible comment, 65535 bytes, still lets the end record be found.
    longest.archiveComment = std::string(65535, 'c');
    ZipArchive a;
    ASSERT_TRUE(a.Open(bytes(longest.build()))) << a.ErrorMessage();
    EXPECT_EQ(a.Comment().bytes().size(), 65535u);

    // 65,583 bytes after the signature's start: one byte too far.
    const std::string tooFar = threeMembers().build() + std::string(65583 - 22, 'x');
    ZipArchive b;
    EXPECT_FALSE(b.Open(bytes(tooFar)));
    EXPECT_EQ(b.ErrorMessage(), "Central Directory not found; probably a damaged Zip file");
    ZipArchive c;
    // One byte shorter puts the signature 65,582 bytes before the end, which the search still
    // reaches.
    EXPECT_TRUE(c.Open(bytes(tooFar.substr(0, tooFar.size() - 1)))) << c.ErrorMessage();

    // A second end record (in the comment) nearer the end wins: it counts no entries.
    ArchiveBuilder two = threeMembers();
    // The comment hides a complete end record, found first because it is nearer the end.
    two.archiveComment = "xx" + le32(0x06054B50) + std::string(18, '\0');
    ZipArchive d;
    ASSERT_TRUE(d.Open(bytes(two.build()))) << d.ErrorMessage();
    EXPECT_EQ(d.EntryCount(), 0);
}

TEST(ZipArchiveOpen, ReadsRecordsByDirectorySizeNotByCount)
{
    ArchiveBuilder more = threeMembers();
    // Counts of 2 do not stop reading: all three records within the directory size are read.
    more.recordsOnDisk = more.recordsTotal = 2;
    ZipArchive a;
    ASSERT_TRUE(a.Open(bytes(more.build()))) << a.ErrorMessage();
    EXPECT_EQ(a.EntryCount(), 3);

    // Names long enough that two records still hold 46 bytes for each of the three counted.
    ArchiveBuilder fewer;
    for (const char* name : {"first-name-of-thirty-bytes.jpg", "other-name-of-thirty-bytes.jpg", "third"})
        fewer.add({.name = name});
    // 152 bytes is at least 3 x 46 = 138, so the size check passes, yet only the two records
    // inside 152 bytes are read.
    fewer.directorySize = 2 * (46 + 30); // covers the first two records
    ZipArchive b;
    ASSERT_TRUE(b.Open(bytes(fewer.build()))) << b.ErrorMessage();
    EXPECT_EQ(b.EntryCount(), 2);
}

TEST(ZipArchiveOpen, EmptyNameAndCommentAfterAFullRecord)
{
    ArchiveBuilder b;
    b.add({.name = "first", .comment = "said"}).add({.name = ""});
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(bytes(b.build()))) << archive.ErrorMessage();
    EXPECT_EQ(archive.Entry(1)->Comment().bytes(), "said");
    // The second record's empty name and comment are read correctly right after a record that has
    // a comment.
    EXPECT_EQ(archive.Entry(2)->RawPath().bytes(), "");
    EXPECT_EQ(archive.Entry(2)->Comment().bytes(), "");
}

TEST(ZipArchiveOpen, FolderAndFileOfOneNameAreBothListed)
{
    ArchiveBuilder b;
    b.add({.name = "a/"}).add({.name = "a"});
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(bytes(b.build())));
    EXPECT_EQ(rawPaths(archive), (std::vector<std::string>{"a/", "a"}));
}

TEST(ZipArchiveOpen, SecondOpenFailsAndKeepsTheFirstArchive)
{
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(bytes(threeMembers().build())));
    // A second Open on an open archive fails by exception and leaves the first archive in place.
    EXPECT_FALSE(archive.Open(bytes(threeMembers().build())));
    EXPECT_EQ(archive.ErrorMessage(), "Unexpected error (exception)");
    EXPECT_EQ(archive.EntryCount(), 3);
    EXPECT_TRUE(archive.IsOpen());
}

TEST(ZipArchiveFailures, AnExceptionKeepsItsTextBesideTheFixedMessage)
{
    bool gone = true;
    ZipArchive unread;
    EXPECT_FALSE(unread.Open(std::make_unique<VanishingFile>(threeMembers().build(), gone)));
    EXPECT_EQ(unread.ErrorMessage(), "Unexpected error (exception)");
    // The exception's text goes to ErrorDetail while ErrorMessage stays fixed.
    EXPECT_EQ(unread.ErrorDetail(), "the disk went away");
    // A later failure with a reason of its own does not borrow the earlier one.
    EXPECT_FALSE(unread.Open(std::unique_ptr<RandomAccessFile>()));
    // The next Open fails for its own reason and clears the old detail.
    EXPECT_EQ(unread.ErrorDetail(), "");

    gone = false;
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(std::make_unique<VanishingFile>(threeMembers().build(), gone)));
    gone = true;
    StringOutput out;
    std::optional<ByteBuffer> header;
    const auto entry = archive.Entry(1);
    // A read that throws during extraction is reported on the entry, with the entry's own message.
    EXPECT_FALSE(entry->Extract(false, &out, nullptr, header));
    EXPECT_EQ(entry->ErrorMessage(), "Internal error (exception)");
    EXPECT_EQ(entry->ErrorDetail(), "the disk went away");
}

TEST(ZipArchiveOpen, MissingFilesAndFolders)
{
    TempDir dir;
    // A pipe with no writer: opening it must not wait for one.
    const auto pipe = dir.path() / "pipe.zip";
    // Opening must not block waiting for a writer; the pipe fails like a missing file or a folder.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case
    {
        std::filesystem::path file;
        const char* message;
    };
    const Case cases[] = {
        {{}, "No file specified"},
        {dir.path() / "missing.zip", "Opening the archive file failed"},
        {dir.path(), "Opening the archive file failed"},
        {pipe, "Opening the archive file failed"},
    };
    for (const Case& c : cases) {
        ZipArchive archive;
        EXPECT_FALSE(archive.Open(c.file)) << c.file;
        EXPECT_EQ(archive.ErrorMessage(), c.message) << c.file;
    }
    ZipArchive none;
    // A null file pointer gives the same message as an empty path.
    EXPECT_FALSE(none.Open(std::unique_ptr<RandomAccessFile>()));
    EXPECT_EQ(none.ErrorMessage(), "No file specified");
}

TEST(ZipArchiveOpen, RefusesArchivesOf2GBOrMore)
{
    // A sparse file: no disk space is used for the hole.
    TempDir dir;
    const auto file = dir.write("big.zip", threeMembers().build());
    // Exactly 2^31 bytes is already refused.
    std::filesystem::resize_file(file, (int64_t(1) << 31));
    ZipArchive archive;
    EXPECT_FALSE(archive.Open(file));
    EXPECT_EQ(archive.ErrorMessage(), "Archives of 2 GB or more are not supported");
}

TEST(ZipArchiveEntries, IndexesFromOneAndRefusesMisuse)
{
    ZipArchive archive;
    // Closing a never-opened archive succeeds, but Entry and EntryIdxByRawPath throw runtime_error
    // until an archive is open.
    EXPECT_TRUE(archive.Close()); // never opened
    EXPECT_THROW(archive.Entry(1), std::runtime_error);
    EXPECT_THROW(archive.EntryIdxByRawPath(EncodedText::fromUtf8("a.jpg")), std::runtime_error);
    EXPECT_TRUE(archive.AllEntriesAsRawPaths().empty());

    ASSERT_TRUE(archive.Open(bytes(threeMembers().build())));
    EXPECT_EQ(archive.Entry(3)->RawPath().bytes(), "dir/b.jpg");
    // Indexes run from 1 to EntryCount; 0 and 4 are out of range.
    EXPECT_THROW(archive.Entry(0), std::out_of_range);
    EXPECT_THROW(archive.Entry(4), std::out_of_range);
    // The start may be 1 to EntryCount + 1; start 4 searches nothing and returns 0 for not found.
    EXPECT_THROW(archive.EntryIdxByRawPath(EncodedText::fromUtf8("a.jpg"), 0), std::out_of_range);
    EXPECT_THROW(archive.EntryIdxByRawPath(EncodedText::fromUtf8("a.jpg"), 5), std::out_of_range);
    EXPECT_EQ(archive.EntryIdxByRawPath(EncodedText::fromUtf8("a.jpg"), 4), 0);
}

TEST(ZipArchiveEntries, EntriesOutliveClosing)
{
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(bytes(threeMembers().build())));
    const auto entry = archive.Entry(1);
    EXPECT_TRUE(archive.Close());
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_THROW(archive.EntryCount(), std::runtime_error);
    EXPECT_EQ(entry->RawPath().bytes(), "a.jpg");
    EXPECT_EQ(entry->Size(), 4);
    // The closed entry keeps its path and size, but it has no extra field and reports Archive is
    // closed.
    EXPECT_EQ(entry->ExtraField(), nullptr);
    EXPECT_EQ(entry->ErrorMessage(), "Archive is closed");
    // The same object opens another archive afterwards.
    EXPECT_TRUE(archive.Open(bytes(threeMembers().build())));
}

TEST(ZipArchiveEntries, LooksUpRawPathsAsStoredNames)
{
    ArchiveBuilder b;
    b.add({.name = "Pages/001.jpg"}).add({.name = "/"}).add({.name = "pages/001.JPG"}).add({.name = "x/"});
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(bytes(b.build())));
    struct Case
    {
        const char* path;
        int32_t start;
        int32_t index;
    };
    // Lookups ignore letter case and a leading slash, so pages/001.jpg finds entry 1. Starting at
    // 2 skips entry 1, so PAGES/001.JPG finds entry 3. The stored / answers both an empty path and
    // /. x does not match the folder x/, and 0 means not found.
    const Case cases[] = {
        {"pages/001.jpg", 1, 1},
        {"/pages/001.jpg", 1, 1},
        {"PAGES/001.JPG", 2, 3},
        {"", 1, 2},
        {"/", 1, 2},
        {"x", 1, 0},
        {"x/", 1, 4},
        {"missing", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive.EntryIdxByRawPath(EncodedText::fromUtf8(c.path), c.start), c.index) << c.path;
}
