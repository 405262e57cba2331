/*
 * Sums bytes the same way for three sources: a member's central record, the library's decoding of
 * the member, and a file on disk. The results can then be compared with ==.
 */
#include "catalogue/MemberContent.h"

#include "zip/InfallibleOutput.h"
#include "zip/ZipChecksums.h"
#include "zip/ZipEntry.h"

#include <QFile>

#include <string>

namespace {

// Sums what the library decodes, keeping none of it.
class SummingSink : public InfallibleOutput
{
public:
    uint32_t crc = 0;
    int64_t size = 0;

    bool Write(const std::string& data) override
    {
        // The sum runs on across calls, each piece continuing the CRC of the pieces before it.
        crc = ZipChecksums::crc32(crc, data);
        size += static_cast<int64_t>(data.size());
        return true;
    }
    bool Open() override
    {
        // Open starts both sums over, so a sink opened again sums only what follows.
        crc = 0;
        size = 0;
        return true;
    }
};

} // namespace

MemberContent MemberContent::declared(const ZipEntry& entry)
{
    MemberContent content;
    content.m_crc = entry.CRC();
    content.m_size = static_cast<uint32_t>(entry.Size());
    return content;
}

MemberContent MemberContent::decoded(ZipEntry& entry)
{
    SummingSink sink;
    std::optional<ByteBuffer> macHeader;
    // The member is damaged or not, and whatever ends the decoding, the bytes up to there are the sum.
    entry.Extract(/*useRsrc=*/false, &sink, nullptr, macHeader);
    MemberContent content;
    content.m_crc = sink.crc;
    content.m_size = sink.size;
    return content;
}

std::optional<MemberContent> MemberContent::ofFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    MemberContent content;
    // Read in 1 MiB pieces (1 << 20 bytes): a 2.5 MiB file takes three reads, then a fourth read
    // returning 0 ends the loop.
    std::string piece(1 << 20, '\0');
    for (;;) {
        const qint64 read = file.read(piece.data(), static_cast<qint64>(piece.size()));
        // A read error gives none, even after some pieces were summed.
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            return content;
        content.m_crc = ZipChecksums::crc32(content.m_crc, std::string_view(piece.data(), std::size_t(read)));
        content.m_size += read;
    }
}
