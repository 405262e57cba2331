#pragma once

#include "Platform.h"

#include <QString>
#include <QVariantList>

// Set Page As Desktop Background: a page file made the picture of the user's desktop, through a
// copy in the data folder's Background folder, which holds only the copy made last.
namespace DesktopPicture {

// How many times an older copy that will not go is tried again before it is left.
inline constexpr int kClearTries = 5;
// The compiled script that sets the Mac OS X desktop picture from a file's absolute path.
inline constexpr int kDesktopScript = 168;

// Copies the page file byte for byte into the Background folder under its own name (whatever
// stands at that name, a link too, is replaced whole, never written through), and only then
// deletes the older copies there (ClearBGFolder), so the desktop always has a picture to show. The
// copy is then handed to the desktop: on Windows as the wallpaper, on Linux through gconftool-2, on
// Mac OS X by the desktop script on a thread of its own (this returns before the script runs). A
// page that cannot be copied (one that is no regular file, a pipe, is not waited on) leaves the
// folder and the desktop as they were (the reason logged).
void SetPageAsBackground(const QString& pageFile, Platform platform = kBuildPlatform);

// Deletes everything in the Background folder but the file named keep, without following links;
// an item that will not go is tried kClearTries times and then left.
void ClearBGFolder(const QString& keep);

// Runs the desktop script with the parameters in order: an int as an int, anything else as its
// text; none runs it plainly.
void SetTheDesktop(const QVariantList& parameters);

} // namespace DesktopPicture
