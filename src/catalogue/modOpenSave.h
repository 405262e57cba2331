#pragma once

#include "Platform.h"

// The Add Book dialog.
namespace modOpenSave {

// Asks for one book file in the open-file dialog and imports it through the import window;
// returns once the import window has closed, or at once when the dialog was cancelled or the
// chosen file is gone.
void AddANewComic(Platform platform = kBuildPlatform);

} // namespace modOpenSave
