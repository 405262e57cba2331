#include "app/App.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (!App::startUp())
        return 1;
    // The Open handling runs once the event loop is turning, as the toolkit raises it.
    QTimer::singleShot(0, App::instance(), &App::Event_Open);
    return application.exec();
}
