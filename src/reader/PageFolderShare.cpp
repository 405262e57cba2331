#include "reader/PageFolderShare.h"

#include "Logging.h"
#include "catalogue/WorkFolder.h"

#include <QFileInfo>

void PageFolderShare::hold(int rowId)
{
    if (m_held)
        return;
    WorkFolder::acquire(rowId);
    m_held = true;
}

void PageFolderShare::letGo(int rowId)
{
    const QString folder = WorkFolder::pathFor(rowId);
    bool gone = true;
    if (m_held) {
        m_held = false;
        gone = WorkFolder::release(rowId) || WorkFolder::users(rowId) > 0;
    } else if (WorkFolder::users(rowId) == 0) {
        gone = WorkFolder::removeFolder(folder);
    }
    // The folder is left for the application to remove with Temp at its next start or quit.
    if (!gone)
        qCWarning(lcReader) << "Page folder left in place after" << WorkFolder::kRemoveTries
                            << "tries:" << folder;
}
