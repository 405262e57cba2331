#pragma once

#include "zip/EncodedText.h"
#include "zip/RandomAccessFile.h"
#include "zip/TextCodec.h"
#include "zip/ZipArchiveData.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZipEntry;
class ZipPlatform;
class ZipProgressNotifier;

// An archive file: opening it reads the whole central directory into entries, which are then asked
// for by index (from 1) or by raw path. Failures return false and leave a fixed English text in
// ErrorMessage; asking for entries of a closed archive throws std::runtime_error, and an index out
// of range throws std::out_of_range.
class ZipArchive
{
public:
    explicit ZipArchive(std::shared_ptr<const ZipPlatform> platform = nullptr);
    ~ZipArchive();

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens an archive file read-only with the given name encoding (none: UTF-8).
    bool Open(const std::filesystem::path& file, std::optional<TextEncoding> encoding = TextEncoding::UTF8);
    // The same over bytes that are already at hand (an archive in memory).
    bool Open(std::unique_ptr<RandomAccessFile> source,
              std::optional<TextEncoding> encoding = TextEncoding::UTF8);
    bool Close();

    std::shared_ptr<ZipEntry> Entry(int32_t index) const;
    int32_t EntryCount() const;
    // Index of the first entry at or after `start` stored under `rawPath` (letter case ignored); 0
    // when none. `start` runs from 1 to EntryCount() + 1.
    int32_t EntryIdxByRawPath(const EncodedText& rawPath, int32_t start = 1) const;
    std::vector<EncodedText> AllEntriesAsRawPaths() const;

    const std::string& ErrorMessage() const { return errmsg; }
    // The archive comment as raw bytes.
    EncodedText Comment() const { return EncodedText(comment_); }
    bool IsOpen() const;
    bool UsesAppleDittoFormat() const;
    static double Version() { return 1.3; }

    void SetProgressMonitor(ZipProgressNotifier* monitor);
    ZipProgressNotifier* ProgressMonitor() const;

    static TextEncoding EncodedAsWinLatin1() { return TextEncoding::WindowsLatin1; }
    static TextEncoding EncodedAsUnicode() { return TextEncoding::UTF8; }
    static TextEncoding EncodedAsDOSLatinUS() { return TextEncoding::DOSLatinUS; }
    TextEncoding EncodedAsMacDefault() const;

    // The state shared with the entries (stream, entry list, options).
    ZipArchiveData& data() { return *d; }

private:
    bool openSource(std::unique_ptr<RandomAccessFile> source);
    void resetArchiveState();
    void closeAfterFailure();
    void z_readDirectory();
    bool findEndRecord(std::string& endRecord, int64_t& endRecordOffset);
    void readCentralRecords(int64_t start, int64_t size, int64_t limit, int32_t count);
    ZipArchiveData::NameDictionary nameDictionary() const;
    std::string z_pathToEncName(const EncodedText& rawPath) const;
    void requireOpen() const;

    bool entriesRead = false;
    std::string errmsg;
    std::string comment_;
    double maxIntPlus1 = 2147483648.0;
    int32_t startOfDirInArchive = 0;
    std::shared_ptr<ZipArchiveData> d;
    bool centralDirCorrupted = false;
};
