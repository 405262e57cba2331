// zip_inflate_bench ARCHIVE: decodes every deflated member of ARCHIVE through the library (Verify:
// the whole decoding, without writing it anywhere) and through a plain zlib loop over the same compressed
// bytes, and prints the throughput of each side by side. The plain loop is shown with and without the CRC-32
// check that the library always makes.
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipRecords.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

struct Member
{
    int64_t dataOffset = 0;
    int32_t compressedSize = 0;
    int32_t size = 0;
    std::shared_ptr<ZipEntry> entry;
};

// Where a member's data starts: behind its local header, name and extra field.
int64_t dataOffsetOf(int fd, uint32_t localOffset)
{
    unsigned char h[30];
    if (::pread(fd, h, sizeof h, localOffset) != static_cast<ssize_t>(sizeof h))
        return -1;
    return localOffset + 30 + (h[26] | h[27] << 8) + (h[28] | h[29] << 8);
}

// Inflates raw deflate data read from the file in 64 KB pieces into a 16 KB buffer.
uint64_t plainInflate(int fd, const Member& m, bool withCrc)
{
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    std::vector<unsigned char> in(64 * 1024), out(16 * 1024);
    int64_t at = m.dataOffset;
    int64_t left = m.compressedSize;
    uLong crc = 0;
    uint64_t produced = 0;
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        if (z.avail_in == 0) {
            const ssize_t n =
                ::pread(fd, in.data(), static_cast<size_t>(std::min<int64_t>(left, in.size())), at);
            if (n <= 0)
                break;
            at += n;
            left -= n;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END)
            break;
        const size_t got = out.size() - z.avail_out;
        if (withCrc)
            crc = crc32(crc, out.data(), static_cast<uInt>(got));
        produced += got;
    }
    inflateEnd(&z);
    return produced + (crc & 0); // the sum is kept so the loop is not optimised away
}

template <typename F> double bestSeconds(F&& run)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: zip_inflate_bench ARCHIVE\n", stderr);
        return 2;
    }
    ZipArchive archive;
    if (!archive.Open(std::filesystem::path(argv[1]))) {
        std::fprintf(stderr, "%s: %s\n", argv[1], archive.ErrorMessage().c_str());
        return 1;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    std::vector<Member> members;
    uint64_t bytes = 0;
    for (int32_t i = 1; i <= archive.EntryCount(); ++i) {
        const auto e = archive.Entry(i);
        if (e->CompressionMethod() != ZipRecords::kMethodDeflated)
            continue;
        const uint32_t local = e->z_Header().uint32At(ZipRecords::Central::LocalHeaderOffset);
        members.push_back({dataOffsetOf(fd, local), e->CompressedSize(), e->Size(), e});
        bytes += static_cast<uint32_t>(e->Size());
    }
    if (members.empty()) {
        std::fputs("no deflated members\n", stderr);
        return 1;
    }

    bool ok = true;
    const double library = bestSeconds([&] {
        for (const auto& m : members)
            ok = m.entry->Verify() && ok;
    });
    uint64_t check = 0;
    const double plainCrc = bestSeconds([&] {
        for (const auto& m : members)
            check += plainInflate(fd, m, true);
    });
    const double plain = bestSeconds([&] {
        for (const auto& m : members)
            check += plainInflate(fd, m, false);
    });
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("inflating %zu members, %.1f MB%s\n", members.size(), mb,
                ok ? "" : " (library reported failures)");
    std::printf("  %-32s %8.1f MB/s\n", "library (Verify, CRC checked)", mb / library);
    std::printf("  %-32s %8.1f MB/s   library: %.2fx\n", "plain zlib loop + crc32", mb / plainCrc,
                plainCrc / library);
    std::printf("  %-32s %8.1f MB/s   library: %.2fx\n", "plain zlib loop, no CRC", mb / plain,
                plain / library);
    ::close(fd);
    return check > 0 && ok ? 0 : 1;
}
