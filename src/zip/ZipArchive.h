#pragma once

#include "zip/EncodedText.h"
#include "zip/FailureDetail.h"
#include "zip/RandomAccessFile.h"
#include "zip/TextCodec.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipRecords.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ArchiveRewrite;
class SeqDataInputStream;
class ZipEntry;
class ZipExtraField;
class ZipPlatform;
class ZipProgressNotifier;

// An archive file: opening it reads the whole central directory into entries, which are then asked
// for by index (from 1) or by raw path. Failures return false (0, a negative code, null) and leave a
// fixed English text in ErrorMessage; asking for entries of a closed archive throws
// std::runtime_error, and an index out of range throws std::out_of_range.
//
// An archive opened for writing takes new members, removals, replacements and compaction; its
// central directory is written by Close and Flush. Every change is built in a copy of the archive
// beside it, which replaces the archive only once it is complete, so an interrupted change leaves
// the archive as it was before the change or as it is after it.
class ZipArchive
{
public:
    // A local date and time by its calendar fields, as members are dated.
    using Date = std::optional<ZipRecords::ZipDateTime>;

    explicit ZipArchive(std::shared_ptr<const ZipPlatform> platform = nullptr);
    ~ZipArchive();

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens an archive file with the given name encoding (none: UTF-8). Writable: created when
    // missing, and changed in a copy until Close or Flush.
    bool Open(const std::filesystem::path& file, bool writable,
              std::optional<TextEncoding> encoding = TextEncoding::UTF8);
    // Opens an archive file read-only.
    bool Open(const std::filesystem::path& file, std::optional<TextEncoding> encoding = TextEncoding::UTF8);
    // The same over bytes that are already at hand (an archive in memory), read-only.
    bool Open(std::unique_ptr<RandomAccessFile> source,
              std::optional<TextEncoding> encoding = TextEncoding::UTF8);
    // Writes the directory of a changed archive, then closes it; false when the directory could not
    // be written (the archive is closed all the same, and stays as it was before the change).
    bool Close();

    std::shared_ptr<ZipEntry> Entry(int32_t index) const;
    int32_t EntryCount() const;
    // The bytes every entry declares it holds once extracted, each size read as unsigned: what an
    // extraction of the whole archive writes at most.
    int64_t DeclaredSize() const;
    // Where the central directory starts in the archive file: the members' data lies before it.
    int64_t DirectoryStart() const { return static_cast<uint32_t>(startOfDirInArchive); }
    // Index of the first entry at or after `start` stored under `rawPath` (letter case ignored); 0
    // when none. `start` runs from 1 to EntryCount() + 1.
    int32_t EntryIdxByRawPath(const EncodedText& rawPath, int32_t start = 1) const;
    std::vector<EncodedText> AllEntriesAsRawPaths() const;

    const std::string& ErrorMessage() const { return errmsg; }
    // The reason behind ErrorMessage when an unexpected exception caused the failure (its text);
    // empty otherwise. The message stays the fixed text callers compare against.
    const std::string& ErrorDetail() const { return errdetail.reasonFor(errmsg); }
    // The archive comment as raw bytes.
    EncodedText Comment() const { return EncodedText(comment_); }
    bool IsOpen() const;
    bool IsWritable() const { return IsOpen() && writeMode; }
    bool UsesAppleDittoFormat() const;
    static double Version() { return 1.3; }

    void SetProgressMonitor(ZipProgressNotifier* monitor);
    ZipProgressNotifier* ProgressMonitor() const;

    static TextEncoding EncodedAsWinLatin1() { return TextEncoding::WindowsLatin1; }
    static TextEncoding EncodedAsUnicode() { return TextEncoding::UTF8; }
    static TextEncoding EncodedAsDOSLatinUS() { return TextEncoding::DOSLatinUS; }
    TextEncoding EncodedAsMacDefault() const;

    // Adding items. The results are the new entry's index (1 or more), 0 when nothing was added,
    // or a negative code; the reason is in ErrorMessage.
    static int32_t MacBinaryNever() { return 0; }
    static int32_t MacBinarySmart() { return 1; } // only items with a resource fork
    static int32_t MacBinaryAlways() { return 2; }
    int32_t AddItemWithRawPath(const std::filesystem::path& item, const EncodedText& rawPath, int32_t mbMode);
    int32_t AddItemToRoot(const std::filesystem::path& item, int32_t mbMode);
    // The streams are opened and closed by the archive. A resource stream needs a MacBinary header
    // (std::invalid_argument otherwise), whose fork lengths must be the two lengths given.
    int32_t AddItemByStreams(SeqDataInputStream* dataStream, int32_t dataLength,
                             SeqDataInputStream* rsrcStream, int32_t rsrcLength,
                             const std::optional<ByteBuffer>& mbHeader, const EncodedText& rawPath,
                             std::shared_ptr<ZipExtraField> extra, const Date& date);
    // Adds every file below the folder (not the folders themselves) under `rawPath` + "/" and the
    // path below the folder; false when the walk stopped.
    bool AddFolderContents(const std::filesystem::path& folder, const EncodedText& rawPath, int32_t mbMode,
                           bool followAliases);
    // The member data an item or a folder's contents would take; negative when it cannot be told.
    int32_t CalcItemSize(const std::filesystem::path& item, int32_t mbMode);
    int32_t CalcFolderSize(const std::filesystem::path& folder, bool followAliases, int32_t mbMode);
    // The raw path of an item below a root folder ("" when it is not below it), and of components.
    EncodedText RawPath(const std::filesystem::path& root, const std::filesystem::path& item) const;
    EncodedText RawPath(const std::vector<EncodedText>& components) const;
    bool IsValidName(const EncodedText& name) const;
    EncodedText CleanName(const EncodedText& name) const;

    // Mac metadata for added items.
    ByteBuffer MakeMacBinaryHeader(const std::filesystem::path& item) const;
    ByteBuffer MakeMacBinaryHeader(const std::filesystem::path& item, int32_t dataLength, int32_t rsrcLength,
                                   const EncodedText& name) const;
    ByteBuffer MakeMacBinaryHeader(int32_t dataLength, int32_t rsrcLength, const EncodedText& name,
                                   const std::string& type, const std::string& creator, const Date& created,
                                   const Date& modified) const;
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const std::filesystem::path& item) const;
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const std::filesystem::path& item,
                                                     const EncodedText& name) const;
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const std::string& type, const std::string& creator,
                                                     const EncodedText& name) const;
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const std::string& bytes) const;
    // A second directory entry for the member of `entry`, under another name, date and extra field.
    int32_t AddFakeDuplicate(const std::shared_ptr<ZipEntry>& entry, const EncodedText& name,
                             const Date& date, std::shared_ptr<ZipExtraField> extra);
    void SetDefaultOSMadeBy(int32_t code) { d->defaultOSMadeBy = code; }
    int32_t DefaultOSMadeBy() const { return d->defaultOSMadeBy; }
    bool GetUnixPermissions(const std::filesystem::path& item, int32_t& mode) const;
    void PreserveUnixPermissions(bool on) { d->addUnixPerm = on; }
    bool PreservingUnixPermissions() const { return d->addUnixPerm; }

    // The directory and the members.
    bool Flush();
    bool SetComment(const EncodedText& comment);
    bool RemoveEntry(int32_t index);
    std::shared_ptr<ZipEntry> ReplaceEntry(int32_t index, std::shared_ptr<ZipEntry> entry);
    bool Compact();
    void Mark();
    bool Rollback();

    // The state shared with the entries (stream, entry list, options).
    ZipArchiveData& data() { return *d; }

private:
    bool openExisting(const std::filesystem::path& file, bool writable);
    bool createArchive(const std::filesystem::path& file);
    bool openSource(std::unique_ptr<RandomAccessFile> source);
    void resetArchiveState();
    void closeStream();
    void z_readDirectory();
    bool findEndRecord(std::string& endRecord, int64_t& endRecordOffset);
    void readCentralRecords(int64_t start, int64_t size, int64_t limit, int32_t count);
    ZipArchiveData::NameDictionary nameDictionary() const;
    std::string z_pathToEncName(const EncodedText& rawPath) const;
    void requireOpen() const;

    // Writing members.
    int32_t z_addItem(const std::filesystem::path& item, const EncodedText& rawPath, int32_t mbMode,
                      bool addUnixPerm, bool sizeOnly);
    int32_t z_zip(SeqDataInputStream* dataStream, int32_t dataLength, SeqDataInputStream* rsrcStream,
                  int32_t rsrcLength, const std::optional<ByteBuffer>& mbHeader, const EncodedText& rawPath,
                  const Date& date, std::shared_ptr<ZipExtraField> extra);
    ByteBuffer newCentralRecord(const std::string& name, std::size_t extraLength, int32_t total,
                                const Date& date) const;
    bool memberFitsTheFormat(const std::string& name, const std::string& extra);
    int32_t writeMember(SeqDataInputStream* dataStream, int32_t dataLength, SeqDataInputStream* rsrcStream,
                        int32_t rsrcLength, const std::optional<ByteBuffer>& mbHeader,
                        const std::shared_ptr<ZipEntry>& entry, const std::string& extra, int32_t total);
    EncodedText itemName(const std::filesystem::path& item) const;
    std::size_t recordCount() const;
    void z_noWriteMsg();
    int32_t z_addFolder(const std::filesystem::path& folder, const EncodedText& rawPath, bool followAliases,
                        int32_t mbMode, bool addUnixPerm, bool sizeOnly);
    bool z_abort(const std::filesystem::path& item, int32_t code, const std::string& msg, bool canContinue);
    bool z_sameFolderItem(const std::filesystem::path& a, const std::filesystem::path& b) const;
    ByteBuffer z_makeMBHdr(int32_t dataLength, int32_t rsrcLength, const EncodedText& name,
                           const std::string& type, const std::string& creator, const Date& created,
                           const Date& modified, const std::filesystem::path* item) const;
    static int32_t z_dblToLong(double v);
    static std::optional<ByteBuffer> z_cloneMB(const ByteBuffer& buffer);

    // The directory, and the copy a change is built in.
    bool z_writeDirectory();
    std::vector<std::shared_ptr<ZipEntry>> directoryRecords() const;
    bool directoryFitsTheFormat(const std::vector<std::shared_ptr<ZipEntry>>& records);
    std::string endRecord(std::size_t directorySize, std::size_t count) const;
    // Makes sure the change is built in a copy of the archive; false with the reason when no copy
    // can be made.
    bool beginChange();
    bool commitChange();

    // Removing and compacting.
    struct MemberMove;
    void startEntryChange(int32_t index);
    void z_ArrayQuickSort();
    bool planMoves(std::vector<MemberMove>& moves);
    bool moveMembers(const std::vector<MemberMove>& moves);

public:
    // Limits of the format's 16-bit fields.
    static constexpr int32_t kMaxEntries = 0xFFFF;
    static constexpr std::size_t kMaxFieldLength = 0xFFFF;

private:
    bool entriesRead = false;
    std::string errmsg;
    FailureDetail errdetail;
    std::string comment_;
    double maxIntPlus1 = 2147483648.0;
    bool writeMode = false;
    int32_t startOfDirInArchive = 0;
    bool justCreated = false;
    bool marked = false;
    int32_t markEntries = 0;
    int32_t markDirStart = 0;
    // Compact's working lists: the records (the entries' own buffers) and their members' offsets.
    std::vector<ByteBuffer*> compactEntries;
    std::vector<int32_t> compactOffset;
    std::shared_ptr<ZipArchiveData> d;
    bool centralDirCorrupted = false;
    // The copy a change of an archive opened for writing is built in.
    std::unique_ptr<ArchiveRewrite> rewrite;
};
