/*
 * Tests ZIP extraction from the archive's bytes up to what lands on disk. Each archive is built in
 * memory with ZipTest::ArchiveBuilder from Member records (stored, or raw-deflated with zlib, each
 * with its CRC-32 and sizes), written to a temporary folder and opened with ZipArchive. A test
 * then either extracts one entry as the worker does (extractEntry), or runs a whole archive
 * through a ZipThread and polls AllDone. The checks compare the tree left behind, file modes and
 * times, the messages reported and, for Mac members, what the recording Mac services received. The
 * last test compares the trees with those unzip makes from archives built by other tools.
 */
#include "FileSizeLimitGuard.h"
#include "MacFixtures.h"
#include "RecordingMacServices.h"
#include "ZipTestSupport.h"

#include "zip/LinuxZipPlatform.h"
#include "zip/MacBinary.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <zlib.h>

namespace fs = std::filesystem;
using ZipTest::Member;

namespace {

// Produces a raw deflate stream with no zlib header or trailer (negative window bits), as ZIP
// method 8 stores it. deflateBound sizes the buffer so that a single Z_FINISH call completes the
// stream, and the buffer is then cut to total_out.
std::string rawDeflate(const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Builds deterministic bytes from a linear congruential step. Every third byte (i % 3 == 0) is
// instead a letter from 'a' to 'g': for example, i = 0 gives 'a', i = 3 gives 'd' and i = 9 gives
// 'c'. The same n and seed always give the same bytes, so a test can rebuild the expected content.
std::string pattern(size_t n, unsigned seed = 1)
{
    std::string s(n, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245 + 12345;
        s[i] = static_cast<char>(i % 3 ? (x >> 16) : 'a' + i % 7);
    }
    return s;
}

// The CRC-32 is computed over the bytes as stored; every other field keeps its Member default.
Member stored(std::string name, std::string content)
{
    Member m{.name = std::move(name), .data = std::move(content)};
    m.crc = ZipTest::zlibCrc32(m.data);
    return m;
}

// The data holds the compressed stream, while crc and size describe the uncompressed content,
// which is what an extractor checks after inflating.
Member deflated(std::string name, const std::string& content)
{
    Member m{.name = std::move(name), .data = rawDeflate(content), .method = 8};
    m.crc = ZipTest::zlibCrc32(content);
    m.size = static_cast<uint32_t>(content.size());
    return m;
}

// An archive written into the folder, opened.
std::shared_ptr<ZipArchive> openArchive(const ZipTest::TempDir& box, const ZipTest::ArchiveBuilder& builder,
                                        const std::string& name = "book.cbz")
{
    auto archive = std::make_shared<ZipArchive>();
    // EXPECT rather than ASSERT: a failed open is reported, but the archive is still returned to
    // the caller.
    EXPECT_TRUE(archive->Open(box.write(name, builder.build()))) << archive->ErrorMessage();
    return archive;
}

// Extracts one entry the way the worker does; "" on success, else the entry's message.
std::string extractEntry(ZipArchive& archive, int32_t index, const fs::path& folder)
{
    const auto entry = archive.Entry(index);
    // MakeDestination maps the entry's name into the folder. Extract's second argument is the one
    // the progress test below calls useRsrc; it is false here.
    return entry->Extract(entry->MakeDestination(folder, false), false) ? "" : entry->ErrorMessage();
}

// Runs the worker to its end; the messages it showed.
std::vector<std::string> runWorker(std::shared_ptr<ZipArchive> archive, const fs::path& folder,
                                   Platform section = kBuildPlatform)
{
    std::vector<std::string> messages;
    ZipThread worker([&](const std::string& msg) { messages.push_back(msg); }, section);
    worker.Decompress(std::move(archive), folder, false);
    // Polls every millisecond. Callers check IsOpen right after this loop, so AllDone must be set
    // only once the worker has closed the archive.
    while (!worker.AllDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return messages;
}

// Every item below a folder, relative, folders with a trailing "/".
std::set<std::string> treeOf(const fs::path& root)
{
    std::set<std::string> items;
    for (const auto& e : fs::recursive_directory_iterator(root))
        items.insert(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
    return items;
}

uint32_t modeOf(const fs::path& p)
{
    struct stat st
    {
    };
    ::lstat(p.c_str(), &st);
    // lstat rather than stat, so a link would report its own mode. The 07777 mask keeps the
    // permission, setuid, setgid and sticky bits and drops the file type.
    return st.st_mode & 07777;
}

// A ZIP "UX" extra block of access and modification times: the one that marks a companion.
std::string unixExtra(uint32_t accessTime, uint32_t modificationTime)
{
    // Header id, data size 8 (two 32-bit times), then the two times, all little-endian.
    return ZipTest::le16(0x5855) + ZipTest::le16(8) + ZipTest::le32(accessTime) +
           ZipTest::le32(modificationTime);
}

// A Mac file system that keeps 31 characters of a longer name; it records the items it was asked
// about.
class ShorteningPlatform : public LinuxZipPlatform
{
public:
    std::string displayName(const fs::path& item) const override
    {
        // asked is mutable because displayName is const. Each name is recorded and answered with
        // its first 31 characters; substr returns a shorter name whole, so only long names change.
        asked.push_back(item.filename().string());
        return asked.back().substr(0, 31);
    }
    mutable std::vector<std::string> asked;
};

// Mac file services on a volume that keeps no resource forks: opening one is refused.
class ForklessVolume : public NoMacFileServices
{
public:
    int openResourceFork(const fs::path&, bool, int32_t&) override
    {
        return -54; // the Mac's "permission error"
    }
};

} // namespace

// Covers five kinds of entry: stored, deflated inside a subfolder, empty stored, empty deflated,
// and a bare folder. Entry indices run from 1 to EntryCount, and every entry is verified before
// extraction.
TEST(Extraction, StoredAndDeflatedMembersBecomeTheirFiles)
{
    ZipTest::TempDir box;
    const std::string big = pattern(300000);
    ZipTest::ArchiveBuilder b;
    b.add(stored("a.jpg", pattern(1000, 2)))
        .add(deflated("dir/b.jpg", big))
        .add(stored("empty", ""))
        .add(deflated("empty2", ""))
        .add(Member{.name = "f/"});
    auto archive = openArchive(box, b);
    for (int32_t i = 1; i <= archive->EntryCount(); ++i)
        EXPECT_TRUE(archive->Entry(i)->Verify()) << archive->Entry(i)->ErrorMessage();

    const fs::path w = box.path() / "W";
    EXPECT_TRUE(runWorker(archive, w).empty());
    EXPECT_EQ(ZipTest::readFile(w / "a.jpg"), pattern(1000, 2));
    EXPECT_EQ(ZipTest::readFile(w / "dir/b.jpg"), big);
    // The empty members come out as empty files, and dir/ appears because dir/b.jpg needs it.
    EXPECT_EQ(treeOf(w), (std::set<std::string>{"a.jpg", "dir/", "dir/b.jpg", "empty", "empty2", "f/"}));
    EXPECT_FALSE(archive->IsOpen());
}

TEST(ZipThread, ReportsAnExceptionItDidNotExpect)
{
    // The reporter fails on the entry's message: the task ends in an exception, which is reported
    // in its turn, and the worker still ends with the archive closed.
    ZipTest::TempDir box;
    Member broken = stored("1.jpg", "a");
    // Flag bit 0 marks the member as encrypted, which the extractor refuses with a message, so the
    // reporter is called at least once.
    broken.flags = 1;
    auto archive = openArchive(box, ZipTest::ArchiveBuilder().add(broken));
    std::vector<std::string> messages;
    ZipThread worker([&](const std::string& msg) {
        messages.push_back(msg);
        // Only the first call throws, so the worker's report of that exception comes back through
        // the same reporter and is recorded as the second message.
        if (messages.size() == 1)
            throw std::runtime_error("the message box is gone");
    });
    worker.Decompress(archive, box.path() / "W", false);
    while (!worker.AllDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Extraction of \"1.jpg\" failed: Unsupported format (encrypted)",
                            "Unexpected error (exception) while extracting: the message box is gone"}));
    EXPECT_FALSE(archive->IsOpen());
}

TEST(Extraction, CorruptedOrUnreadableMembersFailAndLeaveNothing)
{
    const std::string content = pattern(20000);
    const std::string corrupted = "Data appears to be corrupted";
    struct Case
    {
        const char* what;
        Member member;
        std::string message; // "" accepts a deflate error as well as corrupted data
    };
    // Flips bit 0x10 of the bytes as stored at the given offset; crc and the sizes stay those of
    // the original member.
    auto flipped = [](Member m, size_t at) {
        m.data[at] ^= 0x10;
        return m;
    };
    auto with = [](Member m, auto change) {
        change(m);
        return m;
    };
    const Case cases[] = {
        {"stored bit flip", flipped(stored("p", content), 777), corrupted},
        {"deflated bit flip", flipped(deflated("p", content), 100), ""},
        {"deflated bit flip near the end", flipped(deflated("p", content), rawDeflate(content).size() - 3),
         ""},
        {"bytes after the deflate stream, CRC-32 not the data's",
         with(deflated("p", content),
              [](Member& m) {
                  // Trailing bytes alone are accepted (see BytesBehindADeflateStreamLoseNoPage),
                  // so the CRC is also changed to make this member fail.
                  m.data += "junk";
                  m.crc ^= 1;
              }),
         corrupted},
        {"deflated size too large",
         with(deflated("p", content), [&](Member& m) { m.size = static_cast<uint32_t>(content.size() + 1); }),
         ""},
        {"stored sizes disagree",
         with(stored("p", content), [&](Member& m) { m.size = static_cast<uint32_t>(content.size() + 9); }),
         "File Headers mismatch"},
        {"local size differs", with(stored("p", content), [](Member& m) { m.localSize = 5; }),
         "File Headers mismatch"},
        {"encrypted", with(stored("p", content), [](Member& m) { m.flags = 1; }),
         "Unsupported format (encrypted)"},
        {"encrypted with its 12-byte header",
         with(stored("p", content),
              [&](Member& m) {
                  m.flags = 1;
                  // The data is now 12 bytes longer than size. Because the expected message is the
                  // encryption refusal and not a header mismatch, the flag must be judged before
                  // the sizes are.
                  m.data = std::string(12, 'h') + m.data;
                  m.size = static_cast<uint32_t>(content.size());
              }),
         "Unsupported format (encrypted)"},
        {"method 12", with(stored("p", content), [](Member& m) { m.method = 12; }),
         "Unsupported compression method (12)"},
    };
    for (const auto& c : cases) {
        ZipTest::TempDir box;
        auto archive = openArchive(box, ZipTest::ArchiveBuilder().add(c.member));
        const std::string msg = extractEntry(*archive, 1, box.path() / "W");
        // A deflate bit flip can show up either as a broken stream or as a CRC mismatch, so these
        // cases accept both messages.
        if (c.message.empty())
            EXPECT_TRUE(msg == corrupted || msg.starts_with("An error ")) << c.what << ": " << msg;
        else
            EXPECT_EQ(msg, c.message) << c.what;
        // Whatever the failure, no partial file may remain, and Verify must reject the same
        // member, so Verify and Extract agree.
        EXPECT_FALSE(fs::exists(box.path() / "W" / "p")) << c.what;
        EXPECT_FALSE(archive->Entry(1)->Verify()) << c.what;
    }
}

TEST(Extraction, NothingIsCreatedOutsideTheDestination)
{
    struct Case
    {
        std::string name;
        std::string lands; // relative to W; "" when the entry fails
    };
    // Every name resolves inside the destination. A '..' that would climb above it is dropped, a
    // leading '/' or './' is dropped, a NUL becomes '_', and ':' and '\\' stay as plain
    // characters. So "..\0/../e.jpg" becomes ".._/../e.jpg", where ".._" is an ordinary folder
    // name cancelled by the '..' after it, which leaves e.jpg. "i/." and "" resolve to a folder,
    // so a file entry there is refused.
    const Case cases[] = {
        {"../x.jpg", "x.jpg"},
        {"a/../../b.jpg", "b.jpg"},
        {"/abs.jpg", "abs.jpg"},
        {"..:..:c.jpg", "..:..:c.jpg"},
        {"a\\..\\..\\d.jpg", "a\\..\\..\\d.jpg"},
        {std::string("..\0/../e.jpg", 12), "e.jpg"},
        {std::string("f\0g.jpg", 7), "f_g.jpg"},
        {"./h.jpg", "h.jpg"},
        {"i/.", ""}, // the folder i itself
        {"", ""},
    };
    for (const auto& c : cases) {
        ZipTest::TempDir box;
        const fs::path w = box.path() / "W" / "pages";
        // W/pages exists beforehand, so a name that resolves to the destination itself meets a
        // folder that is already there.
        fs::create_directories(w);
        auto archive = openArchive(box, ZipTest::ArchiveBuilder().add(stored(c.name, "page")));
        const std::string msg = extractEntry(*archive, 1, w);
        // The whole box is listed, so anything created beside or above W/pages shows up as an
        // extra item.
        std::set<std::string> everything{"book.cbz", "W/", "W/pages/"};
        if (c.lands.empty()) {
            EXPECT_EQ(
                msg,
                "Archive entry is a file but a folder exists at the destination already. Won't replace that.")
                << c.name;
            // For "i/." the folder i is created before the file entry is refused at it. The empty
            // name resolves to W/pages, which was already there.
            if (c.name == "i/.")
                everything.insert("W/pages/i/");
        } else {
            EXPECT_EQ(msg, "") << c.name;
            everything.insert("W/pages/" + c.lands);
        }
        EXPECT_EQ(treeOf(box.path()), everything) << c.name;
    }
}

TEST(Extraction, LinksAndModesFromTheArchive)
{
    ::umask(022);
    struct Case
    {
        const char* what;
        uint8_t host;
        uint32_t attributes;
        uint16_t internal;
        uint32_t mode;
    };
    // On host 3 the Unix mode sits in the top 16 bits of the external attributes. 07755 loses its
    // set-id and sticky bits and becomes 0755. A mode with no permissions still gives the owner
    // 0600. A link (0120777) is written as a plain file holding the target text. Host 0 files get
    // 0755 unless internal attribute bit 0 is set.
    const Case cases[] = {
        {"unix 755", 3, 0100755u << 16, 0, 0755},
        {"setuid, setgid and sticky dropped", 3, 0107755u << 16, 0, 0755},
        {"owner keeps read and write", 3, 0100000u << 16, 0, 0600},
        {"symbolic link: a plain file, mode untouched", 3, 0120777u << 16, 0, 0644},
        {"DOS file gets the executable bits", 0, 0x20, 0, 0755},
        {"DOS text file keeps its mode", 0, 0x20, 1, 0644},
    };
    for (const auto& c : cases) {
        ZipTest::TempDir box;
        // The content is a real system path, so a link made from it would be caught by the
        // symlink_status check.
        Member m = stored("entry", "/etc/passwd");
        m.host = c.host;
        m.externalAttributes = c.attributes;
        m.internalAttributes = c.internal;
        auto archive = openArchive(box, ZipTest::ArchiveBuilder().add(m));
        ASSERT_EQ(extractEntry(*archive, 1, box.path()), "") << c.what;
        const fs::path f = box.path() / "entry";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f))) << c.what;
        EXPECT_EQ(modeOf(f), c.mode) << c.what;
    }

    // A folder entry never gets a mode or the executable rule.
    ZipTest::TempDir box;
    // The folder asks for 0700 but comes out 0755, the plain default under the umask.
    Member folder{.name = "dir/", .host = 3, .externalAttributes = 040700u << 16};
    auto archive = openArchive(box, ZipTest::ArchiveBuilder().add(folder));
    ASSERT_EQ(extractEntry(*archive, 1, box.path()), "");
    EXPECT_EQ(modeOf(box.path() / "dir"), 0755u);
}

TEST(Extraction, FailuresRemoveOnlyWhatTheyMade)
{
    ZipTest::TempDir box;
    const fs::path w = box.path() / "W";
    // These files exist before extraction: one where entry 1 goes, and one inside the folder that
    // entry 2 names.
    box.write("W/keep.jpg", "earlier page");
    box.write("W/x/p1.jpg", "earlier page");
    Member encrypted = stored("keep.jpg", "new");
    encrypted.flags = 1;
    // A folder entry whose local header size (300) disagrees with the central record fails with a
    // header mismatch, while the folder itself already exists on disk.
    Member brokenFolder{.name = "x/", .localSize = 300};
    Member newEncrypted = stored("new.jpg", "new");
    newEncrypted.flags = 1;
    auto archive =
        openArchive(box, ZipTest::ArchiveBuilder().add(encrypted).add(brokenFolder).add(newEncrypted));

    EXPECT_EQ(extractEntry(*archive, 1, w), "Unsupported format (encrypted)");
    EXPECT_EQ(extractEntry(*archive, 2, w), "File Headers mismatch");
    EXPECT_EQ(extractEntry(*archive, 3, w), "Unsupported format (encrypted)");
    // Failing entries must leave earlier files and the contents of an existing folder untouched,
    // and must create nothing new.
    EXPECT_EQ(ZipTest::readFile(w / "keep.jpg"), "earlier page");
    EXPECT_EQ(ZipTest::readFile(w / "x/p1.jpg"), "earlier page");
    EXPECT_FALSE(fs::exists(w / "new.jpg"));
}

TEST(Extraction, RefusesWhatItMustNotReplace)
{
    ZipTest::TempDir box;
    const fs::path w = box.path();
    box.write("locked.jpg", "mine");
    ::chmod((w / "locked.jpg").c_str(), 0444);
    box.write("file", "mine");
    fs::create_directory(w / "folder");
    auto archive = openArchive(box, ZipTest::ArchiveBuilder()
                                        .add(stored("locked.jpg", "new"))
                                        .add(Member{.name = "file/"})
                                        .add(stored("folder", "new"))
                                        .add(stored("book.cbz", "new")));
    // book.cbz is the archive being read, so entry 4 would overwrite the source while extracting
    // from it.
    const std::string before = ZipTest::readFile(w / "book.cbz");
    EXPECT_EQ(extractEntry(*archive, 1, w), "Destination file is write protected");
    EXPECT_EQ(extractEntry(*archive, 2, w),
              "Archive entry is a folder but a file exists at the destination already. Won't replace that.");
    EXPECT_EQ(extractEntry(*archive, 3, w),
              "Archive entry is a file but a folder exists at the destination already. Won't replace that.");
    EXPECT_EQ(extractEntry(*archive, 4, w), "Destination is the archive being read. Won't replace that.");
    EXPECT_EQ(ZipTest::readFile(w / "locked.jpg"), "mine");
    EXPECT_EQ(ZipTest::readFile(w / "file"), "mine");
    EXPECT_EQ(ZipTest::readFile(w / "book.cbz"), before);
}

TEST(Extraction, EntryTimeBecomesTheModificationTime)
{
    ZipTest::TempDir box;
    Member dated = stored("dated", "x");
    // In a DOS date, years since 1980 sit in bits 9 and up, the month in bits 5 to 8 and the day
    // in bits 0 to 4: (40 << 9) | (3 << 5) | 14.
    dated.date = (2020 - 1980) << 9 | 3 << 5 | 14; // 2020-03-14
    // In a DOS time, hours sit in bits 11 and up and minutes in bits 5 to 10, and seconds are
    // stored halved: 13 means 26.
    dated.time = 15 << 11 | 9 << 5 | 13;           // 15:09:26
    auto archive = openArchive(box, ZipTest::ArchiveBuilder().add(dated).add(stored("undated", "x")));
    // One minute of slack: the entry with no date set must get a modification time close to now.
    const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    ASSERT_EQ(extractEntry(*archive, 1, box.path()), "");
    ASSERT_EQ(extractEntry(*archive, 2, box.path()), "");

    std::tm fields{};
    // 120 is 2020 - 1900, and tm_mon 2 is March because months count from 0. mktime reads these
    // fields as local time, with tm_isdst -1 so the library decides daylight saving, so the DOS
    // time is taken as local time.
    fields.tm_year = 120;
    fields.tm_mon = 2;
    fields.tm_mday = 14;
    fields.tm_hour = 15;
    fields.tm_min = 9;
    fields.tm_sec = 26;
    fields.tm_isdst = -1;
    struct stat st
    {
    };
    ::stat((box.path() / "dated").c_str(), &st);
    EXPECT_EQ(st.st_mtime, std::mktime(&fields));
    EXPECT_GT(fs::last_write_time(box.path() / "undated"), before);
}

TEST(MacExtraction, MacBinaryMembersSplitIntoDataAndResourceFork)
{
    ByteBuffer h = MacFixtures::macBinaryII(1000, 300, "page");
    const std::string dataFork = pattern(1000, 3);
    const std::string rsrcFork = pattern(300, 4);
    // The member is a 128-byte header, then the data fork padded to a multiple of 128 (1000 + 24 =
    // 1024), then the resource fork padded the same way (300 + 84 = 384).
    const std::string member =
        h.stringAt(0, 128) + dataFork + std::string(24, '\0') + rsrcFork + std::string(84, '\0');

    for (bool deflate : {false, true}) {
        ZipTest::TempDir box;
        // The Mac services installed here record the forks and the type and creator they are
        // given, which the checks read back through mac.services.
        InstalledMacServices mac;
        auto archive = openArchive(
            box, ZipTest::ArchiveBuilder().add(deflate ? deflated("page", member) : stored("page", member)));
        ASSERT_EQ(extractEntry(*archive, 1, box.path()), "") << deflate;
        EXPECT_EQ(ZipTest::readFile(box.path() / "page"), dataFork) << deflate;
        EXPECT_EQ(mac.services->forks["page"], rsrcFork) << deflate;
        EXPECT_EQ(mac.services->typeCreator["page"], "JPEGogle") << deflate;
    }

    // Forks that reach beyond the member: corrupted, and nothing is kept.
    ZipTest::TempDir box;
    // A resource fork length near 2 GiB runs far past the member's end; the header is re-signed
    // after the change.
    h.setUInt32At(MacBinary::kRsrcForkLength, 0x7FFFFF00);
    MacFixtures::resign(h);
    auto archive =
        openArchive(box, ZipTest::ArchiveBuilder().add(stored("page", h.stringAt(0, 128) + dataFork)));
    EXPECT_EQ(extractEntry(*archive, 1, box.path()), "Data appears to be corrupted");
    EXPECT_FALSE(fs::exists(box.path() / "page"));
}

TEST(Extraction, ReportsProgressChunkByChunk)
{
    // Whatever size the reads have, the monitor hears the bytes done at every chunk of 16,384
    // bytes, counted from the start of each part of the member (the reads after the 128 bytes
    // tested for a MacBinary header are shortened by them), then at the end of each part.
    struct Recorder : ZipProgressNotifier
    {
        std::vector<int32_t> done;
        int32_t abortAt = -1;
        // Records each bytes-done count and asks for a stop when the count equals abortAt.
        void zipProgress(ZipEntry*, int32_t, int32_t d, bool& abort) override
        {
            done.push_back(d);
            if (d == abortAt)
                abort = true;
        }
        void ZipFileError(const fs::path&, int32_t, const std::string&, bool&) override {}
        void ZipFileStarting(const fs::path&, bool&) override {}
    };
    // Gives every multiple of 16384 below size, then size itself: for 200000 that is 0 up to
    // 196608 (13 values), then 200000.
    auto chunkSteps = [](int32_t size) {
        std::vector<int32_t> steps;
        for (int32_t at = 0; at < size; at += 16384)
            steps.push_back(at);
        steps.push_back(size);
        return steps;
    };
    ByteBuffer h = MacFixtures::macBinaryII(40000, 300, "page");
    // 40000 + 64 = 40064 is a multiple of 128, and 300 + 84 = 384 likewise, so the whole member is
    // 128 + 40064 + 384 = 40576 bytes.
    const std::string macMember =
        h.stringAt(0, 128) + pattern(40000) + std::string(64, '\0') + pattern(300, 2) + std::string(84, '\0');
    struct Case
    {
        const char* what;
        Member member;
        bool useRsrc;
        std::vector<int32_t> done;
    };
    // In the MacBinary case, 128 ends the header, 16384 and 32768 are chunks, 40128 ends the data
    // fork, 40192 its padding, 40492 the resource fork and 40576 the member. A member only tested
    // for the header reports 128 as well, then its plain chunks.
    const Case cases[] = {
        {"stored", stored("p", pattern(40000)), false, {0, 16384, 32768, 40000}},
        {"deflated", deflated("p", pattern(40000)), false, {0, 16384, 32768, 40000}},
        {"over several reads", stored("p", pattern(200000)), false, chunkSteps(200000)},
        {"empty", stored("p", ""), false, {0, 0}},
        {"tested for a MacBinary header", stored("p", pattern(40000)), true, {0, 128, 16384, 32768, 40000}},
        {"MacBinary", stored("p", macMember), true, {0, 128, 16384, 32768, 40128, 40192, 40492, 40576}},
    };
    for (const auto& c : cases) {
        ZipTest::TempDir box;
        auto archive = openArchive(box, ZipTest::ArchiveBuilder().add(c.member));
        Recorder progress;
        archive->SetProgressMonitor(&progress);
        const auto entry = archive->Entry(1);
        EXPECT_TRUE(entry->Extract(entry->MakeDestination(box.path(), false), c.useRsrc, true)) << c.what;
        EXPECT_EQ(progress.done, c.done) << c.what;
    }

    // A stop asked for in the middle of a read ends the reports there.
    ZipTest::TempDir box;
    auto archive = openArchive(box, ZipTest::ArchiveBuilder().add(stored("p", pattern(200000))));
    Recorder progress;
    // A stop at the 32768 report: one last report with the full 200000 still follows, and the
    // partly written file is removed.
    progress.abortAt = 32768;
    archive->SetProgressMonitor(&progress);
    EXPECT_FALSE(archive->Entry(1)->Extract(box.path() / "p", false, true));
    EXPECT_EQ(archive->Entry(1)->ErrorMessage(), "Aborted");
    EXPECT_EQ(progress.done, (std::vector<int32_t>{0, 16384, 32768, 200000}));
    EXPECT_FALSE(fs::exists(box.path() / "p"));
}

TEST(MacExtraction, MacNamesOnlyRestoreACharacterTheFileNameCouldNotHold)
{
    // "a:b" on disk is how the Mac name "a/b" was stored; "x" is a name of its own and stays. The
    // name goes to the Mac services only: the stand-in renames nothing.
    ByteBuffer h = MacFixtures::macBinaryII(1, 0, "a/b");
    h.setByteAt(MacBinary::kScript, 0x80); // Mac Roman
    MacFixtures::resign(h);
    // A single data byte padded to 128.
    const std::string member = h.stringAt(0, 128) + "d" + std::string(127, '\0');
    ZipTest::TempDir box;
    InstalledMacServices mac;
    auto archive =
        openArchive(box, ZipTest::ArchiveBuilder().add(stored("a:b", member)).add(stored("x", member)));
    ASSERT_EQ(extractEntry(*archive, 1, box.path()), "");
    ASSERT_EQ(extractEntry(*archive, 2, box.path()), "");
    EXPECT_EQ(mac.services->macNames, (std::map<std::string, std::string>{{"a:b", "a/b"}}));
    EXPECT_EQ(ZipTest::readFile(box.path() / "a:b"), "d");
    EXPECT_EQ(ZipTest::readFile(box.path() / "x"), "d");
}

TEST(MacExtraction, CompanionPairingRules)
{
    const std::string companion = MacFixtures::appleDouble(0, 82, 0);
    // With loneUnixBlock false the extra field stays empty, so the member lacks the block that
    // marks a companion.
    auto ditto = [&](const std::string& name, bool loneUnixBlock = true) {
        Member m = stored(name, companion);
        if (loneUnixBlock)
            m.extra = unixExtra(1, 1);
        return m;
    };
    struct Case
    {
        const char* what;
        std::vector<Member> members;
        std::vector<std::string> left; // raw paths left in the list
    };
    // A companion that pairs with its file leaves the list. The __MACOSX prefix matches in any
    // case, but the names after it must match exactly. Of two companions for one file, the later
    // one pairs and the earlier stays. Marked folder entries under __MACOSX go as well.
    const Case cases[] = {
        {"beside its file", {stored("dir/a.jpg", "x"), ditto("dir/._a.jpg")}, {"dir/a.jpg"}},
        {"prefix in any case", {stored("dir/a.jpg", "x"), ditto("__macosx/dir/._a.jpg")}, {"dir/a.jpg"}},
        {"names are exact", {stored("a.jpg", "x"), ditto("._A.JPG")}, {"a.jpg", "._A.JPG"}},
        {"no file for it", {ditto("__MACOSX/._ghost.jpg")}, {"__MACOSX/._ghost.jpg"}},
        {"not a lone Unix block", {stored("a.jpg", "x"), ditto("._a.jpg", false)}, {"a.jpg", "._a.jpg"}},
        {"the later of two pairs",
         {stored("a.jpg", "x"), ditto("__MACOSX/._a.jpg"), ditto("._a.jpg")},
         {"a.jpg", "__MACOSX/._a.jpg"}},
        {"folders of the tree go", {ditto("__MACOSX/"), ditto("__MACOSX/dir/"), stored("b", "x")}, {"b"}},
    };
    for (const auto& c : cases) {
        ZipTest::TempDir box;
        ZipTest::ArchiveBuilder b;
        for (const auto& m : c.members)
            b.add(m);
        auto archive = openArchive(box, b);
        std::vector<std::string> left;
        for (int32_t i = 1; i <= archive->EntryCount(); ++i)
            left.push_back(archive->Entry(i)->RawPath().toUtf8());
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST(MacExtraction, AppleDoubleCompanionsPairAndFeedTheResourceFork)
{
    auto companion = [](uint32_t rsrcOffset, uint32_t rsrcLength, const std::string& fork) {
        // 18 zero bytes sit between the header and the fork, so an offset of 100 points at the
        // fork when the header takes 82 bytes.
        Member m = stored("__MACOSX/dir/._photo.jpg",
                          MacFixtures::appleDouble(0, rsrcOffset, rsrcLength) + std::string(18, '\0') + fork);
        m.extra = unixExtra(1, 1000000);
        return m;
    };
    const std::string fork = pattern(500, 5);
    {
        ZipTest::TempDir box;
        InstalledMacServices mac;
        auto archive = openArchive(box, ZipTest::ArchiveBuilder()
                                            .add(stored("dir/photo.jpg", "picture"))
                                            .add(Member{.name = "__MACOSX/", .extra = unixExtra(1, 1)})
                                            .add(companion(100, 500, fork)));
        // The __MACOSX folder entry and the paired companion both leave the list, so only the
        // photo remains as an entry.
        EXPECT_EQ(archive->EntryCount(), 1);
        EXPECT_TRUE(archive->UsesAppleDittoFormat());
        EXPECT_TRUE(runWorker(archive, box.path() / "W").empty());
        // Nothing from __MACOSX reaches the disk; the companion's fork and type go to the Mac
        // services, stored under the photo's name.
        EXPECT_EQ(treeOf(box.path() / "W"), (std::set<std::string>{"dir/", "dir/photo.jpg"}));
        EXPECT_EQ(ZipTest::readFile(box.path() / "W/dir/photo.jpg"), "picture");
        EXPECT_EQ(mac.services->forks["photo.jpg"], fork);
        EXPECT_EQ(mac.services->typeCreator["photo.jpg"], "JPEGogle");
    }
    // A fork that points far beyond the companion (its end past 32 bits as well) fails the file.
    for (auto [offset, length] : {std::pair{100u, 5000u}, {0xFFFFFF00u, 0x200u}}) {
        ZipTest::TempDir box;
        auto archive = openArchive(box, ZipTest::ArchiveBuilder()
                                            .add(stored("dir/photo.jpg", "picture"))
                                            .add(companion(offset, length, fork)));
        EXPECT_EQ(extractEntry(*archive, 1, box.path()), "Data appears to be corrupted") << offset;
        EXPECT_FALSE(fs::exists(box.path() / "dir/photo.jpg")) << offset;
    }
}

TEST(MacExtraction, AShortCompanionOrAnOutputThatWillNotOpenFailsAndLeavesNothing)
{
    const std::string fork = pattern(300, 4);
    const std::string macBinary = MacFixtures::macBinaryII(1000, 300, "page.jpg").stringAt(0, 128) +
                                  pattern(1000, 3) + std::string(24, '\0') + fork + std::string(84, '\0');
    // A companion header whose 300-byte resource fork starts right after the header.
    const std::string header = MacFixtures::appleDouble(0, MacBinary::kAppleDoubleHeaderSize, 300);
    auto companion = [](const std::string& bytes) {
        Member m = stored("__MACOSX/._page.jpg", bytes);
        m.extra = unixExtra(1, 1);
        return m;
    };
    struct Case
    {
        const char* what;
        std::vector<Member> members; // the first is extracted
        bool pipeInItsPlace;         // a named pipe stands where the file goes
        bool forkless;               // the volume refuses resource forks
        std::string message;
    };
    const Case cases[] = {
        {"a companion under 82 bytes",
         {stored("page.jpg", "picture"), companion(header.substr(0, 81))},
         false,
         false,
         "The AppleDouble header is too short (<82 bytes)"},
        {"a pipe in the file's place",
         {stored("page.jpg", "picture")},
         true,
         false,
         "Opening destination file failed"},
        {"a MacBinary member's fork refused",
         {stored("page.jpg", macBinary)},
         false,
         true,
         "Opening destination rsrc fork failed"},
        {"a companion's fork refused",
         {stored("page.jpg", "picture"), companion(header + fork)},
         false,
         true,
         "Opening destination rsrc fork failed"},
    };
    for (const auto& c : cases) {
        ZipTest::TempDir box;
        const fs::path w = box.path() / "W";
        fs::create_directory(w);
        if (c.pipeInItsPlace) {
            // A named pipe stands where the file would go; the extractor must fail to open it and
            // leave the pipe in place.
            ASSERT_EQ(::mkfifo((w / "page.jpg").c_str(), 0644), 0) << c.what;
        }
        const std::set<std::string> before = treeOf(w);
        ZipTest::ArchiveBuilder b;
        for (const auto& m : c.members)
            b.add(m);
        auto archive = openArchive(box, b);
        ASSERT_EQ(archive->EntryCount(), 1) << c.what << ": the companion pairs with its file";
        // The forkless services are installed only for the cases that need them and are removed at
        // the end of each iteration.
        std::optional<MacServicesGuard> volume;
        if (c.forkless)
            volume.emplace(std::make_shared<ForklessVolume>());
        EXPECT_EQ(extractEntry(*archive, 1, w), c.message) << c.what;
        // The tree before and after must match, so a failed file leaves nothing behind, including
        // a file made before the fork was refused.
        EXPECT_EQ(treeOf(w), before) << c.what;
        EXPECT_EQ(fs::is_fifo(fs::symlink_status(w / "page.jpg")), c.pipeInItsPlace) << c.what;
    }
}

TEST(ZipThread, AllDoneOnEveryPathAfterTheArchiveIsClosed)
{
    ZipTest::TempDir box;
    // An archive that never opened: nothing shown, nothing made.
    auto unopened = std::make_shared<ZipArchive>();
    EXPECT_FALSE(unopened->Open(box.write("not.zip", "not an archive")));
    EXPECT_TRUE(runWorker(unopened, box.path() / "N").empty());
    EXPECT_FALSE(fs::exists(box.path() / "N"));

    // The third of five fails: the first two stay, the rest are not tried.
    Member third = stored("3.jpg", "c");
    third.flags = 1;
    auto archive = openArchive(box, ZipTest::ArchiveBuilder()
                                        .add(stored("1.jpg", "a"))
                                        .add(stored("2.jpg", "b"))
                                        .add(third)
                                        .add(stored("4.jpg", "d"))
                                        .add(stored("5.jpg", "e")));
    // A failure ends the task, so 4.jpg and 5.jpg are never tried and there is only one message.
    EXPECT_EQ(runWorker(archive, box.path() / "W"),
              std::vector<std::string>{"Extraction of \"3.jpg\" failed: Unsupported format (encrypted)"});
    EXPECT_EQ(treeOf(box.path() / "W"), (std::set<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_FALSE(archive->IsOpen());
}

// A task asked for while another runs starts once that one has ended; neither takes the other's
// archive or folder, and AllDone waits for the second.
TEST(ZipThread, ASecondTaskWaitsForTheFirst)
{
    ZipTest::TempDir box;
    ZipTest::ArchiveBuilder many;
    std::set<std::string> manyTree;
    // 300 deflated members keep the first task busy, so the second Decompress call arrives while
    // the first still runs.
    for (int i = 0; i < 300; ++i) {
        const std::string name = std::to_string(i) + ".jpg";
        many.add(deflated(name, pattern(4000, unsigned(i))));
        manyTree.insert(name);
    }
    auto first = openArchive(box, many);
    auto second = openArchive(box, ZipTest::ArchiveBuilder().add(stored("a.jpg", "a")), "two.cbz");
    std::vector<std::string> messages;
    ZipThread worker([&](const std::string& msg) { messages.push_back(msg); });
    worker.Decompress(first, box.path() / "W", false);
    worker.Decompress(second, box.path() / "X", false);
    while (!worker.AllDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(treeOf(box.path() / "W"), manyTree);
    EXPECT_EQ(treeOf(box.path() / "X"), std::set<std::string>{"a.jpg"});
    // The second archive is also closed before AllDone is set, so the loop waited for the second
    // task as well as the first.
    EXPECT_FALSE(second->IsOpen());
}

TEST(ZipThread, WarnsOnceOnAMacWhenNamesWereShortened)
{
    const std::string longName = std::string(40, 'n') + ".jpg";
    Member encrypted = stored("4.jpg", "d");
    encrypted.flags = 1;
    struct Case
    {
        const char* what;
        Platform section;
        bool entryFails;
        bool closeFails;
        std::vector<std::string> messages;
    };
    const std::string warning =
        "One or more extracted files may have truncated names because they were longer than 31 bytes";
    const std::string failure = "Extraction of \"4.jpg\" failed: Unsupported format (encrypted)";
    const Case cases[] = {
        {"complete", Platform::MacOSX, false, false, {warning}},
        {"Linux", Platform::Linux, false, false, {}},
        {"Windows", Platform::Windows, false, false, {}},
        {"an entry fails", Platform::MacOSX, true, false, {failure}},
        {"the close fails", Platform::MacOSX, false, true, {"Archive was opened read-only"}},
    };
    for (const Case& c : cases) {
        ZipTest::TempDir box;
        ZipTest::ArchiveBuilder b;
        b.add(stored("1.jpg", "a")).add(stored(longName, "b")).add(stored("dir/" + longName, "c"));
        if (c.entryFails)
            b.add(encrypted);
        // The shortening platform records which file names the extractor asks about. Only the Mac
        // section asks, once for each extracted file, including the one inside dir/.
        const auto platform = std::make_shared<ShorteningPlatform>();
        auto archive = std::make_shared<ZipArchive>(platform);
        ASSERT_TRUE(archive->Open(box.write("book.cbz", b.build()))) << c.what;
        if (c.closeFails)
            archive->Entry(1)->SetComment(EncodedText("changed")); // a read-only archive cannot keep it
        EXPECT_EQ(runWorker(archive, box.path() / "W", c.section), c.messages) << c.what;
        const std::vector<std::string> extracted{"1.jpg", longName, longName};
        // The failed encrypted entry is never asked about. The warning appears only when the task
        // completes; when an entry fails or the close fails, that failure's message takes its
        // place.
        EXPECT_EQ(platform->asked, c.section == Platform::MacOSX ? extracted : std::vector<std::string>{})
            << c.what;
        EXPECT_FALSE(archive->IsOpen()) << c.what;
    }
}

TEST(ZipThread, BytesBehindADeflateStreamLoseNoPage)
{
    // Other readers take the data up to the end of the deflate stream and check it by its CRC-32
    // and length; the pages behind such a member are extracted too.
    const std::string page = pattern(20000);
    for (const std::string& trailing :
         {std::string("j"), std::string("junk"), std::string(8, '\0'), pattern(100, 9)}) {
        ZipTest::TempDir box;
        Member second = deflated("2.jpg", page);
        // The extra bytes follow the end of the deflate stream, while crc and size still describe
        // the page.
        second.data += trailing;
        auto archive = openArchive(
            box,
            ZipTest::ArchiveBuilder().add(stored("1.jpg", "a")).add(second).add(deflated("3.jpg", page)));
        // Verify accepts the member because the inflated data still matches its CRC-32 and length.
        EXPECT_TRUE(archive->Entry(2)->Verify())
            << trailing.size() << ": " << archive->Entry(2)->ErrorMessage();
        const fs::path w = box.path() / "W";
        EXPECT_TRUE(runWorker(archive, w).empty()) << trailing.size();
        EXPECT_EQ(ZipTest::readFile(w / "2.jpg"), page) << trailing.size();
        EXPECT_EQ(ZipTest::readFile(w / "3.jpg"), page) << trailing.size();
    }
}

TEST(ZipThread, AFullDiskEndsTheTaskAndRemovesThePartlyWrittenPage)
{
    const std::string page = pattern(20000);
    for (const Member& second : {stored("2.jpg", page), deflated("2.jpg", page)}) {
        ZipTest::TempDir box;
        auto archive = openArchive(
            box, ZipTest::ArchiveBuilder().add(stored("1.jpg", "a")).add(second).add(stored("3.jpg", "c")));
        const fs::path w = box.path() / "W";
        std::vector<std::string> messages;
        {
            // While fullDisk lives, writes fail as on a full disk, as the message checked below
            // shows; the scope ends before any check touches the disk.
            FileSizeLimitGuard fullDisk;
            messages = runWorker(archive, w);
        }
        EXPECT_EQ(messages,
                  std::vector<std::string>{"Extraction of \"2.jpg\" failed: File write error (disk full?)"})
            << second.method;
        // The small first page stays, the partly written second page is removed, and the third is
        // never tried.
        EXPECT_EQ(treeOf(w), std::set<std::string>{"1.jpg"}) << second.method;
    }
}

TEST(ZipThread, CountsTheBytesOfCompletedEntriesWhileItMonitorsTheArchive)
{
    // A worker that registers itself as the archive's progress monitor, as a progress display would.
    struct MonitoringWorker : ZipThread
    {
        using ZipThread::openProgressWindow;
    };
    ZipTest::TempDir box;
    auto archive = openArchive(box, ZipTest::ArchiveBuilder()
                                        .add(stored("1.jpg", pattern(1000)))
                                        .add(deflated("2.jpg", pattern(300000)))
                                        .add(stored("empty", "")));
    auto second = openArchive(box, ZipTest::ArchiveBuilder().add(stored("a.jpg", pattern(70))), "two.cbz");
    {
        MonitoringWorker worker;
        // Registers the worker as the archive's progress monitor before the task starts.
        worker.openProgressWindow(archive);
        EXPECT_EQ(archive->ProgressMonitor(), &worker);
        worker.Decompress(archive, box.path() / "W", false);
        while (!worker.AllDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // total and finished both count the uncompressed sizes: 1000 + 300000 + 0 = 301000.
        EXPECT_EQ(worker.total, 301000.0);
        EXPECT_EQ(worker.finished, 301000.0);

        // A new task starts its count afresh; an archive the worker does not monitor adds nothing.
        worker.Decompress(second, box.path() / "X", false);
        while (!worker.AllDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The second archive is not monitored by the worker, so its 70 bytes are counted in total
        // while finished stays 0.
        EXPECT_EQ(worker.total, 70.0);
        EXPECT_EQ(worker.finished, 0.0);
    }
    // Destroying the worker clears it as the monitor of the archive, which outlives it.
    EXPECT_EQ(archive->ProgressMonitor(), nullptr) << "the archive outlived its monitor";
}

TEST(ZipThread, RefusesDeclaredSizesBeyondTheFreeSpace)
{
    // Members that all claim nearly 2 GiB: a bomb of thousands of terabytes, refused before writing.
    ZipTest::TempDir box;
    ZipTest::ArchiveBuilder bomb;
    for (int i = 0; i < 3000; ++i) {
        Member m = deflated("p" + std::to_string(i), "x");
        // Each of the 3000 members declares 0x7FFFFFFF bytes: 3000 × 2147483647 = 6442450941000,
        // the figure the message reports.
        m.size = 0x7FFFFFFF;
        bomb.add(m);
    }
    const auto messages = runWorker(openArchive(box, bomb), box.path() / "W");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(
        messages[0].starts_with("Extraction of \"book.cbz\" failed: its entries need 6442450941000 bytes"))
        << messages[0];
    // The refusal comes before W is even created.
    EXPECT_FALSE(fs::exists(box.path() / "W"));
}

TEST(Extraction, TreesMatchThoseOfUnzip)
{
    // The test fails, rather than skips, when any of these tools is missing.
    ASSERT_TRUE(ZipTest::toolsInstalled({"unzip", "zip", "python3", "bsdtar"}));
    ZipTest::TempDir box;
    box.write("src/pages/001.jpg", pattern(70000, 7));
    box.write("src/pages/002.txt", std::string(5000, 'z'));
    box.write("src/empty", "");
    box.write("src/deep/er/than.jpg", pattern(300, 8));
    fs::create_directories(box.path() / "src/hollow");
    const fs::path src = box.path() / "src";
    // Walks the source folder and adds every folder and file under its path relative to the
    // working directory, which runTool sets to src.
    const std::string python = "import os, sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                               "    for root, dirs, files in os.walk('.'):\n"
                               "        for n in dirs: z.write(os.path.join(root, n))\n"
                               "        for n in files: z.write(os.path.join(root, n))\n";
    // Three different archive makers, each writing into the source folder's parent, so their
    // archives may differ in folder entries, extra fields and times.
    const std::vector<std::vector<std::string>> makers = {
        {"zip", "-q", "-r", (box.path() / "zip.zip").string(), "."},
        {"python3", "-c", python, (box.path() / "python3.zip").string()},
        {"bsdtar", "--format", "zip", "-cf", (box.path() / "bsdtar.zip").string(), "."},
    };
    for (const auto& make : makers) {
        ASSERT_EQ(ZipTest::runTool(make, src).exitCode, 0) << make[0];
        const fs::path file = box.path() / (make[0] + ".zip");
        const fs::path ours = box.path() / ("ours-" + make[0]);
        const fs::path theirs = box.path() / ("unzip-" + make[0]);
        auto archive = std::make_shared<ZipArchive>();
        ASSERT_TRUE(archive->Open(file)) << make[0] << ": " << archive->ErrorMessage();
        EXPECT_TRUE(runWorker(archive, ours).empty()) << make[0];
        // -o overwrites without asking and -qq silences unzip; its tree is the reference the
        // extraction must match.
        ASSERT_EQ(ZipTest::runTool({"unzip", "-o", "-qq", file.string(), "-d", theirs.string()}).exitCode, 0);
        ASSERT_EQ(treeOf(ours), treeOf(theirs)) << make[0];
        for (const auto& item : treeOf(ours)) {
            // Folder entries are skipped; only files have contents and times to compare.
            if (item.ends_with("/"))
                continue;
            EXPECT_EQ(ZipTest::readFile(ours / item), ZipTest::readFile(theirs / item))
                << make[0] << " " << item;
            // The DOS time holds even seconds; unzip reads the exact second from an extra field.
            const auto apart = fs::last_write_time(ours / item) - fs::last_write_time(theirs / item);
            EXPECT_LE(std::chrono::abs(apart), std::chrono::seconds(2)) << make[0] << " " << item;
        }
    }
}
