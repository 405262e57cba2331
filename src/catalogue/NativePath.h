#pragma once

#include <QString>

#include <filesystem>

// Paths handed between Qt and the native file-system calls (the page walk, the folder removal, the
// ZIP library). The native side gets the bytes the file system itself stores, so a name that is not
// valid in the locale's encoding still names the same file on the way back.
namespace NativePath {

std::filesystem::path fromQString(const QString& path);
QString toQString(const std::filesystem::path& path);

} // namespace NativePath
