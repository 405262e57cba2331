#include "catalogue/modComicHandler.h"

#include "catalogue/WorkFolder.h"
#include "catalogue/theComic.h"

namespace modComicHandler {

// The Mac OS X and Windows sections' ZIP loader. It prepares the work folder like every loader;
// unpacking with the program's own ZIP library (open the copy, extract it with the worker, wait
// for AllDone, then walk the work folder with LoadComicLooperLinux) comes with that library. Until
// then it finds no pages, so the dispatcher falls back to the RAR tool of the section.
ComicPtr LoadComicFileCBZWin(ComicPtr comic, bool)
{
    WorkFolder::prepare(comic->dbRowID, comic->File);
    return comic;
}

} // namespace modComicHandler
