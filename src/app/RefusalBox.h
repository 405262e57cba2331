#pragma once

#include <QString>

// Shows why a run as the superuser refused to start, in a message box made by a toolkit that reads
// nothing of the way it refused. The toolkit reads files as it starts: the display's key (the
// XAUTHORITY file, or .Xauthority in HOME), the session's, the fonts' setup and caches, its own
// configuration. The environment names them in HOME or the XDG folders, which in a refused run lie
// on the way that others may change: a pipe there would hold the start, a font setup there would
// have the superuser make and write its cache wherever the setup says. So the box's toolkit takes
// the run's own user's HOME from the user database, the XDG folders under it, the display's keys
// there, and the runtime folder the system keeps for that user (/run/user/ and the user's id).
// Where that toolkit cannot reach a display (the superuser's own key does not open the user's), or
// the run was asked for no display at all (offscreen), no box is shown: the log has said why on
// stderr already.
namespace RefusalBox {

// Needs no QApplication, and must run where none was made yet: it makes its own.
void show(int& argc, char** argv, const QString& why);

} // namespace RefusalBox
