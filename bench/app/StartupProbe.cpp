// Starts either Quarvel (its real start-up) or a bare Qt main window, and ends the process the
// moment the main window is first painted, so the whole process time is the time to first paint.
//   startup_probe quarvel|bare|bare-text
// "bare-text" puts one label in the bare window: the first text drawn loads the font system, which
// an empty window never does, so it shows how much of the gap is that.
#include "app/App.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstring>
#include <unistd.h>

namespace {
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QString windowName) : m_windowName(std::move(windowName)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == m_windowName)
            _exit(0); // nothing after the first paint is measured
        return false;
    }

private:
    QString m_windowName;
};
} // namespace

int main(int argc, char** argv)
{
    const bool bare = argc > 1 && std::strncmp(argv[1], "bare", 4) == 0;
    const bool withText = argc > 1 && std::strcmp(argv[1], "bare-text") == 0;
    QApplication application(argc, argv);
    FirstPaint watcher(bare ? QStringLiteral("bare") : QStringLiteral("frmMain"));
    application.installEventFilter(&watcher);
    if (bare) {
        auto* window = new QMainWindow;
        window->setObjectName(QStringLiteral("bare"));
        window->setWindowTitle(QStringLiteral("Bare"));
        window->resize(740, 380);
        if (withText)
            window->setCentralWidget(new QLabel(QStringLiteral("Quarvel")));
        window->show();
    } else {
        App::startUp();
        QTimer::singleShot(0, App::instance(), &App::Event_Open);
    }
    return application.exec();
}
