#pragma once

#include "Platform.h"
#include "zip/ByteBuffer.h"
#include "zip/EncodedText.h"
#include "zip/FailureDetail.h"
#include "zip/ZipRecords.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ForkSplitter;
class SeqDataOutputStream;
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
    uint32_t CRC() const { return header.uint32At(ZipRecords::Central::Crc); }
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
    const std::string& z_origEncodedName() const { return sysEncName.bytes(); }
    const EncodedText& Comment() const { return sysEncComment; }
    const std::string& z_origEncodedComment() const { return zipEncComment; }
    void GetPath(std::vector<EncodedText>& components) const;
    // The last path component; throws std::out_of_range when the path has none.
    EncodedText Name() const;
    // Whether `path`, in the archive's name encoding, is the stored name (ignoring letter case).
    bool SameRawPath(const EncodedText& path) const;
    const std::string& ErrorMessage() const { return errmsg; }
    // The reason behind ErrorMessage when an unexpected exception caused the failure (its text);
    // empty otherwise. The message stays the fixed text callers compare against.
    const std::string& ErrorDetail() const { return errdetail.reasonFor(errmsg); }
    // Whether the last extraction failed because the member's data goes on past its declared size.
    // That is damage, whatever reads the archive: another reader would only write more.
    bool InflatesPastSize() const { return inflatesPastSize; }

    // The bytes of the archive the entry's member takes: its local header with the name and extra
    // field whose lengths that header gives, then the data of the record's compressed size. None,
    // with the reason in ErrorMessage, when no local header stands where the record points.
    struct Extent
    {
        int64_t start = 0;
        int64_t end = 0; // one past the last byte
    };
    std::optional<Extent> MemberExtent();

    // The central record's extra field; throws std::runtime_error if it was never locked.
    std::shared_ptr<ZipExtraField> ExtraFieldInCentralDir() const;
    // The local header's extra field, read from the archive on each call; null with the reason in
    // ErrorMessage when it cannot be read.
    std::shared_ptr<ZipExtraField> ExtraField();

    // Pairs this entry with its AppleDouble companion.
    void z_setAppleDoubleEntry(std::shared_ptr<ZipEntry> companion);
    // The AppleDouble companion pairing hid behind this entry; null when none.
    const std::shared_ptr<ZipEntry>& companion() const { return appleDoubleEntry; }

    // Changes to the central record, written with the next directory. SetComment and
    // SetExtraFieldInCentralDir mark the directory changed; a null field installs an empty one.
    void SetComment(const EncodedText& comment);
    void SetTextFileFlag(bool flag);
    void SetOSMadeBy(int32_t code);
    void SetExtraFieldInCentralDir(std::shared_ptr<ZipExtraField> field);
    void SetExternalFileAttributes(int32_t attributes);

    // Extraction into a folder. MakeDestination gives the item that the entry's path names below
    // `root` (never above it), creating the folders on the way; Extract makes that item from the
    // entry with its dates, Finder information and mode. False with the reason in ErrorMessage.
    std::filesystem::path MakeDestination(const std::filesystem::path& root, bool followAliases);
    std::filesystem::path MakeDestinationChild(const std::filesystem::path& folder,
                                               const std::string& component, bool followAliases);
    bool Extract(const std::filesystem::path& destination);
    bool Extract(const std::filesystem::path& destination, bool decodeMacBinary);
    bool Extract(const std::filesystem::path& destination, bool useRsrc, bool setExec);
    // Decodes the member into caller-supplied outputs (either may be null); mbHdr receives the Mac
    // header of a MacBinary member or of the paired AppleDouble companion.
    bool Extract(bool useRsrc, SeqDataOutputStream* out, SeqDataOutputStream* rsrcOut,
                 std::optional<ByteBuffer>& mbHdr);
    // Decodes the whole member without keeping it: true when it matches its records.
    bool Verify();

    // Mac metadata.
    bool GetMacBinaryHeader(std::optional<ByteBuffer>& header);
    void ApplyMacBinaryInformation(const std::filesystem::path& item, const ByteBuffer& header);
    void EnableMacBinary1Detection(bool on) { supportMB1 = on; }
    void EnableFileLocking(bool on) { lockFiles = on; }
    bool ApplyUnixPermissions(const std::filesystem::path& item);
    bool ApplyUnixPermissions(const std::filesystem::path& item, int32_t attributes);
    int32_t UTCOffsetInMinutes() const;

    bool z_hasDittoName = false;

protected:
    void z_checkRawPath();
    void z_setup();
    bool z_unzip(SeqDataOutputStream* out, SeqDataOutputStream* rsrcOut, bool useRsrc, bool headerOnly,
                 std::optional<ByteBuffer>& mbHdr);
    // The steps of z_unzip: the local header checked against the record, the data opened (inflated
    // or stored), the copy pass by pass, the final check.
    struct MemberData;
    struct CopyState;
    bool checkLocalHeader(const ZipRecords::LocalHeader& local);
    bool openMemberData(const ZipRecords::LocalHeader& local, MemberData& data);
    bool copyMember(MemberData& data, ForkSplitter& splitter, std::optional<ByteBuffer>& mbHdr,
                    CopyState& copy);
    void reportPass(int32_t passSize, int32_t shortenedBy, CopyState& copy);
    bool readMemberData(MemberData& data, std::string& into, int32_t n);
    bool memberIntact(MemberData& data, const ZipRecords::LocalHeader& local, CopyState& copy);
    bool finishMember(MemberData& data, const ZipRecords::LocalHeader& local, bool useRsrc,
                      std::optional<ByteBuffer>& mbHdr, CopyState& copy);
    bool z_unzipMBHdr(bool isAppleDouble, const std::string& data, std::optional<ByteBuffer>& mbHdr,
                      int32_t& rsrcOffset);
    int32_t z_MBHdrLevel(const ByteBuffer& header) const;
    int32_t z_CRC(const ByteBuffer& buffer, int32_t n) const;
    double z_ulongToDouble(int32_t value) const;
    bool z_icMapFilename(const std::string& name, std::string& type, std::string& creator) const;
    void z_adjustMacFilename(const EncodedText& name, int32_t script, const std::filesystem::path& item,
                             Platform section = kBuildPlatform);
    bool extractOnto(const std::filesystem::path& dest, bool useRsrc, bool setExec);
    // The checks before decoding: the destination made ready, or false with the reason.
    bool prepareDestination(const std::filesystem::path& dest, bool& createdHere);
    void applyFinderInformation(const std::filesystem::path& dest, const std::optional<ByteBuffer>& mbHdr);
    void applyMode(const std::filesystem::path& dest, bool setExec);

    EncodedText sysEncComment;
    ByteBuffer header;
    std::shared_ptr<ZipExtraField> extra;
    std::string zlib_prefix; // the gzip member header, 10 bytes
    std::string errmsg;
    FailureDetail errdetail;
    std::vector<std::string> path;
    bool isFolder = false;
    double maxIntPlus1 = 0;
    std::shared_ptr<ZipArchiveData> d;
    // The stored name and comment: their bytes exactly as read (the stored form), labelled with the
    // archive's encoding (the text form). Labelling converts nothing, so one copy serves both.
    EncodedText sysEncName;
    std::string zipEncComment;
    bool supportMB1 = false;
    bool lockFiles = false;
    bool inflatesPastSize = false;
    std::shared_ptr<ZipEntry> appleDoubleEntry;
    bool thisIsTheAppleDoubleEntry = false;
    bool runningOnClassic = false;
};
