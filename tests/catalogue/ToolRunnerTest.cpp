#include "catalogue/ToolRunner.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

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
