#pragma once

#include <QtGlobal>
#include <functional>

// The platform's tick counter: ticks of 1/60 s since the system started, as an Int32 that wraps.
// Controls that time their own work hold a source so tests can drive the clock without waiting.
class TickClock
{
public:
    using Source = std::function<qint32()>;

    // The real counter.
    static qint32 now();

    // A time in milliseconds, such as an input event's stamp, in ticks that wrap as the counter's.
    // A stamp that itself wraps in milliseconds jumps once in ticks as it wraps.
    static qint32 fromMilliseconds(quint64 ms);

    // Ticks from a to b, wrapping like the counter itself.
    static qint32 elapsed(qint32 from, qint32 to);
};
