// Changing archives: the directory written again, members removed, replaced and compacted, a mark
// rolled back, the limits of the format, and changes cut short by the program being killed.
#include "MacFixtures.h"
#include "RecordingMacServices.h"
#include "ZipTestSupport.h"

#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"
#include "zip/ZipThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ZipTest;

namespace {

// Makes n bytes that depend only on the seed, so a later call with the same arguments rebuilds the
// expected data. For example, the CRC of "other.jpg" is taken from a second call rather than from
// stored bytes. Each byte is the low eight bits of the running state shifted right by 16.
std::string noise(std::size_t n, uint32_t seed)
{
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

using Members = std::map<std::string, std::string>;

// An archive of the members written by the library, closed.
fs::path writeArchive(const TempDir& box, const std::string& name, const Members& members)
{
    // Open with true creates the file for writing. The new file appears on disk only once Close
    // has written it, so the archive is closed before the path is returned.
    const fs::path file = box.path() / name;
    ZipArchive archive;
    EXPECT_TRUE(archive.Open(file, true)) << archive.ErrorMessage();
    for (const auto& [path, bytes] : members) {
        StringInput in(bytes);
        // A positive return means the member was added. The size is narrowed to int32_t, which the
        // 70,000-byte members here fit easily.
        EXPECT_GT(archive.AddItemByStreams(&in, static_cast<int32_t>(bytes.size()), nullptr, 0, std::nullopt,
                                           EncodedText::fromUtf8(path), nullptr,
                                           ZipRecords::ZipDateTime{2020, 5, 6, 7, 8, 10}),
                  0)
            << archive.ErrorMessage();
    }
    EXPECT_TRUE(archive.Close()) << archive.ErrorMessage();
    return file;
}

// The std::map keeps the names in order, so a.jpg, b.jpg and c.jpg become entries 1, 2 and 3 with
// 50,000, 60,000 and 70,000 bytes.
const Members kThree = {{"a.jpg", noise(50000, 1)}, {"b.jpg", noise(60000, 2)}, {"c.jpg", noise(70000, 3)}};

std::vector<std::string> namesIn(const fs::path& archive)
{
    std::vector<std::string> names;
    // zipinfo -1 prints one stored name per line in central directory order, so the vector can be
    // compared with an exact expected order.
    std::istringstream lines(runTool({"zipinfo", "-1", archive.string()}).out);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

std::shared_ptr<ZipArchive> openForWriting(const fs::path& file)
{
    auto archive = std::make_shared<ZipArchive>();
    EXPECT_TRUE(archive->Open(file, true)) << archive->ErrorMessage();
    return archive;
}

} // namespace

TEST(ZipDirectory, WrittenAgainBehindTheLastMemberWhenClosed)
{
    TempDir box;
    const fs::path file = writeArchive(box, "x.zip", kThree);
    const std::string written = readFile(file);
    // Bytes behind the end record are cut off by the next directory written.
    std::ofstream(file, std::ios::app) << "trailing bytes";
    openForWriting(file)->Close();
    EXPECT_EQ(readFile(file), written);

    // A directory already written is not written again.
    auto archive = openForWriting(file);
    ASSERT_TRUE(archive->Flush());
    struct stat before
    {
    };
    ::stat(file.c_str(), &before);
    ASSERT_TRUE(archive->Flush());
    ASSERT_TRUE(archive->Close());
    struct stat after
    {
    };
    ::stat(file.c_str(), &after);
    // The inode is unchanged, so neither the second Flush nor the Close replaced the file with a
    // new one.
    EXPECT_EQ(before.st_ino, after.st_ino);

    // A new archive closed at once holds the one folder entry "/".
    ZipArchive empty;
    ASSERT_TRUE(empty.Open(box.path() / "empty.zip", true));
    EXPECT_FALSE(fs::exists(box.path() / "empty.zip")) << "it appears only once it is complete";
    ASSERT_TRUE(empty.Close());
    EXPECT_EQ(namesIn(box.path() / "empty.zip"), std::vector<std::string>{"/"});
}

TEST(ZipDirectory, CommentsAndTheLimitsOfTheFormat)
{
    ASSERT_TRUE(toolsInstalled({"unzip", "zipinfo", "python3", "bsdtar"}));
    TempDir box;
    const fs::path file = writeArchive(box, "x.zip", kThree);
    {
        auto archive = openForWriting(file);
        EXPECT_TRUE(archive->SetComment(EncodedText("archive comment")));
        archive->Entry(2)->SetComment(EncodedText::fromUtf8("entry comment"));
        // 65,536 is one byte more than a 16-bit length holds. The archive comment is refused at
        // once and the previously set comment stays, which the reread below confirms.
        EXPECT_FALSE(archive->SetComment(EncodedText(std::string(65536, 'c'))));
        EXPECT_EQ(archive->ErrorMessage(), "The archive comment is longer than 65,535 bytes");
        ASSERT_TRUE(archive->Close());
    }
    EXPECT_EQ(toolComplaints(file), "");
    ZipArchive reread;
    ASSERT_TRUE(reread.Open(file));
    EXPECT_EQ(reread.Comment().bytes(), "archive comment");
    EXPECT_EQ(reread.Entry(2)->Comment().bytes(), "entry comment");
    reread.Close();

    // What no 16-bit field holds is refused, and the archive stays as it was.
    const std::string before = readFile(file);
    auto archive = openForWriting(file);
    // An entry comment that is too long is accepted by the setter and refused only when Close
    // writes the directory, which is why Close fails here.
    archive->Entry(1)->SetComment(EncodedText(std::string(65536, 'c')));
    EXPECT_FALSE(archive->Close());
    EXPECT_EQ(archive->ErrorMessage(), "The comment of \"a.jpg\" is longer than 65,535 bytes");
    EXPECT_EQ(readFile(file), before);
}

TEST(ZipDirectory, AnArchiveOpenedForReadingIsNeverWritten)
{
    TempDir box;
    const fs::path file = writeArchive(box, "x.zip", kThree);
    const std::string before = readFile(file);
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(file, false));
    // Setters on entries return nothing, so they are simply called. Every archive-level change
    // returns false, and the file must stay byte for byte the same.
    EXPECT_FALSE(archive.IsWritable());
    archive.Entry(1)->SetComment(EncodedText("changed"));
    archive.Entry(1)->SetExtraFieldInCentralDir(nullptr);
    EXPECT_FALSE(archive.SetComment(EncodedText("x")));
    EXPECT_FALSE(archive.Flush());
    EXPECT_FALSE(archive.RemoveEntry(1));
    EXPECT_FALSE(archive.Compact());
    EXPECT_FALSE(archive.Close());
    EXPECT_EQ(archive.ErrorMessage(), "Archive was opened read-only");
    EXPECT_EQ(readFile(file), before);
}

TEST(ZipMembers, RemovedAndReplacedMembersAreDroppedByCompact)
{
    ASSERT_TRUE(toolsInstalled({"unzip", "zipinfo", "python3", "bsdtar"}));
    TempDir box;
    const fs::path file = writeArchive(box, "x.zip", kThree);
    const auto size = fs::file_size(file);
    {
        auto archive = openForWriting(file);
        ASSERT_TRUE(archive->RemoveEntry(2));
        // Entries are numbered from 1, so index 0 is out of range and throws instead of returning
        // false.
        EXPECT_THROW(archive->RemoveEntry(0), std::out_of_range);
        ASSERT_TRUE(archive->Close());
    }
    EXPECT_EQ(toolComplaints(file), "");
    EXPECT_EQ(readBack(file), (Members{{"a.jpg", kThree.at("a.jpg")}, {"c.jpg", kThree.at("c.jpg")}}));
    // Removal only drops b.jpg's central record, so its 60,000 stored bytes remain in the file
    // until Compact moves the later members down over them.
    EXPECT_GT(fs::file_size(file), size - 60000) << "the member's bytes stay until Compact";
    {
        auto archive = openForWriting(file);
        ASSERT_TRUE(archive->Compact()) << archive->ErrorMessage();
        ASSERT_TRUE(archive->Close());
    }
    EXPECT_EQ(toolComplaints(file), "");
    EXPECT_EQ(readBack(file), (Members{{"a.jpg", kThree.at("a.jpg")}, {"c.jpg", kThree.at("c.jpg")}}));
    EXPECT_LT(fs::file_size(file), size - 60000);

    {
        auto archive = openForWriting(file);
        // ReplaceEntry returns the entry that held the slot, a.jpg, and puts c.jpg's entry at slot
        // 1. Removing slot 2 then leaves only c.jpg, so about 70,000 bytes plus headers remain.
        EXPECT_EQ(archive->ReplaceEntry(1, archive->Entry(2))->RawPath().bytes(), "a.jpg");
        ASSERT_TRUE(archive->RemoveEntry(2));
        ASSERT_TRUE(archive->Compact());
        ASSERT_TRUE(archive->Close());
    }
    EXPECT_EQ(toolComplaints(file), "");
    EXPECT_EQ(readBack(file), (Members{{"c.jpg", kThree.at("c.jpg")}}));
    EXPECT_LT(fs::file_size(file), 70000u + 200u);

    // Compact of no entries leaves the folder entry "/" at the start of the file.
    auto archive = openForWriting(file);
    ASSERT_TRUE(archive->RemoveEntry(1));
    ASSERT_TRUE(archive->Compact());
    ASSERT_TRUE(archive->Close());
    EXPECT_EQ(namesIn(file), std::vector<std::string>{"/"});
    // With no members left, the file starts with a local header, the one written for the "/"
    // entry.
    EXPECT_EQ(readFile(file).substr(0, 4), "PK\x03\x04");
}

TEST(ZipMembers, CompactGivesSizesToDescriptorHeadersAndMovesSharedMembersOnce)
{
    TempDir box;
    const std::string photo = noise(3000, 5);
    ZipTest::Member gone{.name = "gone.jpg", .data = "gone", .crc = zlibCrc32("gone")};
    // Flag bit 3 tells readers that the CRC and sizes follow the data. The local header therefore
    // carries zeros, and the afterData record of signature, CRC and two sizes supplies them.
    ZipTest::Member streamed{.name = "photo.jpg", .data = photo, .flags = 8, .crc = zlibCrc32(photo)};
    streamed.sizesFollowData = true;
    streamed.afterData = le32(0x08074B50) + le32(streamed.crc) + le32(3000) + le32(3000);
    ArchiveBuilder builder;
    builder.add(gone).add(streamed);
    const fs::path file = box.write("x.zip", builder.build());
    {
        auto archive = openForWriting(file);
        // The duplicate gets the next number, 3, and shares photo.jpg's stored bytes instead of
        // holding a copy.
        ASSERT_EQ(archive->AddFakeDuplicate(archive->Entry(2), EncodedText("copy.jpg"),
                                            ZipRecords::ZipDateTime{2021, 1, 2, 3, 4, 6}, nullptr),
                  3);
        ASSERT_TRUE(archive->RemoveEntry(1));
        ASSERT_TRUE(archive->Compact()) << archive->ErrorMessage();
        // Offset 42 of a central record holds its local header's offset. After gone.jpg is removed
        // and compacted, both photo.jpg and its duplicate must point at 0.
        EXPECT_EQ(archive->Entry(1)->z_Header().int32At(42), 0);
        EXPECT_EQ(archive->Entry(2)->z_Header().int32At(42), 0) << "both records point at the one member";
        ASSERT_TRUE(archive->Close());
    }
    const std::string zip = readFile(file);
    EXPECT_EQ(zip.substr(6, 2), le16(0)) << "no descriptor flag in the local header";
    EXPECT_EQ(zip.substr(14, 12), le32(zlibCrc32(photo)) + le32(3000) + le32(3000));
    // The local header is 30 bytes, the name "photo.jpg" 9 and the data 3000. The central
    // directory must therefore start at byte 3039, with no descriptor left in between and no
    // second copy for the duplicate.
    EXPECT_EQ(zip.substr(30 + 9 + 3000, 4), "PK\x01\x02") << "the data descriptor is gone";
    EXPECT_EQ(readBack(file), (Members{{"photo.jpg", photo}, {"copy.jpg", photo}}));
}

TEST(ZipMembers, CompactRefusesOverlappingMembersBeforeMovingAnything)
{
    TempDir box;
    // The second record points into the first member's data, where a local header of its own sits.
    const std::string inner = "inner";
    ZipTest::Member innerMember{.name = "in", .data = inner, .crc = zlibCrc32(inner)};
    const std::string innerLocal = ArchiveBuilder().add(innerMember).build().substr(0, 30 + 2 + inner.size());
    const std::string outerData = "head" + innerLocal + "tail";
    ArchiveBuilder builder;
    builder.add({.name = "gone", .data = "x", .crc = zlibCrc32("x")})
        .add({.name = "outer", .data = outerData, .crc = zlibCrc32(outerData)});
    std::string bytes = builder.build();
    // Append a third central record (for "in") and mend the end record's counts and size.
    const uint32_t outerData0 = 30 + 4 + 1 + 30 + 5;
    const std::string record = builder.centralRecord(innerMember, outerData0 + 4);
    const std::size_t endAt = bytes.size() - 22;
    std::string end = bytes.substr(endAt);
    end.replace(8, 4, le16(3) + le16(3));
    // The new directory size is the end record's offset minus where the directory starts, just
    // after outer's data, plus the appended record.
    end.replace(12, 4, le32(static_cast<uint32_t>(endAt - (outerData0 + outerData.size()) + record.size())));
    bytes = bytes.substr(0, endAt) + record + end;
    const fs::path file = box.write("x.zip", bytes);

    auto archive = openForWriting(file);
    ASSERT_EQ(archive->EntryCount(), 3);
    ASSERT_TRUE(archive->RemoveEntry(1));
    EXPECT_FALSE(archive->Compact());
    EXPECT_EQ(
        archive->ErrorMessage(),
        "Members overlap or run past the end of the archive (archive appears to be severely corrupted)");
    // After gone is removed, entry 1 is outer. Its local header is still at 35, the offset it had
    // behind gone's 30 + 4 + 1 bytes, because the refused Compact moved nothing.
    EXPECT_EQ(archive->Entry(1)->z_Header().int32At(42), 35) << "nothing moved";
    ASSERT_TRUE(archive->Close());
    EXPECT_EQ(readBack(file), (Members{{"outer", outerData}, {"in", inner}}));
}

TEST(ZipMembers, RollbackTakesBackTheMembersAddedSinceTheMark)
{
    TempDir box;
    const fs::path file = writeArchive(box, "x.zip", kThree);
    const std::string before = readFile(file);
    {
        auto archive = openForWriting(file);
        archive->Mark();
        for (const char* name : {"d.jpg", "e.jpg"}) {
            StringInput in(noise(1000, 9));
            ASSERT_GT(archive->AddItemByStreams(&in, 1000, nullptr, 0, std::nullopt, EncodedText(name),
                                                nullptr, {}),
                      0);
        }
        ASSERT_TRUE(archive->Rollback());
        EXPECT_EQ(archive->EntryCount(), 3);
        ASSERT_TRUE(archive->Close());
    }
    // Rollback must also take back the bytes of the two added members, not only their entries,
    // since the whole file is compared.
    EXPECT_EQ(readFile(file), before);

    auto archive = openForWriting(file);
    EXPECT_FALSE(archive->Rollback()) << "no mark";
    archive->Mark();
    ASSERT_TRUE(archive->RemoveEntry(1));
    EXPECT_FALSE(archive->Rollback()) << "the removal dropped the mark";
    // With a.jpg removed, slot 1 holds b.jpg, which is returned. The empty slot left behind makes
    // the directory write throw, and Close reports it without touching the file.
    EXPECT_EQ(archive->ReplaceEntry(1, nullptr)->RawPath().bytes(), "b.jpg");
    EXPECT_FALSE(archive->Close());
    EXPECT_EQ(archive->ErrorMessage(), "Internal error (Exception in z_writeDirectory)");
    EXPECT_EQ(readFile(file), before);
}

TEST(ZipMembers, AddFakeDuplicateIsAChangeOfTheDirectory)
{
    TempDir box;
    const fs::path file = writeArchive(box, "x.zip", kThree);
    auto archive = openForWriting(file);
    ASSERT_TRUE(archive->Flush());
    ASSERT_EQ(archive->AddFakeDuplicate(archive->Entry(1), EncodedText("again.jpg"),
                                        ZipRecords::ZipDateTime{1975, 6, 7, 8, 9, 10}, nullptr),
              4);
    const ByteBuffer& source = archive->Entry(1)->z_Header();
    const ByteBuffer& duplicate = archive->Entry(4)->z_Header();
    // Flags, time, date and the name and extra lengths are its own; the rest is the source's.
    const std::set<std::size_t> own = {8, 9, 12, 13, 14, 15, 28, 29, 30, 31};
    for (std::size_t i = 0; i < 46; ++i) {
        if (!own.contains(i)) {
            EXPECT_EQ(duplicate.byteAt(i), source.byteAt(i)) << "byte " << i;
        }
    }
    EXPECT_EQ(duplicate.uint16At(8), source.uint16At(8) | 8);
    // A DOS date packs the day plus the month times 32 plus (year − 1980) times 512. June 7 with
    // the year floored to 1980 gives 7 + 192 = 199.
    EXPECT_EQ(duplicate.uint16At(14), 7 + 6 * 32) << "1975 is stored as 1980";
    ASSERT_TRUE(archive->Close());
    Members expected = kThree;
    expected["again.jpg"] = kThree.at("a.jpg");
    EXPECT_EQ(readBack(file), expected);
}

TEST(ZipMembers, CompanionsHiddenByPairingStayWithTheirFiles)
{
    ASSERT_TRUE(toolsInstalled({"zipinfo"}));
    TempDir box;
    const std::string fork = noise(400, 6);
    const std::string companionData = MacFixtures::appleDouble(0x0100, 82, 400) + fork;
    const std::string unixOnly = le16(0x5855) + le16(8) + le32(1) + le32(1000000);
    ArchiveBuilder builder;
    builder.add({.name = "photo.jpg", .data = "picture", .crc = zlibCrc32("picture")})
        .add({.name = "other.jpg", .data = noise(5000, 7), .crc = zlibCrc32(noise(5000, 7))})
        .add({.name = "__MACOSX/", .extra = unixOnly})
        .add({.name = "__MACOSX/._photo.jpg",
              .data = companionData,
              .extra = unixOnly,
              .crc = zlibCrc32(companionData)});
    const fs::path file = box.write("x.zip", builder.build());
    {
        auto archive = openForWriting(file);
        // Only photo.jpg and other.jpg are counted. The __MACOSX folder and the ._photo.jpg
        // companion are paired with photo.jpg and hidden from the entry numbers.
        ASSERT_EQ(archive->EntryCount(), 2);
        ASSERT_TRUE(archive->RemoveEntry(2));
        ASSERT_TRUE(archive->Compact()) << archive->ErrorMessage();
        ASSERT_TRUE(archive->Close());
    }
    // Compact keeps the hidden companion and writes it right after its file, with the folder entry
    // last.
    EXPECT_EQ(namesIn(file), (std::vector<std::string>{"photo.jpg", "__MACOSX/._photo.jpg", "__MACOSX/"}));
    {
        InstalledMacServices mac;
        ZipArchive archive;
        ASSERT_TRUE(archive.Open(file));
        EXPECT_TRUE(archive.UsesAppleDittoFormat());
        EXPECT_TRUE(archive.Entry(1)->Extract(box.path() / "photo.jpg", true, false));
        EXPECT_EQ(mac.services->forks["photo.jpg"], fork);
    }
    // The companion goes with its file.
    auto archive = openForWriting(file);
    ASSERT_TRUE(archive->RemoveEntry(1));
    ASSERT_TRUE(archive->Close());
    // Removing photo.jpg also removes its companion. The folder entry stays, and "/" appears ahead
    // of it.
    EXPECT_EQ(namesIn(file), (std::vector<std::string>{"/", "__MACOSX/"}));
}

TEST(ZipMembers, NoMoreThan65535Entries)
{
    TempDir box;
    ArchiveBuilder builder;
    for (int i = 0; i < 65535; ++i)
        builder.add({.name = std::to_string(i)});
    const fs::path file = box.write("x.zip", builder.build());
    auto archive = openForWriting(file);
    ASSERT_EQ(archive->EntryCount(), 65535);
    EXPECT_EQ(
        archive->AddItemByStreams(nullptr, 0, nullptr, 0, std::nullopt, EncodedText("one more"), nullptr, {}),
        -2);
    EXPECT_EQ(archive->ErrorMessage(), "The archive cannot hold more than 65,535 entries");
    EXPECT_EQ(archive->AddFakeDuplicate(archive->Entry(1), EncodedText("copy"),
                                        ZipRecords::ZipDateTime{2020, 1, 1}, nullptr),
              -1);
    EXPECT_EQ(archive->EntryCount(), 65535);
}

namespace {

// A monitor that, once the member is under way, tells the parent and then waits forever: the
// program is killed half-way through writing the member.
struct StallHalfWay : ZipProgressNotifier
{
    // The pipe's write end is set by the child before use. The default -1 is no open descriptor.
    int tell = -1;
    void zipProgress(ZipEntry*, int32_t, int32_t done, bool&) override
    {
        // A report of zero bytes done comes before any data is written, so the monitor waits for
        // the first report that shows progress.
        if (done == 0)
            return;
        const char byte = 1;
        (void)!::write(tell, &byte, 1);
        ::pause();
    }
    void ZipFileError(const fs::path&, int32_t, const std::string&, bool&) override {}
    void ZipFileStarting(const fs::path&, bool&) override {}
};

// Runs `change` in a child process that is killed `delay` after it reports through the pipe.
void killHalfWay(const std::function<void(int tell)>& change,
                 std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Only the child runs change. It closes the read end so the parent alone reads the pipe.
    if (child == 0) {
        ::close(fds[0]);
        try {
            change(fds[1]);
        } catch (...) {
            // The child only ends; the parent judges the archive.
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    char byte = 0;
    (void)!::read(fds[0], &byte, 1);
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
}

} // namespace

TEST(ZipChange, AKilledChangeLeavesTheArchiveAsItWasBefore)
{
    ASSERT_TRUE(toolsInstalled({"unzip", "zipinfo", "python3", "bsdtar"}));
    TempDir box;
    const fs::path file = writeArchive(box, "x.zip", kThree);
    const std::string before = readFile(file);
    const auto addHalfWay = [&](const fs::path& target) {
        killHalfWay([&](int tell) {
            StallHalfWay stall;
            stall.tell = tell;
            ZipArchive archive;
            // For x.zip this removes a.jpg before the addition. For the new path the archive is
            // empty, so nothing is removed.
            archive.Open(target, true);
            if (archive.EntryCount() > 0)
                archive.RemoveEntry(1);
            archive.SetProgressMonitor(&stall);
            StringInput in(noise(200000, 8));
            archive.AddItemByStreams(&in, 200000, nullptr, 0, std::nullopt, EncodedText("new.jpg"), nullptr,
                                     {});
        });
    };
    addHalfWay(file);
    EXPECT_EQ(toolComplaints(file), "");
    EXPECT_EQ(readFile(file), before);

    addHalfWay(box.path() / "new.zip");
    // The killed creation must leave no file at all, not even a partial one.
    EXPECT_FALSE(fs::exists(box.path() / "new.zip")) << "a new archive appears only once it is complete";
}

TEST(ZipChange, AnArchiveKilledWhileBeingCompactedIsEitherBeforeOrAfter)
{
    ASSERT_TRUE(toolsInstalled({"unzip", "zipinfo", "python3", "bsdtar"}));
    TempDir box;
    Members many;
    for (int i = 0; i < 30; ++i)
        many["page-" + std::to_string(100 + i) + ".jpg"] = noise(100000, static_cast<uint32_t>(i));
    const Members half = [&] {
        Members kept;
        for (const auto& [name, bytes] : many)
            if ((name[7] - '0') % 2 == 0)
                kept[name] = bytes;
        return kept;
    }();
    // The three delays let the kill land at different points. It can come before the change
    // starts, during it, or after Close when the child waits in pause, so both outcomes are
    // exercised.
    for (const int delayMs : {0, 10, 40}) {
        const fs::path file = writeArchive(box, "x.zip", many);
        killHalfWay(
            [&](int tell) {
                const char byte = 1;
                (void)!::write(tell, &byte, 1);
                ZipArchive archive;
                archive.Open(file, true);
                // Counting down keeps the numbers of entries not yet visited from shifting when a
                // lower entry is removed.
                for (int32_t i = archive.EntryCount(); i >= 1; --i)
                    if ((archive.Entry(i)->RawPath().bytes()[7] - '0') % 2 != 0)
                        archive.RemoveEntry(i);
                archive.Compact();
                archive.Close();
                ::pause();
            },
            std::chrono::milliseconds(delayMs));
        EXPECT_EQ(toolComplaints(file), "") << delayMs;
        const Members now = readBack(file);
        EXPECT_TRUE(now == many || now == half) << delayMs << ": " << now.size() << " members";
    }
}

TEST(ZipThread, PacksAFolderIntoAnArchive)
{
    ASSERT_TRUE(toolsInstalled({"unzip", "zipinfo", "python3", "bsdtar"}));
    TempDir box;
    box.write("book/1.jpg", noise(3000, 1));
    box.write("book/sub/2.jpg", noise(4000, 2));
    const auto pack = [&](const fs::path& source, const fs::path& file) {
        auto archive = std::make_shared<ZipArchive>();
        EXPECT_TRUE(archive->Open(file, true));
        std::vector<std::string> messages;
        ZipThread worker([&](const std::string& msg) { messages.push_back(msg); });
        // Compress runs in the background. AllDone is polled, and the archive must already be
        // closed when it turns true.
        worker.Compress(archive, source, false, 0);
        while (!worker.AllDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(archive->IsOpen());
        return messages;
    };
    EXPECT_TRUE(pack(box.path() / "book", box.path() / "book.zip").empty());
    EXPECT_EQ(namesIn(box.path() / "book.zip"),
              (std::vector<std::string>{"book/", "book/1.jpg", "book/sub/2.jpg"}));
    EXPECT_EQ(toolComplaints(box.path() / "book.zip"), "");

    // A source folder that does not exist yields exactly this one message through the callback.
    EXPECT_EQ(pack(box.path() / "gone", box.path() / "gone.zip"),
              std::vector<std::string>{"data exceeds archive limit of 2GB"});
}
