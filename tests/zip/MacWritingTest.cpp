// Mac metadata of items being added: ZipIt extra fields, MacBinary III headers, and MacBinary
// members that carry both forks.
#include "MacFixtures.h"
#include "RecordingMacServices.h"
#include "ZipTestSupport.h"

#include "zip/MacBinary.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <gtest/gtest.h>

#include <chrono>

namespace fs = std::filesystem;
using namespace ZipTest;

namespace {

// Seconds since 1904-01-01 00:00 of a local date, counted on its calendar fields.
uint32_t macSeconds(int y, unsigned m, unsigned d, int hh, int mm, int ss)
{
    using namespace std::chrono;
    // sys_days counts calendar days, so the difference is whole days since 1904-01-01; 1904-01-02
    // gives 1 day, 86400 seconds.
    const auto days = sys_days(year(y) / month(m) / day(d)) - sys_days(year(1904) / January / 1);
    // Days are multiplied as long long before the cast, since the seconds pass INT32_MAX for dates
    // about 68 years after 1904.
    return static_cast<uint32_t>(days.count() * 86400LL + hh * 3600 + mm * 60 + ss);
}

} // namespace

TEST(MacWriting, ZipItFieldsHoldTypeCreatorAndName)
{
    ZipArchive archive;
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Nameless form: a length of 0x000C = 12 bytes, ZPIT plus type plus creator. Named form:
    // 0x0012 = 18 bytes, with the name length-prefixed (5, Photo) before type and creator, and a
    // different header id.
    const Case cases[] = {
        {"", std::string("\x05\x27\x0C\x00ZPITJPEGogle", 16)},
        {"Photo", std::string("\x05\x26\x12\x00ZPIT\x05PhotoJPEGogle", 22)},
    };
    for (const Case& c : cases) {
        const auto field = archive.MakeZipExtraField("JPEG", "ogle", EncodedText::fromUtf8(c.name));
        EXPECT_EQ(field->AsData(), c.bytes) << c.name;
        EXPECT_FALSE(field->IsLocked());
        std::string type, creator;
        EncodedText name;
        ASSERT_TRUE(field->GetTypeCreatorName(type, creator, name)) << c.name;
        EXPECT_EQ(type + creator + "/" + name.bytes(), std::string("JPEGogle/") + c.name);
    }
    EXPECT_EQ(archive.MakeZipExtraField("TX", "", EncodedText())->AsData(),
              std::string("\x05\x27\x0C\x00ZPITTX\0\0\0\0\0\0", 16))
        << "short codes are filled with zero bytes";

    TempDir box;
    fs::create_directory(box.path() / "Folder");
    // With an explicit empty name the folder gets no field, while the path-only form takes the
    // name from the path: offset 8, after the 4-byte header and ZPIT, holds 6 and then Folder.
    EXPECT_EQ(archive.MakeZipExtraField(box.path() / "Folder", EncodedText()), nullptr);
    EXPECT_EQ(archive.MakeZipExtraField(box.path() / "Folder")->AsData().substr(8, 7), "\x06"
                                                                                       "Folder");
    // Raw bytes are taken as the field as given, even two bytes that form no header.
    EXPECT_EQ(archive.MakeZipExtraField(std::string("\x01\x02", 2))->AsData(), std::string("\x01\x02", 2));
}

TEST(MacWriting, MacBinaryHeadersAreMacBinaryIII)
{
    ZipArchive archive;
    // A creation date of 1904-01-01 00:00:00 is Mac second 0, hence four zero bytes at 95.
    const ByteBuffer h = archive.MakeMacBinaryHeader(1000, 300, EncodedText::fromUtf8("Story"), "TEXT",
                                                     "ttxt", ZipRecords::ZipDateTime{2001, 2, 3, 4, 5, 6},
                                                     ZipRecords::ZipDateTime{1904, 1, 1, 0, 0, 0});
    struct Field
    {
        std::size_t at;
        std::size_t width;
        std::string bytes;
    };
    // Expected layout: name length and name at 1, type and creator at 65, and big-endian data
    // length 1000 (0x3E8) and resource length 300 (0x12C) at 83. mBIN is at 102, with zero flags,
    // locked byte and script when none are given.
    const Field fields[] = {
        {0, 1, std::string(1, '\0')},
        {1, 6, std::string("\x05Story", 6)},
        {65, 8, "TEXTttxt"},
        {73, 1, std::string(1, '\0')},
        {81, 1, std::string(1, '\0')},
        {83, 8, std::string("\0\0\x03\xE8\0\0\x01\x2C", 8)},
        {95, 4, std::string(4, '\0')},
        {101, 1, std::string(1, '\0')},
        {102, 4, "mBIN"},
        {106, 1, std::string(1, '\0')},
        {122, 2, "\x82\x81"},
    };
    for (const Field& f : fields)
        EXPECT_EQ(h.stringAt(f.at, f.width), f.bytes) << "offset " << f.at;
    EXPECT_EQ(h.uint32At(91), macSeconds(2001, 2, 3, 4, 5, 6));
    // The CRC covers bytes 0 to 123 and sits at 124.
    EXPECT_EQ(h.uint16At(124), MacFixtures::xmodemCrc16(h.stringAt(0, 124)));
    EXPECT_EQ(MacBinary::level(h, false), 3);

    const std::string longName(70, 'n');
    const ByteBuffer cut = archive.MakeMacBinaryHeader(0, 0, EncodedText(longName), "", "", {}, {});
    // A 70-byte name is cut to 63 and the length byte says so; an empty name throws instead.
    EXPECT_EQ(cut.byteAt(1), 63);
    EXPECT_EQ(cut.stringAt(2, 63), longName.substr(0, 63));
    EXPECT_THROW(archive.MakeMacBinaryHeader(0, 0, EncodedText(), "", "", {}, {}), std::invalid_argument);
}

TEST(MacWriting, HeadersOfItemsTakeWhatTheFileSystemKeeps)
{
    TempDir box;
    InstalledMacServices mac;
    box.write("Photo.JPG", "x");
    box.write(".hidden", "x");
    mac.services->itemTypeCreator["Photo.JPG"] = "JPEGogle";
    mac.services->catalog["Photo.JPG"] = {0x41, 0x20, 0x81};
    fs::permissions(box.path() / "Photo.JPG",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ZipArchive archive;
    const ByteBuffer own =
        archive.MakeMacBinaryHeader(box.path() / "Photo.JPG", 1, 0, EncodedText("photo.jpg"));
    // The given name differs from the file's only in letter case, so the header uses the file
    // system's spelling and keeps the catalog script 0x81.
    EXPECT_EQ(own.stringAt(1, 10), "\x09Photo.JPG") << "the file system's own letter case";
    EXPECT_EQ(own.stringAt(65, 8), "JPEGogle");
    // Catalog flags 0x41 are stored as 0x40.
    EXPECT_EQ(own.byteAt(73), 0x40) << "bit 0 cleared";
    EXPECT_EQ(own.byteAt(101), 0x20);
    EXPECT_EQ(own.byteAt(106), 0x81);
    // With write permission removed for everyone, the header marks the item locked.
    EXPECT_EQ(own.byteAt(81), 1) << "locked";

    const ByteBuffer other =
        archive.MakeMacBinaryHeader(box.path() / "Photo.JPG", 1, 0, EncodedText("other"));
    EXPECT_EQ(other.stringAt(1, 6), "\x05other");
    // A name that is not the file's drops the script to 0, while the flags still come from the
    // file.
    EXPECT_EQ(other.byteAt(106), 0);
    EXPECT_EQ(other.byteAt(73), 0x40);

    const ByteBuffer hidden = archive.MakeMacBinaryHeader(box.path() / ".hidden");
    // A dot name with no catalog entry still gets 0x40 in the high flags byte; the data length is
    // the file's 1 byte.
    EXPECT_EQ(hidden.byteAt(73), 0x40) << "invisible, no catalog information";
    EXPECT_EQ(hidden.uint32At(83), 1u);
}

TEST(MacWriting, MacBinaryMembersCarryBothForks)
{
    ASSERT_TRUE(toolsInstalled({"unzip", "zipinfo", "python3", "bsdtar"}));
    TempDir box;
    InstalledMacServices mac;
    const std::string data(1000, 'd');
    const std::string fork(300, 'r');
    mac.services->readableFork = fork;
    mac.services->itemTypeCreator["page.jpg"] = "JPEGogle";
    box.write("page.jpg", data);
    const fs::path file = box.path() / "x.zip";
    {
        ZipArchive archive;
        ASSERT_TRUE(archive.Open(file, true));
        ASSERT_EQ(archive.AddItemWithRawPath(box.path() / "page.jpg", EncodedText("page.jpg"),
                                             ZipArchive::MacBinarySmart()),
                  1);
        // Stored size: 128 header + 1000 data rounded up to 1024 + 300 fork rounded up to 384 =
        // 1536.
        EXPECT_EQ(archive.Entry(1)->Size(), 1536);
        ASSERT_TRUE(archive.Close());
    }
    // An empty result means none of the external tools reported a problem with the written
    // archive.
    EXPECT_EQ(toolComplaints(file), "");
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(file));
    StringOutput out;
    StringOutput rsrc;
    std::optional<ByteBuffer> header;
    // Extracting with MacBinary decoding splits the member back into data, resource fork and
    // header.
    ASSERT_TRUE(archive.Entry(1)->Extract(true, &out, &rsrc, header)) << archive.Entry(1)->ErrorMessage();
    EXPECT_EQ(out.data, data);
    EXPECT_EQ(rsrc.data, fork);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->stringAt(65, 8), "JPEGogle");
    std::string type, creator;
    EncodedText name;
    // The central directory extra field keeps the name given when the item was added.
    ASSERT_TRUE(archive.Entry(1)->ExtraFieldInCentralDir()->GetTypeCreatorName(type, creator, name));
    EXPECT_EQ(name.bytes(), "page.jpg");
}
