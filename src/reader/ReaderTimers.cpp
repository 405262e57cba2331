/*
 * Makes precise timers, starts one when a window is first shown, and stops all timers under a
 * window; the first-show watcher is parented to the window and removes itself after one Show.
 */
#include "reader/ReaderTimers.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ReaderTimers {

namespace {
// Watches a window for its first show, starts the timer then and goes.
class FirstShow : public QObject
{
public:
    FirstShow(QWidget* window, QTimer* timer) : QObject(window), m_timer(timer)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_timer->start();
            watched->removeEventFilter(this);
            // Deferred deletion, since the filter is still running its own eventFilter call.
            deleteLater();
        }
        // Never consumes the event, so the window still shows normally.
        return false;
    }

private:
    QTimer* const m_timer;
};
} // namespace

QTimer* make(QObject* parent, Kind kind, int intervalMs)
{
    auto* timer = new QTimer(parent);
    timer->setSingleShot(kind == Kind::Once);
    timer->setInterval(intervalMs);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

void startOnFirstShow(QWidget* window, QTimer* timer)
{
    new FirstShow(window, timer);
}

void stopAll(QObject* window)
{
    for (QTimer* timer : window->findChildren<QTimer*>())
        timer->stop();
}

} // namespace ReaderTimers
