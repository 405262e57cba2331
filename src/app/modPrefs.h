#pragma once

// The preference globals, read from the preferences store at start-up and written back at the quit.
namespace modPrefs {

extern bool prefFirstRun;

// Applies the stored preferences to the globals and the library window's grid.
void ReadAllPrefs();
// Writes the globals and the grid's look into the preferences file.
void WriteAllPrefs();

} // namespace modPrefs
