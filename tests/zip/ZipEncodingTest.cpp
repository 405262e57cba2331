/*
 * These tests check the library's CRC-32 and CRC-16 routines against the standard check values and
 * show that a crc can be continued over a split input. They also cover how archive text is
 * handled. decodeFromZip only labels the stored bytes with the archive's encoding, UTF-8 unless
 * another is set. encodeForZip converts text into the archive's encoding, replaces characters it
 * cannot map with '?', and reads unlabelled text in the platform's default encoding. Further tests
 * cover the byte tables, name cleaning per platform, the encodings ZipArchive exposes, and the
 * rule for recognising duplicated central records.
 */
#include "zip/ByteBuffer.h"
#include "zip/LinuxZipPlatform.h"
#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipChecksums.h"

#include <gtest/gtest.h>

namespace {

// A platform whose text without an encoding is Mac Roman and whose "System" font has one.
class MacLikePlatform : public LinuxZipPlatform
{
public:
    // Overriding only these two members lets the tests show the platform's effect on unlabelled
    // text while everything else stays as on Linux.
    TextEncoding defaultTextEncoding() const override { return TextEncoding::MacRoman; }
    std::optional<TextEncoding> systemFontEncoding() const override { return TextEncoding::MacRoman; }
};

ZipArchiveData archiveIn(TextEncoding encoding)
{
    ZipArchiveData d;
    d.setArchiveEncoding(encoding);
    return d;
}

} // namespace

TEST(ZipChecksums, MatchTheStandardCheckValues)
{
    EXPECT_EQ(ZipChecksums::crc32(0, "123456789"), 0xCBF43926u);
    // Passing a previous result as the start value continues the checksum, so "12345" followed by
    // "6789" gives the same value as the whole string.
    EXPECT_EQ(ZipChecksums::crc32(ZipChecksums::crc32(0, "12345"), "6789"), 0xCBF43926u); // continued
    EXPECT_EQ(ZipChecksums::crc32(0, ""), 0u);
    EXPECT_EQ(ZipChecksums::crc16(0, "123456789"), 0x31C3); // XMODEM
    EXPECT_EQ(ZipChecksums::crc16(ZipChecksums::crc16(0, "1234"), "56789"), 0x31C3);
    // With a zero start value, a run of zero bytes never changes the CRC-16 register, so it stays
    // 0.
    EXPECT_EQ(ZipChecksums::crc16(0, std::string(128, '\0')), 0);
}

TEST(ZipEncodings, ArchiveEncodingDefaultsToUtf8)
{
    ZipArchiveData d;
    EXPECT_EQ(d.decodeFromZip("x").encoding(), TextEncoding::UTF8);
    d.setArchiveEncoding(TextEncoding::MacRoman);
    // Clearing the encoding goes back to UTF-8 rather than keeping Mac Roman.
    d.setArchiveEncoding(std::nullopt);
    EXPECT_EQ(d.decodeFromZip("x").encoding(), TextEncoding::UTF8);
}

TEST(ZipEncodings, DecodingOnlyLabelsTheStoredBytes)
{
    const EncodedText utf8 = archiveIn(TextEncoding::UTF8).decodeFromZip("\xC3\xA9");
    EXPECT_EQ(utf8.bytes(), "\xC3\xA9");
    EXPECT_EQ(TextCodec::decode(utf8.bytes(), utf8.encoding()), U"é");
    const EncodedText latin = archiveIn(TextEncoding::WindowsLatin1).decodeFromZip("\xC3\xA9");
    // The bytes are not converted. Labelled Windows Latin-1, the same two bytes read as two
    // characters.
    EXPECT_EQ(TextCodec::decode(latin.bytes(), latin.encoding()), U"Ã©");
}

TEST(ZipEncodings, EncodesNamesForTheArchive)
{
    struct Case
    {
        TextEncoding archive;
        EncodedText text;
        std::string stored;
    };
    const Case cases[] = {
        {TextEncoding::UTF8, EncodedText::fromUtf8("é"), "\xC3\xA9"},
        {TextEncoding::DOSLatinUS, EncodedText::fromUtf8("é"), "\x82"},
        {TextEncoding::DOSLatinUS, EncodedText::fromUtf8("€"), "?"}, // Windows ANSI has it, code page 437 not
        {TextEncoding::MacRoman, EncodedText::fromUtf8("é"), "\x8E"},
        {TextEncoding::WindowsLatin1, EncodedText::fromUtf8("€ü"), "\x80\xFC"},
        {TextEncoding::WindowsLatin1, EncodedText::fromUtf8("日本"), "??"},
        {TextEncoding::UTF8, EncodedText("\x8E", TextEncoding::MacRoman), "\xC3\xA9"},
        // No encoding: the platform's default (UTF-8 here) is taken for the bytes, then converted.
        {TextEncoding::WindowsLatin1, EncodedText("\xC3\xA9"), "\xE9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archiveIn(c.archive).encodeForZip(c.text), c.stored) << c.text.bytes();

    ZipArchiveData mac(std::make_shared<MacLikePlatform>());
    // No encoding is given, so the Mac-like platform's default, Mac Roman, is used. There byte
    // 0x8E is é, which becomes C3 A9 in the archive's default UTF-8.
    EXPECT_EQ(mac.encodeForZip(EncodedText("\x8E")), "\xC3\xA9"); // taken as Mac Roman
}

TEST(ZipEncodings, TablesRoundTripEveryUpperHalfByte)
{
    for (const TextEncoding e :
         {TextEncoding::MacRoman, TextEncoding::DOSLatinUS, TextEncoding::WindowsLatin1}) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::u32string text = TextCodec::decode(byte, e);
            // Bytes with no character decode to U+FFFD, which cannot encode back to the original
            // byte, so they are left out of the round trip.
            if (text == U"\uFFFD")
                continue; // the few code page 1252 bytes without a character
            EXPECT_EQ(TextCodec::encode(text, e), byte) << int(e) << " byte " << b;
        }
    }
    EXPECT_EQ(TextCodec::decode("\x81\x8D", TextEncoding::WindowsLatin1), U"\uFFFD\uFFFD");
    EXPECT_EQ(TextCodec::decode("a\xFF"
                                "b",
                                TextEncoding::UTF8),
              U"a\uFFFDb");
}

TEST(ZipEncodings, CleanNameReplacesSeparatorsBySection)
{
    const ZipArchiveData d;
    const EncodedText name = EncodedText::fromUtf8("a/b\\c");
    // For MacOSX both separators become '-'. For Linux and Windows only '/' changes, to ':', and
    // the backslash is kept.
    EXPECT_EQ(d.cleanName(name, Platform::MacOSX).bytes(), "a-b-c");
    EXPECT_EQ(d.cleanName(name, Platform::Linux).bytes(), "a:b\\c");
    EXPECT_EQ(d.cleanName(name, Platform::Windows).bytes(), "a:b\\c");
}

TEST(ZipEncodings, CallersEncodings)
{
    EXPECT_EQ(ZipArchive::EncodedAsUnicode(), TextEncoding::UTF8);
    EXPECT_EQ(ZipArchive::EncodedAsWinLatin1(), TextEncoding::WindowsLatin1);
    EXPECT_EQ(ZipArchive::EncodedAsDOSLatinUS(), TextEncoding::DOSLatinUS);
    EXPECT_EQ(ZipArchive().EncodedAsMacDefault(), TextEncoding::MacRoman);
    EXPECT_EQ(ZipArchive(std::make_shared<MacLikePlatform>()).EncodedAsMacDefault(), TextEncoding::MacRoman);
}

TEST(ZipArchiveData, RecognisesDuplicateCentralRecords)
{
    struct Case
    {
        uint16_t central;
        int32_t local;
        bool fake;
    };
    const Case cases[] = {
        {0x0008, 0, true}, {0x0008, 0x0008, false}, {0, 0, false}, {0, 0x0008, false}, {0x0009, 1, true}};
    ZipArchiveData d;
    for (const Case& c : cases) {
        ByteBuffer record(46);
        record.setUInt16At(8, c.central);
        EXPECT_EQ(d.isFakeEntry(record, c.local), c.fake) << c.central << "/" << c.local;
    }
}
