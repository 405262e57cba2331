/*
 * Checks the MacBinary header reader, the AppleDouble-to-MacBinary conversion, the Mac time
 * helpers and the Unix permission helpers against headers built by MacFixtures. Each MacBinary
 * case starts from a valid MacBinary II header and changes a few bytes. It calls resign only when
 * the CRC is meant to stay correct, so each case tests one rule. AppleDouble cases likewise
 * overwrite one field of the 82-byte fixture. The permission test uses a real file in a temporary
 * folder and reads its mode back with lstat after each update.
 */
#include "MacFixtures.h"
#include "ZipTestSupport.h"

#include "zip/MacBinary.h"
#include "zip/MacTime.h"
#include "zip/UnixPermissions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
using Order = ByteBuffer::Order;
using namespace MacFixtures;
} // namespace

TEST(MacBinary, CrcIsTheXmodemForm)
{
    // The nine ASCII digits with 0x31C3 expected is the usual XMODEM CRC-16 check value; the 9 is
    // the count of bytes covered.
    EXPECT_EQ(MacBinary::crc(ByteBuffer(std::string_view("123456789"), Order::BigEndian), 9), 0x31C3);
}

TEST(MacBinary, LevelsOfHeaders)
{
    struct Case
    {
        const char* what;
        std::function<void(ByteBuffer&)> change;
        bool supportMB1;
        int32_t level;
    };
    const Case cases[] = {
        {"MacBinary II", [](ByteBuffer&) {}, false, 2},
        {"mBIN",
         [](ByteBuffer& h) {
             // The mBIN signature lifts the level from 2 to 3; resign keeps the CRC valid so only
             // the signature differs.
             h.setUInt32At(MacBinary::kSignature, 0x6D42494E);
             resign(h);
         },
         false, 3},
        {"mBIN needing 131",
         [](ByteBuffer& h) {
             h.setUInt32At(MacBinary::kSignature, 0x6D42494E);
             // Raising the minimum version to 131 makes the same mBIN header report level 4.
             h.setByteAt(MacBinary::kMinimumVersion, 131);
             resign(h);
         },
         false, 4},
        {"no name",
         [](ByteBuffer& h) {
             // Name lengths of 0 and 64 are each refused with a correct CRC, while the default
             // length 4 is accepted.
             h.setByteAt(1, 0);
             resign(h);
         },
         false, 0},
        {"name of 64",
         [](ByteBuffer& h) {
             h.setByteAt(1, 64);
             resign(h);
         },
         false, 0},
        {"byte 126", [](ByteBuffer& h) { h.setByteAt(126, 1); }, false, 0},
        {"negative data fork",
         [](ByteBuffer& h) {
             // 0x80000000 in the data fork length at 83 is negative as a signed 32-bit value and
             // is refused even with a fresh CRC.
             h.setUInt32At(83, 0x80000000);
             resign(h);
         },
         false, 0},
        {"bad CRC", [](ByteBuffer& h) { h.setByteAt(100, 1); }, false, 0},
        {"bad CRC, MacBinary I on", [](ByteBuffer& h) { h.setByteAt(100, 1); }, true, 1},
        {"bad CRC, name of 32", [](ByteBuffer& h) { h.setByteAt(1, 32); }, true, 0},
    };
    for (const auto& c : cases) {
        ByteBuffer h = macBinaryII(10, 20);
        c.change(h);
        EXPECT_EQ(MacBinary::level(h, c.supportMB1), c.level) << c.what;
    }
}

TEST(MacBinary, ResourceForkOffsets)
{
    // The fork starts after the 128-byte header and the data rounded up to a multiple of 128: 1 or
    // 128 bytes give 256, 129 bytes give 128 + 256 = 384.
    for (auto [data, offset] : {std::pair{0u, 128}, {1u, 256}, {128u, 256}, {129u, 384}})
        EXPECT_EQ(MacBinary::resourceForkOffset(macBinaryII(data, 0)), offset) << data;
}

TEST(AppleDouble, BuildsAMacBinaryHeader)
{
    ByteBuffer h;
    int32_t rsrcOffset = 0;
    // The fixture has flags 0x4120 and a resource fork at 300 of length 77; the expected date
    // below is 1000 + 2082844800 + 3600, the 60 showing up as 3600 seconds.
    ASSERT_TRUE(MacBinary::fromAppleDouble(appleDouble(0x4120, 300, 77), 1000, 60, h, rsrcOffset));
    EXPECT_EQ(h.stringAt(MacBinary::kFileType, 8), "JPEGogle");
    // The flags are split: high byte 0x41 at 73 with 74 zero, low byte 0x20 at 101.
    EXPECT_EQ(h.byteAt(73), 0x41);
    EXPECT_EQ(h.byteAt(74), 0);
    EXPECT_EQ(h.byteAt(101), 0x20);
    EXPECT_EQ(h.byteAt(MacBinary::kScript), 0x81);
    EXPECT_EQ(h.byteAt(MacBinary::kExtendedFlags), 0x04);
    EXPECT_EQ(h.uint32At(MacBinary::kRsrcForkLength), 77u);
    EXPECT_EQ(h.uint32At(MacBinary::kDataForkLength), 0u);
    EXPECT_EQ(h.uint32At(MacBinary::kModificationDate), 1000u + 2082844800u + 3600u);
    EXPECT_EQ(h.uint32At(MacBinary::kCreationDate), h.uint32At(MacBinary::kModificationDate));
    EXPECT_EQ(rsrcOffset, 300);
    EXPECT_EQ(h.byteAt(1), 0); // no name, so it never renames
    EXPECT_EQ(MacBinary::level(h, true), 0);

    // With no time given, the dates stay 0.
    ASSERT_TRUE(MacBinary::fromAppleDouble(appleDouble(0, 82, 0), std::nullopt, 0, h, rsrcOffset));
    EXPECT_EQ(h.uint32At(MacBinary::kModificationDate), 0u);
}

TEST(AppleDouble, RejectsHeadersItDoesNotRead)
{
    struct Case
    {
        const char* what;
        std::size_t offset;
        uint32_t value;
        int width;
    };
    // Each row overwrites one field of a valid fixture: magic, version, descriptor count, the two
    // ids (9 then 2 in the fixture), the Finder information length at 34 or its offset at 30. An
    // offset of 60 runs 32 bytes past the 82-byte header; 0xFFFFFFF0 plus 32 does not fit in 32
    // bits.
    const Case cases[] = {
        {"magic", 0, 0x00051600, 4},
        {"version", 4, 0x00010000, 4},
        {"three descriptors", 24, 3, 2},
        {"first id", 26, 2, 4},
        {"Finder information of 31", 34, 31, 4},
        {"second id", 38, 9, 4},
        {"Finder information past the header", 30, 60, 4},
        {"Finder information far away", 30, 0xFFFFFFF0, 4},
    };
    for (const auto& c : cases) {
        ByteBuffer ad(appleDouble(0, 82, 0), Order::BigEndian);
        if (c.width == 2)
            ad.setUInt16At(c.offset, static_cast<uint16_t>(c.value));
        else
            ad.setUInt32At(c.offset, c.value);
        ByteBuffer h;
        int32_t rsrcOffset = 0;
        EXPECT_FALSE(MacBinary::fromAppleDouble(ad.stringAt(0, ad.size()), 5, 0, h, rsrcOffset)) << c.what;
        // Even on refusal the output buffer has been sized to a full MacBinary header.
        EXPECT_EQ(h.size(), MacBinary::kHeaderSize) << c.what;
    }
}

TEST(MacTime, OffsetsAndUnsignedFields)
{
    // Seconds east of GMT become minutes: 19800 gives 330, and -90 gives -1 because -1.5 is
    // truncated toward zero.
    EXPECT_EQ(MacTime::minutesFromGmtOffset(19800), 330);
    EXPECT_EQ(MacTime::minutesFromGmtOffset(-12600), -210);
    EXPECT_EQ(MacTime::minutesFromGmtOffset(-90), -1);
    // A signed field is read as unsigned: -1 becomes 4294967295 and INT32_MIN becomes 2147483648.
    EXPECT_EQ(MacTime::ulongToDouble(-1), 4294967295.0);
    EXPECT_EQ(MacTime::ulongToDouble(INT32_MIN), 2147483648.0);
    EXPECT_EQ(MacTime::ulongToDouble(5), 5.0);

    // 0xFFFFFFFF is a date in 2040, not one before 1904.
    const std::time_t t = MacTime::unixFromMacSeconds(0xFFFFFFFF);
    std::tm local{};
    // The fields are read back with localtime_r, so the expected date is a local wall-clock one.
    localtime_r(&t, &local);
    EXPECT_EQ(local.tm_year + 1900, 2040);
    EXPECT_EQ(local.tm_mon, 1);
    EXPECT_EQ(local.tm_mday, 6);
    EXPECT_EQ(local.tm_hour, 6);
    EXPECT_EQ(local.tm_min, 28);
    EXPECT_EQ(local.tm_sec, 15);
}

TEST(UnixPermissions, ShiftsAndSafeModes)
{
    // shiftRight16 shifts as unsigned, so -1 gives 0xFFFF rather than a sign-extended -1.
    EXPECT_EQ(UnixPermissions::shiftRight16(-1), 65535);
    EXPECT_EQ(UnixPermissions::shiftRight16(0x12345678), 0x1234);
    EXPECT_EQ(UnixPermissions::shiftLeft16(0x1234), 0x12340000);
    // Only the low 16 bits are shifted, and the top one may reach the sign: 0x81A40000 is
    // 2175008768 - 4294967296 = -2119958528 as int32.
    EXPECT_EQ(UnixPermissions::shiftLeft16(0x10000), 0); // only the low 16 bits count
    EXPECT_EQ(UnixPermissions::shiftLeft16(0x8000), INT32_MIN);
    EXPECT_EQ(UnixPermissions::shiftLeft16(0x81A4), -2119958528);

    ZipTest::TempDir box;
    const auto f = box.path() / "page";
    box.write("page", "x");
    auto modeOf = [&] {
        struct stat st
        {
        };
        ::lstat(f.c_str(), &st);
        // Masking with 07777 keeps the setuid, setgid and sticky bits, so dropping them shows in
        // the comparison.
        return st.st_mode & 07777;
    };
    ::chmod(f.c_str(), 0644);
    EXPECT_EQ(UnixPermissions::updateUnixPermissions(f, -1, 0511), 0);
    EXPECT_EQ(modeOf(), 0755u);
    EXPECT_EQ(UnixPermissions::updateUnixPermissions(f, 0, 0106755), 0); // setuid, setgid, sticky dropped
    EXPECT_EQ(modeOf(), 0755u);
    // Group and others read only: the result 0644 shows owner read and write kept on.
    EXPECT_EQ(UnixPermissions::updateUnixPermissions(f, 0, 0100044), 0); // owner keeps read and write
    EXPECT_EQ(modeOf(), 0644u);

    std::filesystem::create_symlink(f, box.path() / "link");
    // A link and a folder are both refused with a nonzero result, and the target's mode stays
    // 0644, so the link was not followed.
    EXPECT_NE(UnixPermissions::updateUnixPermissions(box.path() / "link", 0, 0100777), 0);
    EXPECT_NE(UnixPermissions::updateUnixPermissions(box.path(), 0, 040777), 0);
    EXPECT_EQ(modeOf(), 0644u);
}
