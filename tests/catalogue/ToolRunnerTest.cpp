#include "catalogue/ToolRunner.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <limits>

#include <gtest/gtest.h>

TEST(ToolRunner, RunsAnArgumentListWithoutAShell)
{
    QTemporaryDir folder;
    const ToolResult r = ToolRunner::current().run(
        QStringLiteral("printf"),
        {QStringLiteral("%s|"), QStringLiteral("$(echo hi); 'a' \"b\""), QStringLiteral("-n")}, folder.path(),
        5000);
    EXPECT_TRUE(r.exitedCleanly());
    EXPECT_EQ(r.output, QByteArray("$(echo hi); 'a' \"b\"|-n|"));

    const ToolResult pwd = ToolRunner::current().run(QStringLiteral("pwd"), {}, folder.path(), 5000);
    EXPECT_EQ(pwd.output.trimmed(), QFile::encodeName(folder.path()));
}

TEST(ToolRunner, StandardInputIsClosedSoNothingWaitsForTheUser)
{
    QElapsedTimer clock;
    clock.start();
    const ToolResult r = ToolRunner::current().run(QStringLiteral("cat"), {}, QString(), 10000);
    EXPECT_TRUE(r.exitedCleanly());
    EXPECT_TRUE(r.output.isEmpty());
    // Without a controlling terminal a tool cannot ask for a password there either.
    const ToolResult tty =
        ToolRunner::current().run(QStringLiteral("sh"), {"-c", "exec </dev/tty"}, QString(), 10000);
    EXPECT_TRUE(tty.finished());
    EXPECT_NE(tty.exitCode, 0);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(ToolRunner, ToolPastItsTimeLimitIsKilledAndFails)
{
    QElapsedTimer clock;
    clock.start();
    const ToolResult r =
        ToolRunner::current().run(QStringLiteral("sleep"), {QStringLiteral("30")}, QString(), 300);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.finished());
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(ToolRunner, ExitCodesAndMissingPrograms)
{
    EXPECT_EQ(ToolRunner::current().run(QStringLiteral("sh"), {"-c", "exit 3"}, QString(), 5000).exitCode, 3);
    const ToolResult missing =
        ToolRunner::current().run(QStringLiteral("no-such-tool-here"), {}, QString(), 5000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.exitedCleanly());
}

TEST(ToolRunner, ReasonTellsAMissingToolFromAFailingOne)
{
    struct Case
    {
        const char* name;
        QString program;
        QStringList arguments;
        int timeoutMs;
        QString reason; // the whole reason, or its start when the system's own text follows
    };
    const Case cases[] = {
        {"missing",
         QStringLiteral("no-such-tool-here"),
         {},
         5000,
         QStringLiteral("no-such-tool-here could not be started: ")},
        {"failure code",
         QStringLiteral("sh"),
         {"-c", "echo first >&2; echo 'archive damaged' >&2; echo >&2; exit 3"},
         5000,
         QStringLiteral("sh exited with code 3: archive damaged")},
        {"crash",
         QStringLiteral("sh"),
         {"-c", "echo dying >&2; kill -SEGV $$"},
         5000,
         QStringLiteral("sh was ended by signal 11: dying")},
        {"time limit",
         QStringLiteral("sleep"),
         {"30"},
         200,
         QStringLiteral("sleep was stopped at its time limit of 200 ms")},
        {"clean", QStringLiteral("true"), {}, 5000, QString()},
    };
    for (const Case& c : cases) {
        const ToolResult r = ToolRunner::current().run(c.program, c.arguments, QString(), c.timeoutMs);
        EXPECT_TRUE(r.reason().startsWith(c.reason)) << c.name << ": " << r.reason().toStdString();
        EXPECT_EQ(r.reason().isEmpty(), c.reason.isEmpty()) << c.name;
        EXPECT_EQ(r.finished(), c.name == std::string("failure code") || c.reason.isEmpty())
            << c.name << ": only a tool that ran to its own end finished";
    }
    // The system's own words say why a program did not start.
    const ToolResult missing =
        ToolRunner::current().run(QStringLiteral("no-such-tool-here"), {}, QString(), 5000);
    EXPECT_TRUE(missing.reason().contains(QStringLiteral("No such file or directory")))
        << missing.reason().toStdString();
}

TEST(ToolRunner, TimersKeepFiringWhileASlowToolRuns)
{
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(16);
    const ToolResult r =
        ToolRunner::current().run(QStringLiteral("sleep"), {QStringLiteral("0.4")}, QString(), 5000);
    const int ticksDuringRun = ticks;
    EXPECT_TRUE(r.exitedCleanly());
    // A run that blocked this thread would let the timer fire once at most, after the run.
    EXPECT_GE(ticksDuringRun, 5);
}

TEST(ToolRunner, UnpackTimeLimitGrowsWithTheBookUpToTenMinutes)
{
    constexpr qint64 MB = 1024 * 1024;
    const std::pair<qint64, int> cases[] = {
        {-1, 20000},         {0, 20000},
        {103, 20000},        {MB - 1, 20000},
        {MB, 22000},         {100 * MB, 220000},
        {290 * MB, 600000},  {289 * MB, 598000},
        {2048 * MB, 600000}, {std::numeric_limits<qint64>::max(), 600000},
    };
    for (const auto& [bytes, limit] : cases)
        EXPECT_EQ(ToolTimeouts::unpackTimeLimit(bytes), limit) << bytes;
}
