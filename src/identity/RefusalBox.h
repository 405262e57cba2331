#pragma once

#include <QString>

// Shows why a run as the superuser refused to start, in a message box made by a toolkit that reads
// nothing of the way it refused: by then the environment is the run's own user's (OwnEnvironment),
// HOME, the XDG folders and the display's keys included. Where that toolkit cannot reach a display
// (the superuser's own key does not open the user's), or the run was asked for no display at all
// (offscreen), no box is shown: the log has said why on stderr already.
namespace RefusalBox {

// Needs no QApplication, and must run where none was made yet: it makes its own. The environment
// must be the run's own (OwnEnvironment::use) before.
void show(int& argc, char** argv, const QString& why);

} // namespace RefusalBox
