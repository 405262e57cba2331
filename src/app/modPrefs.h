#pragma once

#include "controls/LibraryPrefs.h"
#include "controls/ReaderPrefs.h"

#include <QColor>

// The preference globals that the rest of the program reads, and the two routines that move every
// setting between the preferences store and the running program. The thumbnail grid's look has no
// globals: it is read from the store straight into the library window's grid and saved from it.
namespace modPrefs {

extern bool prefFirstRun;
extern int prefZoom;
// The readers' globals (prefReaderBGColor, prefAutoBookmark, prefeBook...) are in ReaderPrefs.h, the
// library window's prefUseCustomCollection in LibraryPrefs.h.

// Reads every key, with its default, into its global or into the library window's grid.
void ReadAllPrefs();
// Stores every key from its global or from the grid, in the same order, and rewrites the file.
void WriteAllPrefs();

} // namespace modPrefs
