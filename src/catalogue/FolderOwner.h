#pragma once

#include <QString>

// What the program makes in a folder belongs to that folder's owner. A run as the superuser in a
// user's data folder (su, or sudo keeping HOME) makes its files as the superuser's: a cover the
// user's next run cannot read (covers are written readable by their owner alone), a library, a
// preferences file or a lock file it cannot write, a folder it cannot write into. Each is given to
// the owner and group of the folder it is made in as it is made, and a folder made in the user's
// home is the user's, so the whole data folder stays its owner's. What any other user makes is its
// maker's already, and only the superuser may give a file away: for any other run nothing changes.
namespace FolderOwner {

// Gives the open file at the path, made there just now, to its folder's owner and group.
void give(int descriptor, const QString& path);
// The same for what stands at the path: a link there is given itself, never what it leads to.
void give(const QString& path);
// Gives what the superuser made inside the folder, at any depth, to the folder's owner and group:
// what an outside tool or an unpacking wrote into a work folder. A link is given itself, never what
// it leads to, and the walk enters only real folders, so nothing outside the folder is touched. It
// walks the whole folder: off the user-interface thread.
void giveContent(const QString& folder);
// Whether giveContent could give anything in the folder: only in a run as the superuser, in a folder
// owned otherwise. Quick, so that a caller may spare every other run the walk's wait.
bool mayGiveContent(const QString& folder);
// Makes the folder (one level, as QDir::mkdir does) and gives it to the owner and group of the
// folder it is in; true when it was made.
bool makeFolder(const QString& path);

} // namespace FolderOwner
