#pragma once

#include "zip/ZipRecords.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the writing side of an archive asks of a file or folder it adds: kind, lengths, dates,
// visibility, lock and the place in its folder. Links stand for aliases.
namespace FileItem {

// A folder, also through a link.
bool isFolder(const std::filesystem::path& item);
bool isAlias(const std::filesystem::path& item);
// The data fork's length; throws std::filesystem::filesystem_error when the item cannot be read.
int64_t dataLength(const std::filesystem::path& item);
// The resource fork's length through the Mac file services (0 where there are none).
int64_t resourceForkLength(const std::filesystem::path& item);
// Local dates; none when the file system cannot tell. A file system that keeps no creation date
// gives the modification date.
std::optional<ZipRecords::ZipDateTime> modificationDate(const std::filesystem::path& item);
std::optional<ZipRecords::ZipDateTime> creationDate(const std::filesystem::path& item);
// Its owner may not change it.
bool isLocked(const std::filesystem::path& item);
// Names starting with "." are hidden.
bool isVisible(const std::filesystem::path& item);
// The item's name as the file system holds it.
std::string name(const std::filesystem::path& item);
// Whether two items lie in the same folder (the folder itself, however it is reached).
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b);
// The items of a folder in the order of their names; links are not followed.
std::vector<std::filesystem::path> children(const std::filesystem::path& folder);

} // namespace FileItem
