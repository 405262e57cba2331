#include "controls/TickClock.h"

#include <chrono>

qint32 TickClock::now()
{
    // The monotonic clock counts from boot on Linux, which the double-click logic relies on: a
    // stamp of 0 is always long past.
    using namespace std::chrono;
    const qint64 ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const qint64 ticks = ms * 60 / 1000;
    return static_cast<qint32>(static_cast<quint32>(ticks));
}

qint32 TickClock::elapsed(qint32 from, qint32 to)
{
    return static_cast<qint32>(static_cast<quint32>(to) - static_cast<quint32>(from));
}
