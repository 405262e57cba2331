#pragma once

#include "Platform.h"

#include <QSqlDatabase>
#include <QString>

// The library catalogue: the database connection kept for the whole run and the routines that read
// and change the library through it.
namespace modDB {

// The connection to the library database, opened by InitDB.
QSqlDatabase& TheDB();

// The per-user data folder, created (one level only) when it is missing. Returned whether or not
// the creation worked; callers' own file operations then fail in their own ways.
QString QuarvelFolder(Platform platform = kBuildPlatform);

// Makes sure the data folder, Temp and Covers exist, then opens the library database, creating it
// when it is missing.
void InitDB();

// Creates the database file and its tables and connects to it.
void CreateNewDB();

// Refill the library window's collections and bookmarks lists, keeping the selected row.
void RefreshCategoryListFromDB();
void RefreshBookmarkListFromDB();

} // namespace modDB
