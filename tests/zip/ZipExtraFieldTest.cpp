/*
 * Tests how ZipExtraField walks blocks built here in little-endian id, size and data form.
 * shortBlock and longBlock write the two forms GetTypeCreatorName reads: a 12-byte data block, or
 * one with a length-prefixed name before the type and creator. unixBlock writes an 8-byte time
 * block, and macInfo wraps bytes in a field with a fresh ZipArchiveData and gathers what the
 * lookup returns. The cases surround blocks with wrong sizes, wrong ids, neighbours and overruns
 * to pin down which blocks the lookup accepts.
 */
#include "ZipTestSupport.h"

#include "zip/ZipArchiveData.h"
#include "zip/ZipExtraField.h"

#include <gtest/gtest.h>

using namespace ZipTest;

namespace {

std::string unixBlock(uint32_t access, uint32_t modification)
{
    // A 4-byte block header plus 8 data bytes, 12 in all: the access time, then the modification
    // time.
    return le16(0x5855) + le16(8) + le32(access) + le32(modification);
}

std::string shortBlock(const std::string& type, const std::string& creator, uint16_t id = 0x2705)
{
    // There are 12 data bytes when type and creator are 4 bytes each; the id can be overridden to
    // show that the signature alone is not enough.
    return le16(id) + le16(12) + "ZPIT" + type + creator;
}

std::string longBlock(const std::string& name, const std::string& type, const std::string& creator,
                      std::optional<uint16_t> size = std::nullopt)
{
    // The default data size is 13 + L: 4 signature bytes, 1 length byte, L name bytes, then 4 type
    // and 4 creator bytes, so "Hello" gives 18. An explicit size lets a case state a length that
    // differs from the bytes written.
    return le16(0x2605) + le16(size.value_or(static_cast<uint16_t>(13 + name.size()))) + "ZPIT" +
           std::string(1, static_cast<char>(name.size())) + name + type + creator;
}

struct MacInfo
{
    bool found = false;
    std::string type, creator, name;
};

MacInfo macInfo(const std::string& bytes)
{
    // Type and creator go straight into the result, and only the bytes of the encoded name are
    // kept.
    ZipExtraField field(std::make_shared<ZipArchiveData>(), bytes);
    MacInfo info;
    EncodedText name;
    info.found = field.GetTypeCreatorName(info.type, info.creator, name);
    info.name = name.bytes();
    return info;
}

} // namespace

TEST(ZipExtraField, FindsTheMacBlock)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool found;
        const char* type;
        const char* creator;
        const char* name;
    };
    // A neutral block with 4 data bytes, used as padding before or after the block under test.
    const std::string other = le16(0x000A) + le16(4) + "abcd";
    // In "long form of size 12", the data is 11 bytes (4+1+0+4+2) under a size of 12, so the block
    // runs one byte past the field; "its own size overruns the field" also has 11 bytes under 12.
    // In "name reaching past the field", the block is 21 bytes long, and its creator would start
    // at 18 and need bytes up to 22.
    const Case cases[] = {
        {"empty", "", false, "", "", ""},
        {"short form", shortBlock("JPEG", "8BIM"), true, "JPEG", "8BIM", ""},
        {"long form", longBlock("Hello", "TEXT", "ttxt"), true, "TEXT", "ttxt", "Hello"},
        {"long form of size 12", longBlock("", "TEXT", "tt", 12), false, "", "", ""},
        {"signature under another id", shortBlock("JPEG", "8BIM", 0x2805), false, "", "", ""},
        {"two blocks: the later answers", shortBlock("AAAA", "aaaa") + shortBlock("BBBB", "bbbb"), true,
         "BBBB", "bbbb", ""},
        {"behind another block", other + shortBlock("JPEG", "8BIM"), true, "JPEG", "8BIM", ""},
        {"behind a block of size 0", le16(1) + le16(0) + shortBlock("JPEG", "8BIM"), false, "", "", ""},
        {"before a block that overruns", shortBlock("JPEG", "8BIM") + le16(1) + le16(40) + "x", true, "JPEG",
         "8BIM", ""},
        {"its own size overruns the field", shortBlock("JPEG", "8BI"), false, "", "", ""},
        // Type and creator follow the name whatever the block's size; they are not taken from
        // beyond the field.
        {"name longer than its block", longBlock("Hello", "TEXT", "ttxt", 14) + other, true, "TEXT", "ttxt",
         "Hello"},
        {"name reaching past the field", longBlock("Hello", "TEXT", "ttx", 13), false, "", "", ""},
    };
    for (const Case& c : cases) {
        const MacInfo info = macInfo(c.bytes);
        EXPECT_EQ(info.found, c.found) << c.what;
        // The strings of a miss are not checked.
        if (!c.found)
            continue;
        EXPECT_EQ(info.type, c.type) << c.what;
        EXPECT_EQ(info.creator, c.creator) << c.what;
        EXPECT_EQ(info.name, c.name) << c.what;
    }
}

TEST(ZipExtraField, LongFormFieldsSitAfterTheName)
{
    // L = 5, data size 18: name at 9, type at 14, creator at 18 of the block.
    const std::string block = longBlock("abcde", "TYPE", "CRTR");
    ASSERT_EQ(block.substr(14, 4), "TYPE");
    ASSERT_EQ(block.substr(18, 4), "CRTR");
    const MacInfo info = macInfo(block);
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.name, "abcde");
    EXPECT_EQ(info.type, "TYPE");
    EXPECT_EQ(info.creator, "CRTR");
}

TEST(ZipExtraField, RecognisesOnlyALoneTwelveByteUnixBlock)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool unixOnly;
        bool times;
    };
    const std::string other = le16(0x000A) + le16(4) + "abcd";
    // Data size 12 with 4 trailing bytes gives a 16-byte block, and only a 12-byte block standing
    // alone in the field is recognised.
    const Case cases[] = {
        {"empty", "", false, false},
        {"lone block", unixBlock(5, 7), true, true},
        {"access time 0", unixBlock(0, 7), true, false},
        {"followed by another block", unixBlock(5, 7) + other, false, false},
        {"with ids: data size 12", le16(0x5855) + le16(12) + le32(5) + le32(7) + le16(1) + le16(2), false,
         false},
    };
    for (const Case& c : cases) {
        ZipExtraField field(std::make_shared<ZipArchiveData>(), c.bytes);
        EXPECT_EQ(field.IsUnixType1Only(), c.unixOnly) << c.what;
        // Access time 0 is the case where the block is recognised yet no times come back.
        int32_t access = -1, modification = -1;
        EXPECT_EQ(field.GetUnixTimes(access, modification), c.times) << c.what;
        EXPECT_EQ(access, c.times ? 5 : -1) << c.what; // left alone without times
        EXPECT_EQ(modification, c.times ? 7 : -1) << c.what;
    }
}

TEST(ZipExtraField, KeepsItsBytesExactlyAndLocksOnce)
{
    // The third input ends in bytes that form no block, to show that AsData returns them
    // unchanged.
    for (const std::string& bytes :
         {std::string(), std::string("\x01\x02\x03", 3), unixBlock(1, 2) + "tail"}) {
        ZipExtraField field(std::make_shared<ZipArchiveData>(), bytes);
        EXPECT_EQ(field.AsData(), bytes);
        EXPECT_FALSE(field.IsLocked());
        field.Lock();
        EXPECT_TRUE(field.IsLocked());
    }
}
