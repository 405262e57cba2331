#include "controls/TickClock.h"

#include <chrono>

qint32 TickClock::now()
{
    // The monotonic clock counts from boot on Linux, as the platform's counter does.
    using namespace std::chrono;
    const qint64 ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return fromMilliseconds(static_cast<quint64>(ms));
}

qint32 TickClock::fromMilliseconds(quint64 ms)
{
    return static_cast<qint32>(static_cast<quint32>(ms * 60 / 1000));
}

qint32 TickClock::elapsed(qint32 from, qint32 to)
{
    return static_cast<qint32>(static_cast<quint32>(to) - static_cast<quint32>(from));
}
