#pragma once

#include "app/App.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

// Starts the program as a new run starts it. The application object and the library window are
// each one per process, and a test that closed or quit the run leaves them so: quitting, the
// outside tools stopped for good, the library window closed. Each test that runs the program
// starts them anew, after closing the windows an earlier test left open (its readers, the About
// window), so that it stands on its own whatever ran before it.
inline void startTheProgramAfresh()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() != QLatin1String("frmMain"))
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete App::instance();
    if (frmMain::exists())
        delete frmMain::instance(); // and its menu bar
    App::startUp();
}
