#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What tells a file apart at its path: the file itself (device and inode, which a replacement by
// rename changes) and its state (size and the times of its last change, which a rewrite in place
// changes even where it keeps the inode). The change time also moves when only the file's metadata
// changes (a touch, a change of mode, a new link, extended attributes): equal identities mean that
// nothing happened to the file, unequal ones not that its bytes differ.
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
