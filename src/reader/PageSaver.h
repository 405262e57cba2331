#pragma once

#include <QString>

#include <memory>

class theComic;

// Save Page as Image: a book's page saved as a JPEG file that the user names.
namespace PageSaver {

// Asks for a file in the "Save Page as Image" dialog, suggesting "Page" followed by the 0-based
// index and ".jpg", and writes the page there as its file holds it (unrotated, unzoomed, at its own
// size) on a worker, this thread waiting as PageJob waits: a page still being made by an outside
// tool is saved once it comes, unless the wait is cancelled. The file is JPEG whatever its name
// says, written whole or not at all (an existing file is replaced only by a complete one),
// see-through parts white. An index outside the book, a cancelled dialog, or a page that never
// comes writes nothing.
void SavePage(std::shared_ptr<theComic> book, int index);

} // namespace PageSaver
