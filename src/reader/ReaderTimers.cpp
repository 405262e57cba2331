#include "reader/ReaderTimers.h"

#include <QTimer>

namespace ReaderTimers {

QTimer* make(QObject* parent, Kind kind, int intervalMs)
{
    auto* timer = new QTimer(parent);
    timer->setSingleShot(kind == Kind::Once);
    timer->setInterval(intervalMs);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

} // namespace ReaderTimers
