#pragma once

#include <QString>
#include <QThread>

// Hands a picture to the Mac OS X desktop on a thread of its own, so the command that starts it
// returns at once: set theFile, then start() it. It deletes itself when done.
class mySetDesktopThread : public QThread
{
    Q_OBJECT
public:
    mySetDesktopThread();

    QString theFile; // the picture's absolute path; empty sets nothing

protected:
    void run() override;

private:
    void Event_Run();
};
