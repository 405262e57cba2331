#include "reader/PrintProgress.h"

#include "reader/frmPrinting.h"

#include <QCoreApplication>
#include <QProgressBar>

PrintProgress::PrintProgress(int pages) : m_window(frmPrinting::instance())
{
    m_window->show();
    m_window->ProgPrint->setMaximum(pages - 1);
}

void PrintProgress::sheetPrinted(int sheet)
{
    QMetaObject::invokeMethod(
        this, [this, sheet] { showSheet(sheet); }, Qt::QueuedConnection);
}

void PrintProgress::finish()
{
    // The wait's event loop may never have run (a short book can be printed before it starts), so
    // the counts still on their way are put on the bar now, before the window goes.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (m_window)
        m_window->close();
}

void PrintProgress::showSheet(int sheet)
{
    if (!m_window)
        return; // the user closed it
    m_window->ProgPrint->setValue(sheet);
    m_window->repaint();
}
