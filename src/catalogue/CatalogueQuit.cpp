/*
 * Stops the catalogue's work, making the stop first, then waits in turn on the work folders'
 * workers, the page renders and the book pool.
 */
#include "catalogue/CatalogueQuit.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/PdfPageRender.h"
#include "catalogue/WorkFolder.h"

#include <QThreadPool>

void CatalogueQuit::stopTheWork(std::optional<WorkStops::Stop>& stop)
{
    if (!stop)
        stop.emplace();
    WorkFolder::stopFilling();
}

void CatalogueQuit::waitForWorkers()
{
    WorkFolder::waitForWorkers();
    PdfPageRender::waitForRenders();
    BackgroundWork::pool().waitForDone();
}
