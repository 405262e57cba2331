#pragma once

#include "catalogue/WorkStops.h"

#include <optional>

// The catalogue's part of the quit (and of bookx's end on a signal): its work stopped, then its
// workers waited for. The order of the stop is kept here, so that no caller has to know it: the
// stop first, which keeps any filling that starts after it from running on (WorkFolder::startFilling),
// and only then the fillings under way (WorkFolder::stopFilling). The other way round, a filling
// starting between the two would run on unstopped.
class CatalogueQuit
{
public:
    // Stops the outside tools under way, the copies and the books still unpacking behind a reader,
    // and keeps any of them from starting again for as long as the stop lives. The stop is made into
    // the caller's keeping when it holds none yet; each later call stops the fillings begun since.
    static void stopTheWork(std::optional<WorkStops::Stop>& stop);
    // Returns once the catalogue's workers have ended: those of the work folders, the page renders
    // and the book pool. Nothing they still touch (Temp, or what the exit destroys) may go before.
    // Called once the work is stopped, so that none of it unpacks on meanwhile. Runs no event loop:
    // the windows the quit closed would have their own handlers run inside it.
    static void waitForWorkers();
};
