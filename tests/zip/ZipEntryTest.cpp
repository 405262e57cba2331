/*
 * Tests ZipEntry against central records crafted with ArchiveBuilder, and against one whole
 * archive opened from memory. entryOf cuts the fixed part from a crafted record and hands it to
 * ZipEntry with a fresh ZipArchiveData carrying the chosen text encoding, passing the name and
 * comment beside it. The cases then check path splitting, DOS time decoding, header accessors and
 * setters, name comparison and encoding labels. Setter checks read the header back at fixed
 * offsets that follow the layout centralRecord writes: byte 4 for the version byte, 30 for the
 * extra field length and 36 for the internal attributes.
 */
#include "ZipTestSupport.h"

#include "zip/MemoryFile.h"
#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <gtest/gtest.h>

using namespace ZipTest;
using ZipRecords::ZipDateTime;

namespace {

// An entry made from a crafted central record.
std::shared_ptr<ZipEntry> entryOf(const Member& m, TextEncoding encoding = TextEncoding::UTF8)
{
    // Each entry gets its own archive data, whose encoding labels the stored name and comment
    // bytes, as the Names tests check.
    auto d = std::make_shared<ZipArchiveData>();
    d->setArchiveEncoding(encoding);
    // The local header offset of 0 does not matter here, because no test that builds an entry this
    // way reads a local header.
    const std::string record = ArchiveBuilder().centralRecord(m, 0);
    // Only the first 46 bytes go into the header: 4 signature bytes, 2 version and host bytes,
    // five 2-byte fields, three 4-byte fields, five more 2-byte fields and two 4-byte fields
    // (4+2+10+12+10+8). The name and comment are passed separately and the extra field pointer is
    // null.
    return std::make_shared<ZipEntry>(
        d, ByteBuffer(std::string_view(record).substr(0, 46), ByteBuffer::Order::LittleEndian), m.name,
        nullptr, m.comment);
}

// Wraps each component in brackets so an empty component shows as [] and an empty path as the
// empty string, e.g. {a, "", b.jpg} gives [a][][b.jpg].
std::string joined(const std::vector<std::string>& path)
{
    std::string s;
    for (const auto& c : path)
        s += "[" + c + "]";
    return s;
}

} // namespace

// Expected rules: the Mac split turns ':' into '-' and the others turn it into '/'. A leading "./"
// is dropped, but "a/." and ".." stay. Doubled slashes keep an empty component, and a trailing
// slash marks a folder. The companion flag holds for a first component of exactly __MACOSX (case
// matters) or a last component starting with "._".
TEST(ZipEntryPath, SplitsNamesIntoComponents)
{
    struct Case
    {
        const char* name;
        const char* macPath;
        const char* otherPath;
        bool folder;
        bool companion;
    };
    const Case cases[] = {
        {"pages/001.jpg", "[pages][001.jpg]", "[pages][001.jpg]", false, false},
        {"pages/", "[pages]", "[pages]", true, false},
        {"./a//b.jpg", "[a][][b.jpg]", "[a][][b.jpg]", false, false},
        {"a/b:c.jpg", "[a][b-c.jpg]", "[a][b/c.jpg]", false, false},
        {"__MACOSX/pages/._001.jpg", "[__MACOSX][pages][._001.jpg]", "[__MACOSX][pages][._001.jpg]", false,
         true},
        {"__MACOSX/", "[__MACOSX]", "[__MACOSX]", true, true},
        {"__MACOSX", "[__MACOSX]", "[__MACOSX]", false, true},
        {"__macosx/x", "[__macosx][x]", "[__macosx][x]", false, false},
        {"dir/._x", "[dir][._x]", "[dir][._x]", false, true},
        {"/", "[]", "[]", true, false},
        {"./", "", "", true, false},
        {"a/.", "[a][.]", "[a][.]", false, false},
        {"../evil.jpg", "[..][evil.jpg]", "[..][evil.jpg]", false, false},
        {"", "", "", false, false},
    };
    for (const Case& c : cases) {
        const auto mac = ZipEntry::splitRawPath(c.name, Platform::MacOSX);
        EXPECT_EQ(joined(mac.path), c.macPath) << c.name;
        EXPECT_EQ(mac.isFolder, c.folder) << c.name;
        EXPECT_EQ(mac.hasDittoName, c.companion) << c.name;
        // Only the Mac split has its folder and companion flags checked; Linux and Windows are
        // compared on the path alone.
        for (const Platform other : {Platform::Linux, Platform::Windows})
            EXPECT_EQ(joined(ZipEntry::splitRawPath(c.name, other).path), c.otherPath) << c.name;
    }
}

TEST(ZipEntryPath, NameIsTheLastComponent)
{
    const auto entry = entryOf({.name = "pages/001.jpg"});
    EXPECT_EQ(entry->Name().bytes(), "001.jpg");
    EXPECT_EQ(entry->Name().encoding(), TextEncoding::UTF8);
    // The vector starts with one stale item to show that GetPath replaces its contents; the two
    // results are the folder and the name.
    std::vector<EncodedText> path{EncodedText("left over")};
    entry->GetPath(path);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].bytes(), "pages");
    EXPECT_TRUE(entry->z_hasDittoName == false);

    // "./" splits to no components, so Name has no last component and throws out_of_range, while
    // the trailing slash still makes it a directory.
    const auto dotSlash = entryOf({.name = "./"});
    EXPECT_THROW(dotSlash->Name(), std::out_of_range);
    // The same vector is reused, and it must come back emptied.
    dotSlash->GetPath(path);
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(dotSlash->IsDirectory());
}

TEST(ZipEntryTime, DecodesDosFieldsWithoutCalendarChecks)
{
    struct Case
    {
        uint16_t time;
        uint16_t date;
        std::optional<ZipDateTime> expected;
    };
    // Worked example: time 0xBF7D gives hour 0xBF7D>>11 = 23, minute (0xBF7D>>5)&63 = 58 and
    // seconds 2*(0xBF7D&31) = 2*29 = 58. Date 0x0021 = 33 gives day 33&31 = 1, month (33>>5)&15 =
    // 1 and year 1980+(33>>9) = 1980. Only when time and date are both zero is there no time.
    const Case cases[] = {
        {0, 0, std::nullopt},
        {0, 0x0021, ZipDateTime{1980, 1, 1, 0, 0, 0}},
        {0xBF7D, 0x0021, ZipDateTime{1980, 1, 1, 23, 59, 58}},
        {0x0001, 0, ZipDateTime{1980, 0, 0, 0, 0, 2}},           // a time without a date still counts
        {0xFFFF, 0xFFFF, ZipDateTime{2107, 15, 31, 31, 63, 62}}, // out of range, handed over as computed
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryOf({.time = c.time, .date = c.date})->Time(), c.expected) << c.time << "/" << c.date;
}

TEST(ZipEntryHeader, AccessorsReadTheCentralRecord)
{
    // Flag bit 0 set is expected to read as encrypted, and internal attribute bit 0 as a text
    // file.
    const auto e = entryOf({.name = "x.txt",
                            .flags = 1,
                            .method = 12,
                            .host = 7,
                            .internalAttributes = 1,
                            .externalAttributes = 0x81ED0000});
    EXPECT_TRUE(e->IsEncrypted());
    EXPECT_EQ(e->CompressionMethod(), 12);
    EXPECT_EQ(e->OSMadeBy(), 7);
    EXPECT_TRUE(e->IsTextFile());
    // External attributes come back as signed 32-bit values, so 0x81ED0000, with its top bit set,
    // is negative.
    EXPECT_EQ(e->ExternalFileAttributes(), int32_t(0x81ED0000));
    EXPECT_LT(e->ExternalFileAttributes(), 0);

    // A size of 2^31 reads as a negative number.
    auto big = entryOf({.name = "big"});
    // The value is written unsigned, and the signed accessor must return it as -2^31.
    big->z_Header().setUInt32At(ZipRecords::Central::CompressedSize, 0x80000000);
    EXPECT_EQ(big->CompressedSize(), -2147483648);
}

TEST(ZipEntryHeader, CanExtractOnlyPlainStoredOrDeflatedFiles)
{
    struct Case
    {
        Member m;
        bool expected;
    };
    // Extraction is expected only for methods 0 and 8, with flag bit 0 clear and a name that does
    // not end in a slash; method 12 is refused even though the rest of its header is plain.
    const Case cases[] = {
        {{.name = "a", .method = 0}, true},   {{.name = "a", .method = 8}, true},
        {{.name = "a", .method = 12}, false}, {{.name = "a", .flags = 1, .method = 8}, false},
        {{.name = "a/", .method = 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryOf(c.m)->CanExtract(), c.expected) << c.m.name << " method " << c.m.method;
}

TEST(ZipEntryNames, ComparesRawPathsIgnoringCase)
{
    // Case is ignored on both sides of the comparison.
    EXPECT_TRUE(entryOf({.name = "pages/001.jpg"})->SameRawPath(EncodedText::fromUtf8("PAGES/001.JPG")));
    EXPECT_FALSE(entryOf({.name = "pages/001.jpg"})->SameRawPath(EncodedText::fromUtf8("pages/002.jpg")));
    // In a DOS archive the stored byte 0x82 is an e with acute accent, whatever its case.
    EXPECT_TRUE(
        entryOf({.name = "caf\x82"}, TextEncoding::DOSLatinUS)->SameRawPath(EncodedText::fromUtf8("CAFÉ")));
}

TEST(ZipEntryNames, KeepStoredBytesAndLabelThemWithTheArchiveEncoding)
{
    // The stored name bytes are the UTF-8 form of é, but the archive says Windows Latin 1. The
    // entry keeps the bytes and labels them Latin 1, so decoding gives the two characters Ã©,
    // while the single comment byte 0xE9 decodes to é.
    const auto e = entryOf({.name = "caf\xC3\xA9", .comment = "n\xE9"}, TextEncoding::WindowsLatin1);
    EXPECT_EQ(e->z_origEncodedName(), "caf\xC3\xA9");
    EXPECT_EQ(e->RawPath(), EncodedText("caf\xC3\xA9", TextEncoding::WindowsLatin1));
    EXPECT_EQ(e->RawPath().toUtf8(), "cafÃ©");
    EXPECT_EQ(e->Comment().toUtf8(), "né");
    EXPECT_EQ(e->z_origEncodedComment(), "n\xE9");
    // Given a null extra field at construction, the entry supplies an empty one that is already
    // locked.
    EXPECT_TRUE(e->ExtraFieldInCentralDir()->IsLocked());
    EXPECT_EQ(e->ExtraFieldInCentralDir()->AsData(), "");
}

TEST(ZipEntryExtraField, ReadsTheLocalHeadersField)
{
    // The local extra field differs from the central one, so reading the wrong header shows up in
    // the comparison.
    const std::string localExtra = le16(0x7075) + le16(3) + "abc";
    ArchiveBuilder b;
    b.add({.name = "one", .data = "1", .extra = le16(0x5455) + le16(1) + "x", .localExtra = localExtra});
    b.add({.name = "two", .data = "22"});
    std::string bytes = b.build();
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(std::make_unique<MemoryFile>(bytes)));
    const auto one = archive.Entry(1);
    EXPECT_EQ(one->ExtraFieldInCentralDir()->AsData(), le16(0x5455) + le16(1) + "x");
    auto& stream = *archive.data().zipStream;
    // An arbitrary position set beforehand shows that ExtraField restores the stream position both
    // when it succeeds and when it fails.
    stream.setPosition(7);
    const auto local = one->ExtraField();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->AsData(), localExtra);
    EXPECT_TRUE(local->IsLocked());
    EXPECT_EQ(stream.position(), 7); // put back where it was

    // A local header offset that points at no header.
    const auto two = archive.Entry(2);
    // Offset 3 falls inside the first member's local header, where no local header signature
    // begins.
    two->z_Header().setUInt32At(ZipRecords::Central::LocalHeaderOffset, 3);
    EXPECT_EQ(two->ExtraField(), nullptr);
    EXPECT_EQ(two->ErrorMessage(),
              "Invalid Local File Header signature (archive appears to be severely corrupted)");
    EXPECT_EQ(stream.position(), 7);
}

TEST(ZipEntryFields, SettersChangeTheCentralRecord)
{
    // Bit 1 is set from the start to show that SetTextFileFlag touches only bit 0: 0x0002 becomes
    // 0x0003 and then goes back.
    const auto entry = entryOf({.name = "page.jpg", .internalAttributes = 0x0002});
    entry->SetTextFileFlag(true);
    EXPECT_EQ(entry->z_Header().uint16At(36), 0x0003);
    EXPECT_TRUE(entry->IsTextFile());
    entry->SetTextFileFlag(false);
    EXPECT_EQ(entry->z_Header().uint16At(36), 0x0002);

    entry->SetOSMadeBy(3);
    EXPECT_EQ(entry->OSMadeBy(), 3);
    // centralRecord writes 20 at byte 4 and the host at byte 5, so SetOSMadeBy must change byte 5
    // alone.
    EXPECT_EQ(entry->z_Header().byteAt(4), 20) << "the version byte stays";
    // The value has its top bit set, so the round trip through int32 reads it back as negative.
    entry->SetExternalFileAttributes(static_cast<int32_t>(0100644u << 16));
    EXPECT_EQ(static_cast<uint32_t>(entry->ExternalFileAttributes()), 0100644u << 16);
    EXPECT_LT(entry->ExternalFileAttributes(), 0);

    // The explicit length of 16 keeps the embedded zero byte in the string.
    auto field = std::make_shared<ZipExtraField>(nullptr, std::string("\x05\x27\x0C\x00ZPITJPEGogle", 16));
    // Setting the field locks it and writes its length, 16, at offset 30, the extra length slot.
    // Setting null afterwards must give an empty locked field and a length of 0.
    entry->SetExtraFieldInCentralDir(field);
    EXPECT_EQ(entry->ExtraFieldInCentralDir(), field);
    EXPECT_TRUE(field->IsLocked());
    EXPECT_EQ(entry->z_Header().uint16At(30), 16);
    entry->SetExtraFieldInCentralDir(nullptr);
    EXPECT_TRUE(entry->ExtraFieldInCentralDir()->AsData().empty());
    EXPECT_TRUE(entry->ExtraFieldInCentralDir()->IsLocked());
    EXPECT_EQ(entry->z_Header().uint16At(30), 0);

    // With the default UTF-8 archive encoding, the comment is stored as the bytes C3 A9.
    entry->SetComment(EncodedText::fromUtf8("é"));
    EXPECT_EQ(entry->Comment(), EncodedText::fromUtf8("é"));
    EXPECT_EQ(entry->z_origEncodedComment(), "\xC3\xA9");
}
