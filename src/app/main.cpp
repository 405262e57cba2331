#include "app/App.h"
#include "app/DataFolderUser.h"
#include "app/RefusalBox.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // Before the toolkit is made: it reads files of HOME and reaches the display, which a run as
    // the superuser does as the user it becomes, or not at all.
    const auto tell = [&argc, argv](const QString& why) { RefusalBox::show(argc, argv, why); };
    if (!DataFolderUser::actAsOwnerOf(tell))
        return 1;
    QApplication application(argc, argv);
    App::startUp();
    // The Open handling runs once the event loop is turning, as the toolkit raises it.
    QTimer::singleShot(0, App::instance(), &App::Event_Open);
    return application.exec();
}
