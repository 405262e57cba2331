#pragma once

#include "Platform.h"

#include <QString>

// The per-user data folder and the places inside it. Kept apart from the database so that the
// application, the preferences and the desktop picture can find their files without it.
namespace modDB {

// Where the per-user data folder is, whether or not it is there.
QString dataFolderPath(Platform platform = kBuildPlatform);

// The per-user data folder, created (one level only) when it is missing. Returned whether or not
// the creation worked; callers' own file operations then fail in their own ways.
QString QuarvelFolder(Platform platform = kBuildPlatform);

// The data folder's children: Temp, holding the books' work folders, Covers, holding the cover
// files, and Background, holding the copy of the page last made the desktop picture. None is
// created here.
QString tempFolderPath();
QString coversFolderPath();
QString backgroundFolderPath();

// The library database file inside the data folder.
QString databasePath();

// The lock file by which a running Quarvel holds the data folder.
QString lockFilePath();

} // namespace modDB
