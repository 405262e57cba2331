/*
 * Reads ZIP local file headers and checks them against their central directory records, and
 * converts the packed DOS date and time fields to and from calendar fields. readLocalHeader parses
 * a header and leaves the stream at the member's data. takeCentralSizes fills in the CRC-32 and
 * sizes when flag bit 3 defers them, and must run before agreesWith compares the two records.
 */
#include "zip/ZipRecords.h"

#include "zip/BinaryStream.h"

#include <algorithm>

namespace ZipRecords {

std::optional<ZipDateTime> decodeDosDateTime(uint16_t time, uint16_t date)
{
    if (time == 0 && date == 0)
        return std::nullopt;
    ZipDateTime t;
    // The date packs the day in bits 0-4, the month in bits 5-8 and the years since 1980 in bits
    // 9-15: 45*512 + 3*32 + 1 decodes to 1 March 2025.
    t.day = date & 31;
    t.month = (date & 0x1E0) / 32;
    t.year = (date & 0xFE00) / 512 + 1980;
    // The time packs the hour in bits 11-15, the minute in bits 5-10 and two-second units in bits
    // 0-4, so a 31 there reads as 62 seconds.
    t.hour = (time & 0xF800) / 2048;
    t.minute = (time & 0x7E0) / 32;
    t.second = (time & 31) * 2;
    return t;
}

uint16_t encodeDosTime(const ZipDateTime& t)
{
    return static_cast<uint16_t>(t.second / 2 + t.minute * 32 + t.hour * 2048);
}

uint16_t encodeDosDate(const ZipDateTime& t)
{
    // A year of 1975 is stored as 1980, and a year of 2200 as 2107.
    const int years = std::clamp(t.year - 1980, 0, 127);
    return static_cast<uint16_t>(t.day + t.month * 32 + years * 512);
}

std::optional<LocalHeader> readLocalHeader(BinaryStream& stream, int64_t offset)
{
    stream.setPosition(offset);
    LocalHeader h{ByteBuffer(stream.read(kLocalHeaderSize), ByteBuffer::Order::LittleEndian)};
    // A stream that ends before 30 bytes gives a shorter record, which is refused just like a
    // wrong signature.
    if (h.record.size() != kLocalHeaderSize || h.record.uint32At(Local::Signature) != kLocalHeaderSignature)
        return std::nullopt;
    h.flags = h.record.uint16At(Local::Flags);
    h.method = h.record.uint16At(Local::Method);
    h.crc = h.record.uint32At(Local::Crc);
    h.compressedSize = h.record.int32At(Local::CompressedSize);
    h.size = h.record.int32At(Local::Size);
    h.nameLength = h.record.uint16At(Local::NameLength);
    h.extraLength = h.record.uint16At(Local::ExtraLength);
    stream.skip(int64_t(h.nameLength) + h.extraLength);
    return h;
}

void takeCentralSizes(LocalHeader& local, const ByteBuffer& central)
{
    if (!local.sizesFollowData())
        return;
    local.crc = central.uint32At(Central::Crc);
    local.compressedSize = central.int32At(Central::CompressedSize);
    local.size = central.int32At(Central::Size);
}

bool agreesWith(const LocalHeader& local, const ByteBuffer& central, bool duplicate)
{
    return local.method == central.uint16At(Central::Method) && local.crc == central.uint32At(Central::Crc) &&
           local.compressedSize == central.int32At(Central::CompressedSize) &&
           local.size == central.int32At(Central::Size) &&
           (local.flags == central.uint16At(Central::Flags) || duplicate);
}

} // namespace ZipRecords
