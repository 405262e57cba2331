/*
 * Takes a reader's share of a page folder at most once, and gives it back once.
 */
#include "reader/PageFolderShare.h"

#include "catalogue/WorkFolder.h"

#include <utility>

void PageFolderShare::hold(int rowId)
{
    if (m_held)
        return;
    WorkFolder::acquire(rowId);
    m_held = true;
}

void PageFolderShare::letGo(int rowId)
{
    // Clearing the flag means a second letGo releases nothing more.
    if (std::exchange(m_held, false))
        WorkFolder::release(rowId);
    else
        WorkFolder::removeUnheld(rowId);
}
