#pragma once

#include "zip/ByteBuffer.h"

#include <cstdint>
#include <optional>

class BinaryStream;

// The three ZIP records the library reads and writes, byte by byte (all little-endian), and the
// DOS date and time.
namespace ZipRecords {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
inline constexpr uint32_t kCentralRecordSignature = 0x02014B50;
inline constexpr uint32_t kEndRecordSignature = 0x06054B50;

inline constexpr int kLocalHeaderSize = 30;
inline constexpr int kCentralRecordSize = 46;
inline constexpr int kEndRecordSize = 22;

// The highest "version needed to extract" the library reads: 2.0.
inline constexpr int kHighestVersionNeeded = 20;

// How far before the end record's own 22 bytes its signature is searched for.
inline constexpr int kEndRecordSearchSpan = 65560;

// Offsets in the local file header.
namespace Local {
inline constexpr int Signature = 0, VersionNeeded = 4, Flags = 6, Method = 8, Time = 10, Date = 12, Crc = 14,
                     CompressedSize = 18, Size = 22, NameLength = 26, ExtraLength = 28;
} // namespace Local

// Offsets in the central directory record.
namespace Central {
inline constexpr int Signature = 0, VersionMadeBy = 4, HostSystem = 5, VersionNeeded = 6, Flags = 8,
                     Method = 10, Time = 12, Date = 14, Crc = 16, CompressedSize = 20, Size = 24,
                     NameLength = 28, ExtraLength = 30, CommentLength = 32, DiskStart = 34,
                     InternalAttributes = 36, ExternalAttributes = 38, LocalHeaderOffset = 42;
} // namespace Central

// Offsets in the end of central directory record.
namespace End {
inline constexpr int Signature = 0, DiskNumber = 4, DirectoryDisk = 6, RecordsOnDisk = 8, RecordsTotal = 10,
                     DirectorySize = 12, DirectoryOffset = 16, CommentLength = 20;
} // namespace End

// General-purpose flag bits.
inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;

// Host systems of the version-made-by field.
inline constexpr int kHostMSDOS = 0, kHostUnix = 3, kHostMacintosh = 7;

// A local date and time by its calendar fields, as the DOS fields hold it. Read fields are kept
// exactly as computed, with no calendar check: a month of 0 or 13 reaches the caller as it is.
struct ZipDateTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const ZipDateTime&) const = default;
};

// The date and time of the DOS fields; none when both are 0.
std::optional<ZipDateTime> decodeDosDateTime(uint16_t time, uint16_t date);
// The DOS fields of a date: seconds halved (the remainder dropped), years before 1980 as 1980 and
// after 2107 as 2107, the last year the field holds.
uint16_t encodeDosTime(const ZipDateTime& t);
uint16_t encodeDosDate(const ZipDateTime& t);

// A local file header as read: its 30 bytes and the fields the library checks.
struct LocalHeader
{
    ByteBuffer record;
    uint16_t flags = 0; // as read, also when the CRC-32 and sizes were taken from the central record
    uint16_t method = 0;
    uint32_t crc = 0;
    int32_t compressedSize = 0;
    int32_t size = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;

    bool sizesFollowData() const { return flags & kFlagDataDescriptor; }
    // The header with its name and extra field: where the member's data begins.
    int64_t length() const { return kLocalHeaderSize + nameLength + extraLength; }
};

// The local header at `offset`, the stream left at the member's data; none without the signature.
std::optional<LocalHeader> readLocalHeader(BinaryStream& stream, int64_t offset);
// A header whose sizes follow the data (flag bit 3) takes the CRC-32 and both sizes of the central
// record: the data descriptor itself is never read.
void takeCentralSizes(LocalHeader& local, const ByteBuffer& central);
// Whether the header agrees with its central record: method, CRC-32, both sizes, and the flags
// unless the record is a duplicate that shares another entry's member.
bool agreesWith(const LocalHeader& local, const ByteBuffer& central, bool duplicate);

} // namespace ZipRecords
