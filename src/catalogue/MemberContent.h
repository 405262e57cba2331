#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class ZipEntry;

// A ZIP member's bytes summed as its central record sums them: their CRC-32 and their count. A page
// file is told to be a member's by comparing these, which follow the bytes alone, never the times
// or the name of the file they came from.
class MemberContent
{
public:
    // What the entry's central record declares.
    static MemberContent declared(const ZipEntry& entry);
    // What the library decodes for the entry from the archive file it holds open, as far as it
    // gets: a damaged member's bytes too, which its record does not declare. No bytes when the
    // member's local header does not agree with the record. The file is read as it is now, which
    // after a rewrite in place holds another file's bytes.
    static MemberContent decoded(ZipEntry& entry);
    // What the file holds; none when it cannot be read.
    static std::optional<MemberContent> ofFile(const QString& path);

    bool operator==(const MemberContent&) const = default;

private:
    uint32_t m_crc = 0;
    int64_t m_size = 0;
};
