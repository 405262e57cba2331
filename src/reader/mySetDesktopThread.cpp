/*
 * Runs the desktop picture call off the calling thread, and the object deletes itself once run
 * returns.
 */
#include "reader/mySetDesktopThread.h"

#include "reader/DesktopPicture.h"

mySetDesktopThread::mySetDesktopThread()
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void mySetDesktopThread::run()
{
    Event_Run();
}

void mySetDesktopThread::Event_Run()
{
    if (!theFile.isEmpty())
        DesktopPicture::SetTheDesktop({QVariant(theFile)});
}
