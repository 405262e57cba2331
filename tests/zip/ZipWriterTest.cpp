// Writing members and adding items and folders: the bytes the records hold, what other readers make
// of the archives, and reading them back through the library.
#include "RecordingMacServices.h"
#include "ZipTestSupport.h"

#include "zip/BinaryStream.h"
#include "zip/FileItem.h"
#include "zip/PosixFile.h"
#include "zip/ZipArchive.h"
#include "zip/ZipBinaryStreamWriter.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

namespace fs = std::filesystem;
using namespace ZipTest;

namespace {

// Reads a little-endian 16-bit field at byte offset `at`. For example, the bytes 0x50 0x4B give
// 0x4B50. It returns uint32_t so that u32 can shift the result by 16 without overflowing an int.
uint32_t u16(const std::string& bytes, std::size_t at)
{
    // Each byte goes through unsigned char first, because a plain char may be signed and a byte of
    // 0x80 or more would otherwise sign-extend into the high bits before the OR.
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

uint32_t u32(const std::string& bytes, std::size_t at)
{
    // Joins two 16-bit halves, low half first, so "PK\x03\x04" reads as 0x04034B50, the local
    // header signature the layout test expects.
    return u16(bytes, at) | u16(bytes, at + 2) << 16;
}

// Text that deflates well, and bytes that do not.
std::string prose(std::size_t n)
{
    std::string s;
    // Each phrase differs from the one before only in its number, which gives deflate long repeats
    // to match. The first phrase is "Page 0 of a long story. " (24 bytes).
    while (s.size() < n)
        s += "Page " + std::to_string(s.size()) + " of a long story. ";
    // The last phrase can run past n, so the result is cut back to exactly n bytes. Callers pass
    // sizes such as 40000 and get that many.
    return s.substr(0, n);
}

std::string noise(std::size_t n, uint32_t seed = 1)
{
    std::string s(n, '\0');
    for (char& c : s) {
        // A linear congruential step in uint32_t, which wraps modulo 2^32. The same seed always
        // gives the same bytes, so the archives built from them are the same on every run.
        seed = seed * 1103515245 + 12345;
        // Keeps bits 16 to 23, because the low bits of a power-of-two-modulus generator repeat
        // with a short period. The bytes therefore barely compress, unlike prose.
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

// Inflates raw deflate data; `used` receives how many input bytes the stream took.
std::string inflateRaw(const std::string& data, std::size_t& used)
{
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header or trailer, which is how a
    // member's data is stored inside a ZIP archive.
    inflateInit2(&z, -MAX_WBITS);
    // Output is capped at 1 MiB. Every input inflated here is far smaller than that.
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // A single Z_FINISH call. Anything short of Z_STREAM_END, such as a truncated stream or one
    // needing more than 1 MiB of output, leaves the result empty, so the comparison with the
    // original fails.
    const int r = inflate(&z, Z_FINISH);
    out.resize(r == Z_STREAM_END ? z.total_out : 0);
    // total_in counts only the bytes the deflate stream consumed. The caller compares it with the
    // recorded compressed size to show the stream ends exactly there.
    used = z.total_in;
    inflateEnd(&z);
    return out;
}

// Records every callback the archive makes. Its fields set up front decide whether a call aborts
// the write or skips the walk.
struct Progress : ZipProgressNotifier
{
    std::vector<int32_t> done;
    bool abortAtStart = false;
    std::vector<std::string> starting;
    std::vector<std::string> errors;
    std::size_t skipAt = 0; // the ZipFileStarting call (from 1) that ends the walk; 0: none
    void zipProgress(ZipEntry*, int32_t, int32_t d, bool& abort) override
    {
        // Each zipProgress call logs the count of bytes done. Because every call sets abort to
        // abortAtStart, a true value stops the write at the very first report.
        done.push_back(d);
        abort = abortAtStart;
    }
    void ZipFileError(const fs::path& item, int32_t, const std::string& msg, bool&) override
    {
        errors.push_back(item.filename().string() + ": " + msg);
    }
    void ZipFileStarting(const fs::path& item, bool& skip) override
    {
        starting.push_back(item.filename().string());
        // The name is pushed first, so the size is at least 1 here. With skipAt left at 0, skip is
        // never set.
        skip = starting.size() == skipAt;
    }
};

} // namespace

TEST(ZipBinaryStreamWriter, DropsTheGzipHeaderAndCountsWhatItPasses)
{
    TempDir box;
    fs::path created;
    BinaryStream stream(PosixFile::createTemporary(box.path(), "s", created));
    // The writer is built with 10 and, as the checks below show, drops the first 10 bytes it is
    // given. It counts only the bytes it passes on, while the CRC covers all 17.
    ZipBinaryStreamWriter writer(stream, 10);
    writer.EnableCRCCalculation();
    // The pieces straddle the 10-byte cut: "0123" is dropped whole, "456789ab" keeps only "ab",
    // and "cdefg" passes whole. That gives "abcdefg" and a count of 7.
    for (const std::string piece : {"0123", "456789ab", "cdefg"})
        writer.Write(piece);
    EXPECT_EQ(writer.BytesWritten(), 7);
    EXPECT_EQ(readFile(created), "abcdefg");
    EXPECT_EQ(writer.CRC(), zlibCrc32("0123456789abcdefg"));
    EXPECT_EQ(writer.LastError(), 0);
}

TEST(ZipWriting, MembersFollowTheRecordLayouts)
{
    TempDir box;
    const fs::path file = box.path() / "layout.zip";
    const std::string data = prose(40000);
    {
        ZipArchive archive;
        ASSERT_TRUE(archive.Open(file, true)) << archive.ErrorMessage();
        StringInput in(data);
        // The first member is added as index 1, with the date and time 2001-02-03 04:05:07.
        EXPECT_EQ(archive.AddItemByStreams(&in, 40000, nullptr, 0, std::nullopt,
                                           EncodedText::fromUtf8("/story.txt"), nullptr,
                                           ZipRecords::ZipDateTime{2001, 2, 3, 4, 5, 7}),
                  1);
        // With no data stream, the stated size of 500 is not written. The checks below find a
        // stored member with zero compressed size, a zero CRC and a zero date, carrying the 4-byte
        // extra field in its local header.
        EXPECT_EQ(archive.AddItemByStreams(
                      nullptr, 500, nullptr, 0, std::nullopt, EncodedText::fromUtf8("empty"),
                      archive.MakeZipExtraField(std::string("\x01\x02\x00\x00", 4)), std::nullopt),
                  2);
        ASSERT_TRUE(archive.Close()) << archive.ErrorMessage();
    }
    const std::string zip = readFile(file);
    // With an empty comment, which is checked below, the end-of-central-directory record is the
    // archive's last 22 bytes. Its offset 16 holds where the directory starts.
    const std::size_t end = zip.size() - 22;
    const std::size_t directory = u32(zip, end + 16);
    // The first central record is 46 fixed bytes plus the 9-byte name "story.txt". This step
    // assumes that record has no extra field or comment.
    const std::size_t second = directory + 46 + 9;
    const uint32_t compressed = u32(zip, directory + 20);
    // The second local header follows the first: 30 fixed bytes, the 9-byte name, no extra field
    // (checked as 0), then the compressed data.
    const std::size_t emptyLocal = 30 + 9 + compressed;

    struct Field
    {
        const char* what;
        std::size_t at;
        int width;
        uint32_t expected;
    };
    // The DOS fields pack seconds/2 + minutes*32 + hours*2048, so 04:05:07 gives 3+160+8192 =
    // 8355. They also pack day + month*32 + (year-1980)*512, so 2001-02-03 gives 3+64+10752 =
    // 10819. Flags of 0 mean there is no data descriptor, so the CRC and sizes must sit in the
    // local header itself.
    const Field fields[] = {
        {"local signature", 0, 4, 0x04034B50},
        {"local version needed", 4, 2, 20},
        {"local flags", 6, 2, 0},
        {"local method", 8, 2, 8},
        {"local time", 10, 2, 3 + 5 * 32 + 4 * 2048},
        {"local date", 12, 2, 3 + 2 * 32 + 21 * 512},
        {"local CRC-32", 14, 4, zlibCrc32(data)},
        {"local size", 22, 4, 40000},
        {"local name length", 26, 2, 9},
        {"local extra length", 28, 2, 0},
        {"central signature", directory, 4, 0x02014B50},
        {"version made by", directory + 4, 1, 20},
        {"host system", directory + 5, 1, 0},
        {"version needed", directory + 6, 2, 20},
        {"central CRC-32", directory + 16, 4, zlibCrc32(data)},
        {"central size", directory + 24, 4, 40000},
        {"external attributes (UTF-8 name)", directory + 38, 4, 1},
        {"local header offset", directory + 42, 4, 0},
        {"empty: local compressed size", emptyLocal + 18, 4, 0},
        {"empty: local extra length", emptyLocal + 28, 2, 4},
        {"empty: method stored", second + 10, 2, 0},
        {"empty: no date", second + 14, 2, 0},
        {"empty: CRC-32", second + 16, 4, 0},
        {"empty: local header offset", second + 42, 4, static_cast<uint32_t>(emptyLocal)},
        {"end: records", end + 8, 2, 2},
        {"end: records in total", end + 10, 2, 2},
        {"end: directory size", end + 12, 4, static_cast<uint32_t>(end - directory)},
        {"end: comment length", end + 20, 2, 0},
    };
    // The width picks the reader. Width 1 reads a single byte, used for the version and host bytes
    // that share one central field.
    for (const Field& f : fields)
        EXPECT_EQ(f.width == 4   ? u32(zip, f.at)
                  : f.width == 2 ? u16(zip, f.at)
                                 : uint8_t(zip[f.at]),
                  f.expected)
            << f.what;
    // Local bytes 4 to 13 (version needed, flags, method, time, date) must equal the same run in
    // the central record, which starts 2 bytes later because of its extra version-made-by field.
    EXPECT_EQ(zip.substr(4, 10), zip.substr(directory + 6, 10)) << "local bytes 4-13, central bytes 6-15";
    // The CRC and compressed size in the local header are only known after the data is written.
    // They must match the central copy, since no data descriptor follows the data.
    EXPECT_EQ(zip.substr(14, 8), zip.substr(directory + 16, 8)) << "CRC-32 and compressed size patched";
    EXPECT_EQ(zip.substr(30, 9), "story.txt");
    EXPECT_EQ(emptyLocal, u32(zip, second + 42));
    std::size_t used = 0;
    // The deflate data starts at 39, which is 30 header bytes plus the 9-byte name, and runs for
    // exactly the recorded compressed size.
    EXPECT_EQ(inflateRaw(zip.substr(39, compressed), used), data);
    EXPECT_EQ(used, compressed) << "the compressed size counts the raw deflate bytes only";
    // The 13 bytes are the 5-byte name, the 4-byte extra field and the next signature. This shows
    // the empty member carries no data bytes at all.
    EXPECT_EQ(zip.substr(emptyLocal + 30, 13), std::string("empty\x01\x02\x00\x00", 9) + "PK\x01\x02")
        << "the directory follows right behind the last member";
}

TEST(ZipWriting, FoldersPassOtherReadersAndReadBackByteIdentical)
{
    ASSERT_TRUE(toolsInstalled({"unzip", "zipinfo", "python3", "bsdtar"}));
    TempDir box;
    const fs::path src = box.path() / "book";
    box.write("book/cover.jpg", noise(150000, 3));
    box.write("book/notes.txt", prose(70000));
    box.write("book/empty.txt", "");
    box.write("book/chapitre é/página ü.txt", prose(1000));
    box.write("book/deep/er/still.bin", noise(3000, 4));
    fs::create_directories(src / "hollow");
    const fs::path file = box.path() / "book.zip";
    {
        ZipArchive archive;
        ASSERT_TRUE(archive.Open(file, true));
        // Made on Unix: unzip then takes the names' bytes as they are.
        archive.PreserveUnixPermissions(true);
        // Every file below src goes in under "book/". Permissions are preserved, so the entries
        // are marked as made on Unix.
        ASSERT_TRUE(archive.AddFolderContents(src, EncodedText::fromUtf8("book"), 0, false))
            << archive.ErrorMessage();
        // The walk leaves empty folders out; an item of its own brings one in.
        EXPECT_GT(archive.AddItemWithRawPath(src / "hollow", EncodedText::fromUtf8("book/hollow/"), 0), 0);
        ASSERT_TRUE(archive.Close()) << archive.ErrorMessage();
    }
    EXPECT_EQ(toolComplaints(file), "");

    std::map<std::string, std::string> expected;
    // The expected map is the source tree with "book/" put in front of each path, so both sides
    // use the archive's names.
    for (const auto& [path, bytes] : filesBelow(src))
        expected["book/" + path] = bytes;
    EXPECT_EQ(readBack(file), expected);
    // -qq silences unzip and -d sets the folder it extracts into. The tree it produces must match
    // the source byte for byte.
    ASSERT_EQ(runTool({"unzip", "-qq", file.string(), "-d", (box.path() / "unzipped").string()}).exitCode, 0);
    EXPECT_EQ(filesBelow(box.path() / "unzipped/book"), filesBelow(src));
    EXPECT_TRUE(fs::is_directory(box.path() / "unzipped/book/hollow"));

    ZipArchive archive;
    ASSERT_TRUE(archive.Open(file));
    const auto empty = archive.Entry(archive.EntryIdxByRawPath(EncodedText::fromUtf8("book/empty.txt")));
    EXPECT_EQ(empty->CompressionMethod(), 0);
    const auto notes = archive.Entry(archive.EntryIdxByRawPath(EncodedText::fromUtf8("book/notes.txt")));
    EXPECT_EQ(notes->CompressionMethod(), 8);
    // The repeating prose must shrink to under a quarter of its 70000 bytes. The empty file,
    // checked above, is stored rather than deflated.
    EXPECT_LT(notes->CompressedSize(), 70000 / 4);
    auto modified = FileItem::modificationDate(src / "notes.txt");
    modified->second -= modified->second % 2; // DOS times hold even seconds
    EXPECT_EQ(notes->Time(), modified);
}

TEST(ZipWriting, ItemsAtTheRootAndRawPathsBelowAFolder)
{
    TempDir box;
    box.write("root/a/b/c.jpg", "c");
    box.write("elsewhere.jpg", "e");
    const fs::path root = box.path() / "root";
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(box.path() / "x.zip", true));
    // AddItemToRoot places an item at the archive's top level whatever folders it sits in, so
    // c.jpg loses "a/b/". A folder's entry gets a trailing slash.
    EXPECT_EQ(archive.AddItemToRoot(root / "a/b/c.jpg", 0), 1);
    EXPECT_EQ(archive.AddItemToRoot(root / "a", 0), 2);
    EXPECT_EQ(archive.Entry(1)->RawPath().bytes(), "c.jpg");
    EXPECT_EQ(archive.Entry(2)->RawPath().bytes(), "a/");
    EXPECT_TRUE(archive.Entry(2)->IsDirectory());

    struct Case
    {
        fs::path root;
        fs::path item;
        const char* rawPath;
    };
    // "." and ".." are resolved away. An item equal to the root, an item outside it, or a root
    // that is a file all give an empty raw path.
    const Case cases[] = {
        {root, root / "a/b/c.jpg", "a/b/c.jpg"},
        {root, root / "a/./b/../b/c.jpg", "a/b/c.jpg"},
        {root, root, ""},
        {root, box.path() / "elsewhere.jpg", ""},
        {root / "a/b/c.jpg", root / "a/b/c.jpg", ""}, // a root that is a file
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive.RawPath(c.root, c.item).bytes(), c.rawPath) << c.item;
    const std::vector<EncodedText> components{EncodedText::fromUtf8("x/y"), EncodedText::fromUtf8("z")};
    // A slash inside one component would split it into two, so the build platform's replacement
    // character stands in for it.
    EXPECT_EQ(archive.RawPath(components).bytes(), kBuildPlatform == Platform::MacOSX ? "x-y/z" : "x:y/z");
    EXPECT_FALSE(archive.IsValidName(EncodedText::fromUtf8("x/y")));
    EXPECT_TRUE(archive.IsValidName(EncodedText::fromUtf8("page 1.jpg")));
}

TEST(ZipWriting, ItemSizesByMacBinaryMode)
{
    TempDir box;
    InstalledMacServices mac;
    // A simulated resource fork of 300 bytes for each item checked below.
    mac.services->readableFork = std::string(300, 'r');
    box.write("forked", std::string(1000, 'd'));
    fs::create_directory(box.path() / "folder");
    ZipArchive archive; // sizes need no open archive
    struct Case
    {
        const char* item;
        int32_t never, smart, always;
    };
    // The sizes fit a 128-byte header with each fork padded to a multiple of 128. Data of 1000
    // becomes 1024 and the fork of 300 becomes 384, so 128+1024+384 = 1536. A folder in mode 2 is
    // the header alone, 128.
    const Case cases[] = {{"forked", 1000, 1536, 1536}, {"folder", 0, 0, 128}};
    for (const Case& c : cases) {
        EXPECT_EQ(archive.CalcItemSize(box.path() / c.item, 0), c.never) << c.item;
        EXPECT_EQ(archive.CalcItemSize(box.path() / c.item, 1), c.smart) << c.item;
        EXPECT_EQ(archive.CalcItemSize(box.path() / c.item, 2), c.always) << c.item;
    }
    mac.services->readableFork.clear();
    EXPECT_EQ(archive.CalcItemSize(box.path() / "forked", 1), 1000); // no fork: stored plain
    // With no fork, mode 2 still wraps the file: 128 + 1024 = 1152. Mode 1 stores it plain.
    EXPECT_EQ(archive.CalcItemSize(box.path() / "forked", 2), 1152);
}

TEST(ZipWriting, FailuresOfAddingLeaveTheEntriesAsTheyWere)
{
    TempDir box;
    box.write("page.jpg", "picture");
    box.write("big", "");
    // 2^31 bytes is one more than int32_t can hold, which is why the add below fails with -2.
    fs::resize_file(box.path() / "big", 2147483648u); // sparse: 2 GiB that take no room
    const fs::path file = box.path() / "x.zip";
    {
        ZipArchive created;
        ASSERT_TRUE(created.Open(file, true));
        ASSERT_TRUE(created.Close());
    }
    ZipArchive readOnly;
    ASSERT_TRUE(readOnly.Open(file, false));
    // A read-only archive refuses an add before looking at the item, even an empty path. Sizing
    // still works, as the next checks show.
    EXPECT_EQ(readOnly.AddItemToRoot({}, 0), 0);
    EXPECT_EQ(readOnly.ErrorMessage(), "Archive was opened read-only");
    EXPECT_EQ(readOnly.CalcItemSize(box.path() / "page.jpg", 0), 7);

    ZipArchive archive;
    ASSERT_TRUE(archive.Open(file, true));
    const std::optional<ByteBuffer> none;
    const auto bytes = [](std::string s) { return std::make_unique<StringInput>(std::move(s)); };
    struct Case
    {
        const char* what;
        std::function<int32_t()> add;
        int32_t result;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no item", [&] { return archive.AddItemToRoot({}, 0); }, 0, "no file reference given"},
        {"no name", [&] { return archive.AddItemWithRawPath(box.path() / "page.jpg", EncodedText(), 0); },
         -50, "Name must not be empty"},
        {"missing item", [&] { return archive.AddItemToRoot(box.path() / "gone.jpg", 0); }, -1,
         "An unexpected error occured while storing an item"},
        {"2 GiB", [&] { return archive.AddItemToRoot(box.path() / "big", 0); }, -2,
         "Items of 2 GB or more are not supported"},
        {"short stream",
         [&] {
             return archive.AddItemByStreams(bytes("abc").get(), 10, nullptr, 0, none, EncodedText("s"),
                                             nullptr, {});
         },
         -2, "Read error, the archived item may be corrupted"},
        {"stream that does not open",
         [&] {
             StringInput closed("abc", false);
             return archive.AddItemByStreams(&closed, 3, nullptr, 0, none, EncodedText("s"), nullptr, {});
         },
         -38, "Opening the source data stream failed"},
        {"header lengths that differ",
         [&] {
             // The header states a data length of 999 while the stream supplies 1000. The mismatch
             // fails the add.
             const ByteBuffer header =
                 archive.MakeMacBinaryHeader(999, 0, EncodedText("s"), "TEXT", "ttxt", {}, {});
             return archive.AddItemByStreams(bytes(std::string(1000, 'x')).get(), 1000, nullptr, 0, header,
                                             EncodedText("s"), nullptr, {});
         },
         -2, "An unexpected error occured while storing an item"},
        {"name too long",
         [&] {
             // 70000 bytes cannot fit the 16-bit name length field, whose maximum is 65535.
             return archive.AddItemByStreams(nullptr, 0, nullptr, 0, none,
                                             EncodedText(std::string(70000, 'n')), nullptr, {});
         },
         -2, "The name is longer than 65,535 bytes"},
        {"extra field too long",
         [&] {
             return archive.AddItemByStreams(nullptr, 0, nullptr, 0, none, EncodedText("e"),
                                             archive.MakeZipExtraField(std::string(70000, 'x')), {});
         },
         -2, "The extra field is longer than 65,535 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.add(), c.result) << c.what;
        EXPECT_EQ(archive.ErrorMessage(), c.message) << c.what;
        // After each failure the archive still holds only its single original entry, so no
        // half-written member stays listed.
        EXPECT_EQ(archive.EntryCount(), 1) << c.what; // the folder entry "/" of the empty archive
    }
    EXPECT_LT(archive.CalcItemSize(box.path() / "big", 0), 0);
    StringInput data("abc");
    // A resource fork stream with no data stream is rejected with an exception rather than an
    // error code.
    EXPECT_THROW(archive.AddItemByStreams(nullptr, 0, &data, 3, none, EncodedText("r"), nullptr, {}),
                 std::invalid_argument);
    ASSERT_TRUE(archive.Close()) << archive.ErrorMessage();
    EXPECT_EQ(readBack(file), (std::map<std::string, std::string>{})); // only the folder entry "/"
}

TEST(ZipWriting, ReportsProgressAndStopsWhenAsked)
{
    TempDir box;
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(box.path() / "x.zip", true));
    Progress progress;
    archive.SetProgressMonitor(&progress);
    StringInput data(prose(40000));
    EXPECT_EQ(archive.AddItemByStreams(&data, 40000, nullptr, 0, std::nullopt, EncodedText("p"), nullptr, {}),
              1);
    // Progress is reported at 0, after each 16384-byte block, and at the total: 0, 16384, 32768,
    // 40000.
    EXPECT_EQ(progress.done, (std::vector<int32_t>{0, 16384, 32768, 40000}));
    EXPECT_EQ(archive.AddItemByStreams(nullptr, 0, nullptr, 0, std::nullopt, EncodedText("e"), nullptr, {}),
              2);
    EXPECT_EQ(progress.done.size(), 4u) << "an empty member is not reported";

    progress.done.clear();
    // Setting abort at the first report stops the add. The archive still sends one last report at
    // the full size of 100, and the stream is left untouched.
    progress.abortAtStart = true;
    StringInput unread(prose(100));
    EXPECT_EQ(archive.AddItemByStreams(&unread, 100, nullptr, 0, std::nullopt, EncodedText("a"), nullptr, {}),
              0);
    EXPECT_EQ(archive.ErrorMessage(), "Aborted");
    EXPECT_EQ(progress.done, (std::vector<int32_t>{0, 100}));
    EXPECT_EQ(unread.Read(100).size(), 100u) << "nothing was read";
    EXPECT_EQ(archive.EntryCount(), 2);
}

TEST(ZipWriting, UnixPermissionsWhenAsked)
{
    TempDir box;
    box.write("script.sh", "#!/bin/sh\n");
    fs::permissions(box.path() / "script.sh", fs::perms(0750));
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(box.path() / "x.zip", true));
    EXPECT_FALSE(archive.PreservingUnixPermissions());
    EXPECT_EQ(archive.DefaultOSMadeBy(), 0);
    ASSERT_EQ(archive.AddItemToRoot(box.path() / "script.sh", 0), 1);
    EXPECT_EQ(archive.Entry(1)->OSMadeBy(), 0);
    EXPECT_EQ(archive.Entry(1)->ExternalFileAttributes(), 1);

    archive.PreserveUnixPermissions(true);
    ASSERT_EQ(archive.AddItemToRoot(box.path() / "script.sh", 0), 2);
    EXPECT_EQ(archive.Entry(2)->OSMadeBy(), 3);
    // Preserving permissions sets the made-by system to 3. It also puts the file's mode in the
    // high 16 bits: 0100000 for a regular file plus 0750. The low bits keep the 1 seen without
    // permissions.
    EXPECT_EQ(static_cast<uint32_t>(archive.Entry(2)->ExternalFileAttributes()), (0100750u << 16) | 1);
    int32_t mode = 7;
    EXPECT_FALSE(archive.GetUnixPermissions(box.path() / "gone", mode));
    // A failed lookup leaves the mode variable as it was.
    EXPECT_EQ(mode, 7);

    archive.SetDefaultOSMadeBy(7);
    archive.PreserveUnixPermissions(false);
    ASSERT_EQ(archive.AddItemToRoot(box.path() / "script.sh", 0), 3);
    // When permissions are not kept, new entries take the default made-by value set just before.
    EXPECT_EQ(archive.Entry(3)->OSMadeBy(), 7);
}

TEST(AddFolderContents, WalksFilesFirstThenEachFolderDepthFirst)
{
    TempDir box;
    const fs::path src = box.path() / "src";
    // Each file holds its own path as its contents, so sizes can be worked out from the names.
    for (const char* name : {"src/b.txt", "src/a.txt", "src/.hidden", "src/z/1.txt", "src/m/2.txt",
                             "src/m/n/3.txt", "target.txt"})
        box.write(name, name);
    fs::create_directories(src / "empty");
    fs::create_symlink(box.path() / "target.txt", src / "link.txt");
    fs::create_symlink(src / "m", src / "folderlink");
    fs::create_symlink(box.path() / "gone", src / "dangling");

    const auto names = [&](const char* rawPath, bool followAliases) {
        ZipArchive archive;
        fs::remove(box.path() / "x.zip");
        EXPECT_TRUE(archive.Open(box.path() / "x.zip", true));
        EXPECT_TRUE(archive.AddFolderContents(src, EncodedText::fromUtf8(rawPath), 0, followAliases));
        std::vector<std::string> paths;
        for (const auto& p : archive.AllEntriesAsRawPaths())
            paths.push_back(p.bytes());
        return paths;
    };
    // Files come first in name order (".hidden" before "a.txt"), then the folders m and z, each
    // depth-first. The empty folder, both links to missing or folder targets, and the unfollowed
    // file link add nothing.
    const std::vector<std::string> walk = {"x/.hidden", "x/a.txt",     "x/b.txt",
                                           "x/m/2.txt", "x/m/n/3.txt", "x/z/1.txt"};
    EXPECT_EQ(names("x", false), walk);
    EXPECT_EQ(names("x/", false), walk);
    auto followed = walk;
    followed.insert(followed.begin() + 3, "x/target.txt"); // the link's file, under its own name
    EXPECT_EQ(names("x", true), followed);
    // An empty raw path puts the entries at the archive's top level.
    EXPECT_EQ(names("", false).front(), ".hidden");

    ZipArchive sizes;
    // The file contents add up to 9+9+11+11+11+13 = 64 bytes.
    EXPECT_EQ(sizes.CalcFolderSize(src, false, 0), 64); // the bytes of the six files the walk adds
}

TEST(AddFolderContents, FailuresStopTheWalkUnlessTheMonitorPassesThem)
{
    TempDir box;
    const fs::path src = box.path() / "src";
    box.write("src/a.txt", "a");
    box.write("src/c.txt", "c");
    // A FIFO cannot be read as a file with an end, so storing it fails. That is the failure the
    // walk meets.
    ASSERT_EQ(::mkfifo((src / "b.pipe").c_str(), 0600), 0); // not a file anything can be read from

    const auto run = [&](Progress* progress, std::vector<std::string>& added) {
        ZipArchive archive;
        fs::remove(box.path() / "x.zip");
        EXPECT_TRUE(archive.Open(box.path() / "x.zip", true));
        archive.SetProgressMonitor(progress);
        const bool ok = archive.AddFolderContents(src, EncodedText(), 0, false);
        for (const auto& p : archive.AllEntriesAsRawPaths())
            added.push_back(p.bytes());
        return ok;
    };
    std::vector<std::string> added;
    // With no monitor, the walk stops at b.pipe after adding a.txt and reports failure.
    EXPECT_FALSE(run(nullptr, added));
    EXPECT_EQ(added, std::vector<std::string>{"a.txt"});

    Progress passing;
    added.clear();
    // A monitor that receives the error lets the walk go on to c.txt, and the whole walk then
    // succeeds.
    EXPECT_TRUE(run(&passing, added));
    EXPECT_EQ(added, (std::vector<std::string>{"a.txt", "c.txt"}));
    ASSERT_EQ(passing.errors.size(), 1u);
    EXPECT_TRUE(passing.errors[0].starts_with("b.pipe: ")) << passing.errors[0];

    Progress skipping;
    // The second ZipFileStarting call, for b.pipe, sets skip. This ends the walk, so c.txt is
    // never started.
    skipping.skipAt = 2;
    added.clear();
    EXPECT_FALSE(run(&skipping, added));
    EXPECT_EQ(added, std::vector<std::string>{"a.txt"});
    EXPECT_EQ(skipping.starting, (std::vector<std::string>{"a.txt", "b.pipe"}));
}
