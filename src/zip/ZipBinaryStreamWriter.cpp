/*
 * Feeds the deflater's output to the archive: each chunk first goes into the CRC when that is on,
 * then loses any leading bytes still due to be dropped, and the rest is written and counted.
 */
#include "zip/ZipBinaryStreamWriter.h"

#include "zip/BinaryStream.h"
#include "zip/ZipChecksums.h"

#include <algorithm>
#include <string_view>

void ZipBinaryStreamWriter::Write(std::string_view data)
{
    if (calcCRC)
        crc_ = ZipChecksums::crc32(crc_, data);
    std::string_view rest = data;
    // The drop can span calls: with 10 bytes to discard, chunks of 4 and 8 drop 4, then 6, and 2
    // are written.
    if (discardLeadingBytes > 0) {
        const auto dropped =
            std::min<std::size_t>(rest.size(), static_cast<std::size_t>(discardLeadingBytes));
        discardLeadingBytes -= static_cast<int32_t>(dropped);
        rest.remove_prefix(dropped);
    }
    if (rest.empty())
        return;
    // Counted whether or not it reached the stream: the stream's position tells.
    binstream.write(rest);
    written += static_cast<int64_t>(rest.size());
}
