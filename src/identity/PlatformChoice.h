#pragma once

#include <QByteArray>

// Which of the toolkit's platforms a run starts on. Where the one asked for cannot start (no display
// answers, or refuses the run's user), the toolkit ends the program with words of its own; a run
// that has something to say then falls back instead to a platform that shows nothing, and says it.
namespace PlatformChoice {

// The platform asked for first: the user's choice, else the usual one.
QByteArray asked();

// Whether the platform shows no window to anyone (offscreen, minimal).
bool showsNoWindow(const QByteArray& platform);

// Has the toolkit about to be made fall back to a platform that shows nothing where the one asked
// for cannot start, rather than end the program.
void fallBackToNone();

// Whether the toolkit made shows windows, or fell back (above) from one that would have.
bool showsWindows();

} // namespace PlatformChoice
