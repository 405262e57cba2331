#pragma once

#include "zip/PosixFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>

// An archive changed through a copy of itself. The changed archive is built as a temporary file in
// the archive's own folder; only once its directory is written and the copy is on the disk is it
// renamed over the archive. Wherever the program stops (killed, the disk full, the power gone), the
// archive is as it was before the change or as it is after it, never half written.
class ArchiveRewrite
{
public:
    explicit ArchiveRewrite(std::filesystem::path archive);
    // A copy that was never committed is removed.
    ~ArchiveRewrite();
    ArchiveRewrite(const ArchiveRewrite&) = delete;
    ArchiveRewrite& operator=(const ArchiveRewrite&) = delete;

    // A new empty copy in the archive's folder, with the archive's permissions; `path` receives its
    // name. Null when the folder takes no new file.
    std::unique_ptr<PosixFile> createCopy(std::filesystem::path& path) const;
    // The change is built in the copy at `path` from now on; the copy used before is removed.
    void use(const std::filesystem::path& path);
    // Removes a copy that will not be used.
    static void remove(const std::filesystem::path& path);
    // Whether a change is being built in a copy.
    bool active() const { return !temporary.empty(); }
    // Makes the copy in use the archive: on the disk first, then renamed over the archive, then the
    // rename itself put on the disk. The copy takes no writes afterwards. False leaves the archive
    // as it was.
    bool commit(PosixFile& copy);
    // Drops the copy in use; the archive stays as it was.
    void discard();

    // Copies `length` bytes between two files; false when they did not all arrive.
    static bool copyBytes(const RandomAccessFile& from, int64_t fromOffset, RandomAccessFile& to,
                          int64_t toOffset, int64_t length);

private:
    std::filesystem::path archive;
    std::filesystem::path temporary;
};
