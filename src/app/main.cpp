#include "app/App.h"
#include "identity/RunIdentity.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char** argv)
{
    // Whom the run is comes first, and with it the toolkit; none where the run ends, having said why.
    const std::unique_ptr<QApplication> application = RunIdentity::take(argc, argv);
    if (!application)
        return 1;
    App::startUp();
    // The Open handling runs once the event loop is turning, as the toolkit raises it.
    QTimer::singleShot(0, App::instance(), &App::Event_Open);
    return application->exec();
}
