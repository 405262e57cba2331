// Starts either Quarvel (its real start-up) or a bare Qt main window and times one end of its run.
//   startup_probe quarvel|bare|bare-text
// ends the process the moment the main window is first painted, so the whole process time is the
// time to first paint. "bare-text" puts one label in the bare window: the first text drawn loads the
// font system, which an empty window never does, so it shows how much of the gap is that.
//   startup_probe quit|bare-quit
// lets the window go idle after its first paint, long enough for the library window's periodic
// timers to have run, then quits as the Quit menu item does; it prints "quit-at=<ns>" on the steady
// clock as it triggers, so the caller times from there to the process's exit.
#include "app/App.h"
#include "app/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {
// Idle time before the quit: past the device watcher's 1 s tick and the bookmark list's 2 s refresh.
constexpr int kIdleMs = 3000;

class FirstPaint : public QObject
{
public:
    FirstPaint(QString windowName, std::function<void()> then)
        : m_windowName(std::move(windowName)), m_then(std::move(then))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == m_windowName) {
            qApp->removeEventFilter(this);
            m_then();
        }
        return false;
    }

private:
    QString m_windowName;
    std::function<void()> m_then;
};

// Triggers the quit once the window has idled, saying when on the clock the caller reads.
void quitWhenIdle(QAction* quit)
{
    QTimer::singleShot(kIdleMs, quit, [quit] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("quit-at=%lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
        std::fflush(stdout);
        quit->trigger();
    });
}
} // namespace

int main(int argc, char** argv)
{
    const QByteArray kind = argc > 1 ? argv[1] : "quarvel";
    const bool bare = kind.startsWith("bare");
    const bool quitting = kind == "quit" || kind == "bare-quit";
    QApplication application(argc, argv);
    QAction* quit = nullptr; // the Quit item of the window started below
    FirstPaint watcher(bare ? QStringLiteral("bare") : QStringLiteral("frmMain"), [quitting, &quit] {
        if (!quitting)
            _exit(0); // nothing after the first paint is measured
        quitWhenIdle(quit);
    });
    application.installEventFilter(&watcher);
    if (bare) {
        auto* window = new QMainWindow;
        window->setObjectName(QStringLiteral("bare"));
        window->setWindowTitle(QStringLiteral("Bare"));
        window->resize(740, 380);
        if (kind == "bare-text")
            window->setCentralWidget(new QLabel(QStringLiteral("Quarvel")));
        quit = new QAction(QStringLiteral("&Quit"), window);
        QObject::connect(quit, &QAction::triggered, &application, &QCoreApplication::quit);
        window->show();
    } else {
        App::startUp();
        QTimer::singleShot(0, App::instance(), &App::Event_Open);
        quit = MenuBar1::instance()->item(QStringLiteral("FileQuit"));
    }
    return application.exec();
}
