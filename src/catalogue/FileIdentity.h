#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What tells a file apart at its path: the file itself (device and inode, which a replacement by
// rename changes) and its state (size and the times of its last change, which a rewrite in place
// changes even where it keeps the inode).
class FileIdentity
{
public:
    // The identity of what stands at the path now; none when nothing can be read there.
    static std::optional<FileIdentity> of(const QString& path);

    bool operator==(const FileIdentity&) const = default;

private:
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
    int64_t m_size = 0;
    int64_t m_modifiedNs = 0;
    int64_t m_changedNs = 0;
};
