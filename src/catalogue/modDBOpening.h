#pragma once

#include <QString>

// The opening of the library database: the connection's options, the engine's files beside the
// library, whether the run may write it, the check for damage, the tables of a new library, and the
// read-only opening; and its close at the quit. The queries on the connection are modDB's.
namespace modDB {

// How a run may use the library. A run that cannot lock its data folder because the folder may not
// be written opens it read-only, as another such run may have it open too: every change is then
// refused by the engine with its reason, and a library that would have to be made cannot be.
enum class LibraryAccess
{
    ReadWrite,
    ReadOnly,
};

// Makes sure the data folder, Temp and Covers exist, then opens the library database, creating it
// when nothing stands at its place, and making it again only from what a creation cut short leaves
// (an empty file, or a first page without tables). Anything else that does not open whole as a
// database (damaged pages, a table list lost beside data pages, a link to nothing, a folder, a
// pipe, or what is no regular file in place of the engine's journal, log or log index beside it)
// shows "Database not connected", leaves TheDB closed and is left byte for byte as it is. A run
// that would write the library opens it read-only, saying so in the log, where the user may not
// write the library or one of the engine's files beside it; such a file of the user's own (as a
// read-only run leaves it, with the library's read-only mode of the time) is made writable first.
void InitDB(LibraryAccess access = LibraryAccess::ReadWrite);

// Creates the database file with its four tables in one transaction and connects to it, then
// imports the welcome book beside the program. A creation that fails shows "Database not
// created" and imports nothing; it removes the files it made (so the next start tries again) and
// never a file that was there before.
void CreateNewDB(LibraryAccess access = LibraryAccess::ReadWrite);

// Closes TheDB at the quit. A connection that may write the library leaves the engine's log and its
// index to the engine. A read-only one removes them where it made them, the log holds nothing and no
// other connection uses them (another program's, as the database's shell): the engine cannot remove
// them for it, and they would otherwise stay with the library's read-only mode.
void closeLibrary();

// Options for every connection to the library (QSqlDatabase::setConnectOptions). Tests open the
// library read-only through them, as a user who may not write the file would, which file modes
// cannot show to the superuser.
void setConnectOptions(const QString& options);

} // namespace modDB
