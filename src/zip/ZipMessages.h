#pragma once

// The failure texts that more than one part of the library leaves in ErrorMessage.
namespace ZipMessages {

inline constexpr const char* kBadLocalSignature =
    "Invalid Local File Header signature (archive appears to be severely corrupted)";
inline constexpr const char* kArchiveTooLarge = "Archives of 2 GB or more are not supported";
inline constexpr const char* kTooManyEntries = "The archive cannot hold more than 65,535 entries";
inline constexpr const char* kArchiveCommentTooLong = "The archive comment is longer than 65,535 bytes";
inline constexpr const char* kNoCopy = "The archive cannot be changed: no file can be made beside it";
inline constexpr const char* kWriteFailed = "Writing the archive failed (disk full?)";

} // namespace ZipMessages
