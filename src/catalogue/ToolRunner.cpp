/*
 * Holds what every runner shares: the fixed write bound, a result's error lines and reason text,
 * an unpack time limit scaled by book size, and the choice of runner. current() gives the runner
 * passed to setCurrent while one is set, else a single ProcessToolRunner made on first use. The
 * replacement is a bare pointer that is never owned, and setCurrent(nullptr) goes back to the real
 * runner.
 */
#include "catalogue/ToolRunner.h"

#include "catalogue/ProcessToolRunner.h"
#include "catalogue/WorkStops.h"

#include <algorithm>

namespace {
// A function-local static, so the pointer is null before any setCurrent, whatever order statics
// start in.
ToolRunner*& replacement()
{
    static ToolRunner* runner = nullptr;
    return runner;
}

QString withDetail(const QString& what, const QString& detail)
{
    return detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
}

// The non-empty lines of a tool's error output, trimmed.
QStringList errorLines(const QByteArray& errors)
{
    QStringList lines;
    // Split on '\n' only; trimmed() drops a trailing '\r', and blank lines are skipped.
    for (const QByteArray& line : errors.split('\n')) {
        const QByteArray text = line.trimmed();
        if (!text.isEmpty())
            lines << QString::fromLocal8Bit(text);
    }
    return lines;
}
} // namespace

WriteBound WriteBound::fixed()
{
    // Both the total and the largest file are 2^30 bytes.
    constexpr qint64 kGibibyte = qint64(1) << 30;
    return {kGibibyte, kGibibyte};
}

QString ToolResult::lastErrorLine() const
{
    const QStringList lines = errorLines(errors);
    return lines.isEmpty() ? QString() : lines.last();
}

QString ToolResult::firstErrorLine() const
{
    const QStringList lines = errorLines(errors);
    return lines.isEmpty() ? QString() : lines.first();
}

// The first cause that matches wins, so a stopped run reports its stop even when it also timed
// out. The result is empty only for a run that started and exited with code 0.
QString ToolResult::reason() const
{
    if (stopped)
        return program + (started ? QStringLiteral(" was stopped ") : QStringLiteral(" was not started ")) +
               WorkStops::why(cancelled ? WorkStops::Stopping::Cancel : WorkStops::Stopping::Quit);
    if (!started)
        return withDetail(program + QStringLiteral(" could not be started"), startError);
    if (timedOut)
        return program + QStringLiteral(" was stopped at its time limit of %1 ms").arg(timeLimitMs);
    if (overrun == Overrun::File)
        return program +
               QStringLiteral(" was stopped: a file it wrote passed %1 bytes").arg(bound.largestFile);
    if (overrun == Overrun::Total)
        return program + QStringLiteral(" was stopped: it wrote %1 bytes, past its bound of %2 bytes")
                             .arg(written)
                             .arg(bound.total);
    if (crashed)
        return withDetail(program + QStringLiteral(" was ended by signal %1").arg(signal), lastErrorLine());
    if (exitCode != 0)
        return withDetail(program + QStringLiteral(" exited with code %1").arg(exitCode), lastErrorLine());
    return {};
}

int ToolTimeouts::unpackTimeLimit(qint64 bookBytes)
{
    constexpr qint64 kBaseMs = 20 * 1000;
    constexpr qint64 kMsPerMegabyte = 2 * 1000;
    constexpr qint64 kMostMs = 10 * 60 * 1000;
    constexpr qint64 kMegabyte = 1024 * 1024;
    // For 50 MiB: 20000 + 50 × 2000 = 120000 ms. A negative size counts as 0 and gives 20000. From
    // 290 MiB upward, (600000 − 20000) / 2000 = 290, the limit is capped at 600000.
    const qint64 megabytes = std::max<qint64>(bookBytes, 0) / kMegabyte;
    // Compared before multiplying, so no size can overflow the sum.
    if (megabytes >= (kMostMs - kBaseMs) / kMsPerMegabyte)
        return int(kMostMs);
    return int(kBaseMs + megabytes * kMsPerMegabyte);
}

ToolRunner& ToolRunner::current()
{
    static ProcessToolRunner real;
    return replacement() ? *replacement() : real;
}

void ToolRunner::setCurrent(ToolRunner* runner)
{
    replacement() = runner;
}
