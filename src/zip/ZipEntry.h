#pragma once

#include "Platform.h"
#include "zip/ByteBuffer.h"
#include "zip/EncodedText.h"
#include "zip/ZipRecords.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZipArchiveData;
class ZipExtraField;

// One entry of an archive as its central directory record describes it: the record itself, the
// name and comment as stored and as text, the extra field, and the name split into path
// components. The accessors answer from the record, so they keep working after the archive closes.
class ZipEntry
{
public:
    // The name split into path components (see splitRawPath).
    struct RawPathParts
    {
        std::vector<std::string> path;
        bool isFolder = false;
        bool hasDittoName = false; // the name looks like an AppleDouble companion's
    };

    // `header` is the 46-byte central record, or none for a blank one; a null `extra` gets an empty
    // locked field.
    ZipEntry(std::shared_ptr<ZipArchiveData> d, std::optional<ByteBuffer> header, std::string name,
             std::shared_ptr<ZipExtraField> extra, std::string comment);

    // Splits stored name bytes at "/". A ":" becomes "-" on Mac OS X and "/" (inside the component)
    // elsewhere; a "." component before a "/" and the empty rest after a trailing "/" are dropped.
    static RawPathParts splitRawPath(std::string_view name, Platform section = kBuildPlatform);

    int32_t CompressedSize() const { return header.int32At(ZipRecords::Central::CompressedSize); }
    int32_t Size() const { return header.int32At(ZipRecords::Central::Size); }
    int32_t CompressionMethod() const { return header.uint16At(ZipRecords::Central::Method); }
    bool IsEncrypted() const
    {
        return header.uint16At(ZipRecords::Central::Flags) & ZipRecords::kFlagEncrypted;
    }
    bool IsTextFile() const { return header.uint16At(ZipRecords::Central::InternalAttributes) & 1; }
    int32_t OSMadeBy() const { return header.byteAt(ZipRecords::Central::HostSystem); }
    int32_t ExternalFileAttributes() const { return header.int32At(ZipRecords::Central::ExternalAttributes); }
    bool IsDirectory() const { return isFolder; }
    // A stored or deflated file that is not encrypted.
    bool CanExtract() const;
    // The modification time as a local date; none when the record holds none.
    std::optional<ZipRecords::ZipDateTime> Time() const;
    // The entry's own record, not a copy.
    ByteBuffer& z_Header() { return header; }
    const ByteBuffer& z_Header() const { return header; }

    // The whole stored name as text, "/" separators included.
    const EncodedText& RawPath() const { return sysEncName; }
    const std::string& z_origEncodedName() const { return zipEncName; }
    const EncodedText& Comment() const { return sysEncComment; }
    const std::string& z_origEncodedComment() const { return zipEncComment; }
    void GetPath(std::vector<EncodedText>& components) const;
    // The last path component; throws std::out_of_range when the path has none.
    EncodedText Name() const;
    // Whether `path`, in the archive's name encoding, is the stored name (ignoring letter case).
    bool SameRawPath(const EncodedText& path) const;
    const std::string& ErrorMessage() const { return errmsg; }

    // The central record's extra field; throws std::runtime_error if it was never locked.
    std::shared_ptr<ZipExtraField> ExtraFieldInCentralDir() const;
    // The local header's extra field, read from the archive on each call; null with the reason in
    // ErrorMessage when it cannot be read.
    std::shared_ptr<ZipExtraField> ExtraField();

    // Pairs this entry with its AppleDouble companion.
    void z_setAppleDoubleEntry(std::shared_ptr<ZipEntry> companion);

    bool z_hasDittoName = false;

protected:
    void z_checkRawPath();
    void z_setup();

    EncodedText sysEncComment;
    std::string zipEncName;
    ByteBuffer header;
    std::shared_ptr<ZipExtraField> extra;
    ByteBuffer zlib_prefix;
    std::string errmsg;
    std::vector<std::string> path;
    bool isFolder = false;
    double maxIntPlus1 = 0;
    std::shared_ptr<ZipArchiveData> d;
    EncodedText sysEncName;
    std::string zipEncComment;
    bool supportMB1 = false;
    bool lockFiles = false;
    std::shared_ptr<ZipEntry> appleDoubleEntry;
    bool thisIsTheAppleDoubleEntry = false;
    bool runningOnClassic = false;
};
