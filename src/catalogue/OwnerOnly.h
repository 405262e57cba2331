#pragma once

#include <QFileDevice>
#include <QString>

#include <sys/types.h>

// What the program makes for itself (the data folder and every folder and file it keeps there, its
// books' work folders, the copies of the books in them and the folders of their work) is its
// user's alone, whatever the umask: the mode is given at the making, read and write for the owner
// only, and search too for a folder. The mode also bounds a default ACL that the new item inherits
// from the folder holding it: its group bits become the new ACL's mask, so no user or group the ACL
// names gets anything. A book's pages take the modes their archive or the unpacking tool gives
// them; the work folder holding them keeps everyone else away. What stands already keeps the mode
// it has, and what the user writes elsewhere (a saved page, a copy on a device) takes the umask's
// mode, as any program's file does.
namespace OwnerOnly {

inline constexpr mode_t kFileMode = 0600;
// The same as Qt's permissions, for a file that Qt opens new.
inline constexpr QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes the folder, one level; false with errno set where it could not (EEXIST where something
// stands at the path already).
bool makeFolder(const QString& path);

// Makes an empty file, never through a link nor over anything that stands at the path; false with
// errno set where it could not (EEXIST where something stands there already).
bool makeFile(const QString& path);

} // namespace OwnerOnly
