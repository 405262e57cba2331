/*
 * Tests a reader that joins a prefix string, a capped run of bytes pulled from a read callback and
 * a suffix string into one stream, and an inflater that reads gzip-wrapped deflate data from that
 * reader. ArchiveBytes feeds the callback from a string at a moving position, and gzipOf builds
 * input by running data through DeflateStream into a string sink. The reader tests check the byte
 * count, the seams between parts, a short or throwing callback and a size near the 32-bit limit.
 * The inflate tests read until Read returns empty, then check output and ErrorValue.
 */
#include "zip/InflateStream.h"
#include "zip/DeflateStream.h"
#include "zip/ZipBinaryStreamReader.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The archive stream stand-in: serves a string from a moving position.
struct ArchiveBytes
{
    std::string bytes;
    size_t position = 0;
    ZipBinaryStreamReader::StreamRead reader()
    {
        return [this](char* into, std::size_t count) {
            // Clamping the start with std::min keeps string::copy from throwing once position
            // passes the end; from then on the callback returns 0.
            const std::size_t n = bytes.copy(into, count, std::min(position, bytes.size()));
            position += n;
            return n;
        };
    }
};

struct StringSink : DeflateSink
{
    std::string out;
    void Write(std::string_view data) override { out += data; }
    // Reports no error for any write.
    int32_t LastError() override { return 0; }
};

std::string gzipOf(const std::string& data)
{
    StringSink sink;
    DeflateStream d(sink);
    d.Write(data);
    d.Close();
    return sink.out;
}

std::string counting(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7) ^ (i >> 5));
    return s;
}

} // namespace

TEST(ZipBinaryStreamReader, ServesPrefixArchiveBytesAndSuffixAsOne)
{
    ArchiveBytes archive{counting(200)};
    ZipBinaryStreamReader r(archive.reader(), 100, std::string(10, 'P'), std::string(8, 'S'));
    // 10 prefix bytes + 100 archive bytes + 8 suffix bytes.
    EXPECT_EQ(r.Remaining(), 118);
    EXPECT_EQ(r.Read(4), "PPPP");
    // The 20 bytes span the seam: the 6 prefix bytes left, then the first 14 archive bytes.
    EXPECT_EQ(r.Read(20), std::string(6, 'P') + archive.bytes.substr(0, 14));
    // Asking for more than is left returns the remaining 86 archive bytes and the whole suffix, 94
    // bytes in all.
    EXPECT_EQ(r.Read(200), archive.bytes.substr(14, 86) + std::string(8, 'S'));
    EXPECT_EQ(r.Read(0), "");
    EXPECT_EQ(r.LastError(), 0);
    // Reading past the end yields empty and sets -39, while the empty read just before left the
    // error at 0.
    EXPECT_EQ(r.Read(1), "");
    EXPECT_EQ(r.LastError(), -39);
    EXPECT_EQ(r.ErrorValue(), -39);
}

TEST(ZipBinaryStreamReader, ShortArchiveAndFailingStream)
{
    ArchiveBytes archive{counting(70)};
    ZipBinaryStreamReader shortOne(archive.reader(), 100, "P", "S");
    EXPECT_EQ(shortOne.Read(500), "P" + archive.bytes + "S"); // 30 fewer, the suffix right behind
    EXPECT_EQ(shortOne.LastError(), 0);

    ZipBinaryStreamReader empty(archive.reader(), 0, "P", "S");
    EXPECT_EQ(empty.Read(5), "PS");

    ZipBinaryStreamReader failing([](char*, std::size_t) -> std::size_t { throw std::runtime_error("gone"); },
                                  10, "", "");
    // The throw is caught: Read returns empty and the error becomes -1.
    EXPECT_EQ(failing.Read(5), "");
    EXPECT_EQ(failing.LastError(), -1);
}

TEST(ZipBinaryStreamReader, ArchivePieceNearTheLargestSizeStillServes)
{
    // A member may claim up to 2^31 - 1 compressed bytes: with prefix and suffix the total passes
    // the 32-bit range, and the reader must still serve what is there.
    ArchiveBytes archive{counting(50)};
    ZipBinaryStreamReader r(archive.reader(), INT32_MAX, std::string(10, 'P'), std::string(8, 'S'));
    EXPECT_EQ(r.Remaining(), int64_t(INT32_MAX) + 18);
    EXPECT_EQ(r.Read(20), std::string(10, 'P') + archive.bytes.substr(0, 10));
    EXPECT_EQ(r.LastError(), 0);
}

TEST(InflateStream, RoundTripsThroughTheGzipWrapperAndEndsExactly)
{
    const std::string data = counting(300000);
    ArchiveBytes archive{gzipOf(data)};
    // The claimed size is the exact gzip length, so the reader ends where the member ends.
    ZipBinaryStreamReader source(archive.reader(), static_cast<int32_t>(archive.bytes.size()), "", "");
    InflateStream in(source);
    EXPECT_EQ(in.ErrorValue(), 0);
    std::string out;
    for (std::string piece; !(piece = in.Read(16384)).empty();)
        out += piece;
    EXPECT_EQ(out, data);
    // ErrorValue moves from 0 to 1 once the end of the deflate data is reached.
    EXPECT_EQ(in.ErrorValue(), 1);
}

TEST(InflateStream, TrailerIsTakenUncheckedAndTruncationComesShort)
{
    // Whatever stands behind the deflate data is taken as the trailer without a check: bytes a ZIP
    // member carries there must not fail data that is whole. The caller checks the data itself.
    const std::string data = counting(5000);
    const std::string good = gzipOf(data);
    auto inflateAll = [](const std::string& member, int32_t& error) {
        ArchiveBytes archive{member};
        ZipBinaryStreamReader source(archive.reader(), static_cast<int32_t>(member.size()), "", "");
        InflateStream in(source);
        std::string out;
        for (std::string piece; !(piece = in.Read(1000)).empty();)
            out += piece;
        error = in.ErrorValue();
        return out;
    };
    struct Case
    {
        const char* what;
        std::string member;
        bool whole;
        int32_t error;
    };
    std::string badCrc = good;
    // The last eight bytes are the gzip trailer, CRC-32 then size, so this flips one bit of the
    // CRC.
    badCrc[badCrc.size() - 8] ^= 1;
    // The first three cases change only what follows the deflate data and still give the whole
    // data with error 1; a cut in the middle gives short output and leaves the error at 0.
    const Case cases[] = {
        {"trailer that does not match", badCrc, true, 1},
        {"bytes behind the trailer", good + "junk", true, 1},
        {"bytes in place of the trailer", good.substr(0, good.size() - 8) + "12345678", true, 1},
        {"cut in the middle", good.substr(0, good.size() / 2), false, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so no case can pass unless inflateAll writes the error.
        int32_t error = -1;
        const std::string out = inflateAll(c.member, error);
        EXPECT_EQ(out == data, c.whole) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}
