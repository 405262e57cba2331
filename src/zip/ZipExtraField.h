#pragma once

#include "zip/EncodedText.h"

#include <cstdint>
#include <memory>
#include <string>

class ZipArchiveData;

// The extra field of one entry: its bytes exactly as given, and what the library reads from them
// (a Mac type, creator and name block; a lone Unix block with its times). Parsed once, when made;
// afterwards only the lock mark changes.
class ZipExtraField
{
public:
    static constexpr uint16_t kZipItLongId = 0x2605;
    static constexpr uint16_t kZipItShortId = 0x2705;
    static constexpr uint16_t kUnixId = 0x5855;
    static constexpr uint32_t kZipItSignature = 0x5449505A; // "ZPIT"

    ZipExtraField(std::shared_ptr<ZipArchiveData> d, std::string bytes);

    // The field's bytes as given to the constructor.
    const std::string& AsData() const { return data; }
    bool IsLocked() const { return locked; }
    void Lock() { locked = true; }

    // The Finder type and creator (raw bytes) and the Mac name (in the archive's name encoding) of
    // the field's Mac block; false, leaving the arguments alone, when there is none.
    bool GetTypeCreatorName(std::string& type, std::string& creator, EncodedText& name) const;
    // The whole field is one 12-byte Unix block.
    bool IsUnixType1Only() const { return hasUXonly; }
    // That block's times, in seconds since 1970 UTC; false when there are none (access time 0).
    bool GetUnixTimes(int32_t& accessTime, int32_t& modificationTime) const;

private:
    void walkBlocks();
    uint16_t uint16At(std::size_t offset) const;
    uint32_t uint32At(std::size_t offset) const;

    std::string data;
    bool locked = false;
    int32_t zpit_rec = -1;
    std::shared_ptr<ZipArchiveData> d;
    bool hasUXonly = false;
    int32_t accTime = 0;
    int32_t modTime = 0;
};
