#pragma once

#include "catalogue/ComicPtr.h"

#include <functional>

// The ZIP loaders: the book unpacked by the program's own ZIP library, as the loader table of
// modComicHandler enters them per platform section.
namespace modComicHandler {

// The Linux section's ZIP loader: the program's own ZIP library, as in the other sections but
// without a word to the user; when the library refuses the archive (or one of its members), the
// unzip tool unpacks it afresh. A member whose data goes on past its declared size is damage, not
// a refusal: the book keeps the pages before it and goes to no tool.
ComicPtr LoadComicFileCBZLinux(ComicPtr comic, bool importFlag);
// The Mac OS X and Windows sections' ZIP loader, on the program's own ZIP library.
ComicPtr LoadComicFileCBZWin(ComicPtr comic, bool importFlag);
// Tests hold the whole-book unpack of either ZIP loader on its worker before it extracts anything.
// None by default; a worker still running runs the call it took (TestHook).
void setBeforeZipLibraryUnpack(std::function<void()> hold);

} // namespace modComicHandler
