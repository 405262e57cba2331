// Archives made by other tools (Info-ZIP zip, Python's zipfile, bsdtar) must list exactly as other
// readers list them.
#include "ZipTestSupport.h"

#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

using namespace ZipTest;

namespace {

// The fixture script is run with --zip to write archives into a folder and with --list to print
// its own listing of one archive.
const std::string kFixtureScript = std::string(QUARVEL_SOURCE_DIR) + "/tools/fixtures/mkfixtures.py";

std::string hex(const std::string& bytes)
{
    std::string out;
    char buffer[3];
    for (const unsigned char c : bytes) {
        // Two lowercase hex digits per byte; the 3-byte buffer holds the digits and the
        // terminator.
        std::snprintf(buffer, sizeof buffer, "%02x", c);
        out += buffer;
    }
    return out;
}

// The library's listing in the fixture script's line format.
std::string listing(ZipArchive& archive)
{
    std::ostringstream out;
    // One tab-separated line per entry: name bytes in hex, size, compressed size, CRC as eight hex
    // digits, method and flags. It must match the script's --list output byte for byte.
    for (int32_t i = 1; i <= archive.EntryCount(); ++i) {
        const auto e = archive.Entry(i);
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", e->z_Header().uint32At(ZipRecords::Central::Crc));
        out << hex(e->z_origEncodedName()) << '\t' << e->Size() << '\t' << e->CompressedSize() << '\t' << crc
            << '\t' << e->CompressionMethod() << '\t' << e->z_Header().uint16At(ZipRecords::Central::Flags)
            << '\n';
    }
    return out.str();
}

// One raw path per line, the form zipinfo -1 prints.
std::string namesOf(ZipArchive& archive)
{
    std::string names;
    for (const auto& path : archive.AllEntriesAsRawPaths())
        names += path.bytes() + "\n";
    return names;
}

class ToolArchives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A missing tool fails the test here instead of skipping it, and an ASSERT in SetUp keeps
        // the test body from running.
        ASSERT_TRUE(toolsInstalled({"zip", "zipinfo", "bsdtar", "python3"}));
        // The sizes 3000, 3, 70000 and 0 give members of different sizes, including an empty one.
        dir.write("book/cover.jpg", std::string(3000, 'c'));
        dir.write("book/pages/001.jpg", "one");
        dir.write("book/pages/002.jpg", std::string(70000, '2'));
        dir.write("book/empty.txt", "");
    }

    std::filesystem::path make(const std::vector<std::string>& args)
    {
        // EXPECT rather than ASSERT, so the path is still returned and a failed tool shows up
        // later as a failed Open.
        EXPECT_EQ(runTool(args, dir.path()).exitCode, 0) << args[0];
        // The archive name is the second-to-last argument, just before the folder being zipped.
        return dir.path() / args[args.size() - 2];
    }

    TempDir dir;
};

} // namespace

TEST_F(ToolArchives, ListTheSameEntriesAsOtherReaders)
{
    // -X leaves out extra fields, -0 stores without compressing, and bsdtar -a picks the format
    // from the .zip suffix.
    std::vector<std::filesystem::path> archives = {
        make({"zip", "-qr", "plain.zip", "book"}),
        make({"zip", "-qrX", "noextras.zip", "book"}),
        make({"zip", "-qr0", "stored.zip", "book"}),
        make({"bsdtar", "-a", "-cf", "bsd.zip", "book"}),
    };
    ASSERT_EQ(runTool({"python3", kFixtureScript, "--zip", dir.path()}).exitCode, 0);
    for (const char* name : {"py-stored.zip", "py-deflated.zip", "py-stream.zip"})
        archives.push_back(dir.path() / name);

    for (const auto& file : archives) {
        ZipArchive archive;
        ASSERT_TRUE(archive.Open(file)) << file << ": " << archive.ErrorMessage();
        EXPECT_GT(archive.EntryCount(), 0) << file;
        EXPECT_EQ(listing(archive), runTool({"python3", kFixtureScript, "--list", file}).out) << file;
        EXPECT_EQ(namesOf(archive), runTool({"zipinfo", "-1", file}).out) << file;
    }
}

TEST_F(ToolArchives, KeepExtraFieldsCommentsAndDescriptorFlags)
{
    ZipArchive withExtras;
    ASSERT_TRUE(withExtras.Open(make({"zip", "-qr", "plain.zip", "book"})));
    ZipArchive without;
    ASSERT_TRUE(without.Open(make({"zip", "-qrX", "noextras.zip", "book"})));
    for (int32_t i = 1; i <= withExtras.EntryCount(); ++i) {
        // Index i is taken to be the same member in both archives, which were made from the same
        // folder.
        EXPECT_FALSE(withExtras.Entry(i)->ExtraFieldInCentralDir()->AsData().empty()) << i;
        EXPECT_FALSE(withExtras.Entry(i)->ExtraField()->AsData().empty()) << i;
        EXPECT_TRUE(without.Entry(i)->ExtraFieldInCentralDir()->AsData().empty()) << i;
    }

    ASSERT_EQ(runTool({"python3", kFixtureScript, "--zip", dir.path()}).exitCode, 0);
    ZipArchive commented;
    ASSERT_TRUE(commented.Open(dir.path() / "py-deflated.zip"));
    EXPECT_EQ(commented.Comment().bytes(), "archive comment \x01\xff");
    const auto entry = commented.Entry(commented.EntryIdxByRawPath(EncodedText::fromUtf8("Commented.TXT")));
    EXPECT_EQ(entry->Comment().bytes(), "entry comment");
    EXPECT_EQ(entry->Time(), (ZipRecords::ZipDateTime{2001, 2, 3, 4, 5, 6}));

    ZipArchive streamed;
    ASSERT_TRUE(streamed.Open(dir.path() / "py-stream.zip"));
    for (int32_t i = 1; i <= streamed.EntryCount(); ++i)
        EXPECT_TRUE(streamed.Entry(i)->z_Header().uint16At(ZipRecords::Central::Flags) & 8) << i;
}

TEST_F(ToolArchives, RefusesZip64Archives)
{
    // A forced ZIP64 archive keeps its directory offset only in the ZIP64 record.
    ZipArchive archive;
    EXPECT_FALSE(archive.Open(make({"zip", "-qr", "-fz", "z64.zip", "book"})));
    EXPECT_EQ(archive.ErrorMessage(), "Central Directory is corrupted");
}
