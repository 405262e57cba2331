#pragma once

#include <cstdint>
#include <filesystem>

// Unix modes of extracted items. A mode taken from an archive is trusted for its permission bits
// only: it never makes a setuid, setgid or sticky file, never locks the owner out of a file the
// program wrote, and applies to regular files only (a folder or link keeps what it has).
namespace UnixPermissions {

// The high 16 bits of the external attributes, unsigned.
constexpr int32_t shiftRight16(int32_t value)
{
    return static_cast<int32_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
}

// The low 16 bits moved to the high half, read as signed.
constexpr int32_t shiftLeft16(int32_t value)
{
    return static_cast<int32_t>((static_cast<uint32_t>(value) & 0xFFFF) << 16);
}

// The permission bits that a mode from an archive may give a file.
constexpr uint32_t safeMode(uint32_t mode)
{
    return (mode & 0777) | 0600;
}

// The mode of an item (file type and permission bits), through a link: 0, or a negative error code
// leaving `mode` alone.
int32_t getUnixPermissionsFromFile(const std::filesystem::path& item, int32_t& mode);

// Sets the mode to (old And keepMask) Or added, kept to safe bits. 0 or a negative error code;
// an item that is not a regular file is left alone and gives an error code.
int32_t updateUnixPermissions(const std::filesystem::path& item, int32_t keepMask, int32_t added);

} // namespace UnixPermissions
