#pragma once

#include "Platform.h"
#include "zip/BinaryStream.h"
#include "zip/EncodedText.h"
#include "zip/ZipPlatform.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ByteBuffer;
class ZipEntry;
class ZipProgressNotifier;

// The state one archive shares with all its entries and extra fields: the open stream, the entry
// list, the name encoding and the options. The archive owns it for life; entries and extra fields
// hold it too, so an entry fetched before the archive was closed stays usable.
class ZipArchiveData
{
public:
    // Entries by stored name, made while the directory is read (see dictionaryKey).
    using NameDictionary = std::unordered_map<std::string, std::shared_ptr<ZipEntry>>;

    explicit ZipArchiveData(std::shared_ptr<const ZipPlatform> platform = nullptr);

    // The dictionary key of a stored name: its bytes without one trailing "/", compared exactly.
    static std::string dictionaryKey(const std::string& storedName);

    // The bytes to store in the archive for a caller's text.
    std::string encodeForZip(const EncodedText& text) const;
    // Stored bytes labelled with the archive's encoding; nothing is converted.
    EncodedText decodeFromZip(std::string stored) const;
    void setArchiveEncoding(std::optional<TextEncoding> encoding);
    // Whether names are stored in UTF-8.
    bool encodesInUtf8() const { return archiveEncoding == TextEncoding::UTF8; }

    // A file name with the path separators it may not hold replaced.
    EncodedText cleanName(const EncodedText& name, Platform section = kBuildPlatform) const;

    // Whether a central record with flag bit 3 set is a duplicate that shares another entry's
    // member: its flags without bit 3 equal the local header's. `localFlags` -1 reads them from the
    // archive, leaving the stream just past them.
    bool isFakeEntry(const ByteBuffer& centralRecord, int32_t localFlags);

    // Pairs AppleDouble companions with the entries they describe once the directory is read.
    void checkDirectory(NameDictionary& names);
    // 1-based position of the last occurrence of `pattern` in `text` (overlaps count); 0 when none.
    int32_t lastInStr(const std::string& text, const std::string& pattern) const;
    // Index of the first entry at or after `first` whose stored name is `storedName` (as text,
    // ignoring letter case); 0 when none.
    int32_t lookup(const std::string& storedName, int32_t first) const;

    const ZipPlatform& platform() const { return *zipPlatform; }

    bool dirty = false;
    ZipProgressNotifier* monitor = nullptr;
    // The entries from index 1 in directory order; element 0 is never used.
    std::vector<std::shared_ptr<ZipEntry>> entries_1{nullptr};
    std::filesystem::path theFile;
    std::unique_ptr<BinaryStream> zipStream;
    int32_t copyChunkSize = 0;
    int32_t defaultOSMadeBy = 0;
    bool addUnixPerm = false;
    bool dittoFormat = false;
    // The "__MACOSX" folder entries that pairing took out of the list: not entries of their own, but
    // kept in the directory when it is written again.
    std::vector<std::shared_ptr<ZipEntry>> macOSXFolders;

private:
    TextEncoding findFileNameEncoding() const { return TextEncoding::UTF8; }

    std::shared_ptr<const ZipPlatform> zipPlatform;
    TextEncoding archiveEncoding = TextEncoding::UTF8;
    TextEncoding filenameEncoding = TextEncoding::UTF8;
};
