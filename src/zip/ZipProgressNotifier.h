#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class ZipEntry;

// The observer an archive reports to while it unpacks or packs entries. Every answer goes back
// through the Boolean out-parameters; setting one to true asks the archive to stop.
class ZipProgressNotifier
{
public:
    virtual ~ZipProgressNotifier() = default;

    // `done` of `total` bytes of `entry` processed; `abort` stops the entry.
    virtual void zipProgress(ZipEntry* entry, int32_t total, int32_t done, bool& abort) = 0;
    // `item` could not be added; `abort` gives up the whole add operation.
    virtual void ZipFileError(const std::filesystem::path& item, int32_t code, const std::string& msg,
                              bool& abort) = 0;
    // `item` is about to be added while a folder is walked; `skip` ends the walk.
    virtual void ZipFileStarting(const std::filesystem::path& item, bool& skip) = 0;
};
