#include "catalogue/ToolRunner.h"
#include "catalogue/WorkStops.h"

#include <QDir>
#include <QFileInfo>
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

namespace {
// Sets an environment variable (unsets it for null) while it lives; the value before comes back.
class VariableGuard
{
public:
    VariableGuard(const char* name, const char* value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        put(value ? QByteArray(value) : QByteArray(), value != nullptr);
    }
    ~VariableGuard() { put(m_previous, m_wasSet); }
    VariableGuard(const VariableGuard&) = delete;
    VariableGuard& operator=(const VariableGuard&) = delete;

private:
    void put(const QByteArray& value, bool set) const
    {
        if (set)
            qputenv(m_name, value);
        else
            qunsetenv(m_name);
    }
    const char* const m_name;
    const bool m_wasSet;
    const QByteArray m_previous;
};
} // namespace

// The locale a tool runs in is UTF-8 whatever the program's own: in the POSIX locale bsdtar, for one,
// cannot list a book's non-ASCII names. Each row is the program's locale; the tool tells its own.
TEST(ToolRunner, EveryToolRunsInAUtf8LocaleWhateverTheProgramsOwn)
{
    struct Case
    {
        const char* lcAll;
        const char* lang;
    };
    const Case cases[] = {{nullptr, nullptr}, {"C", nullptr}, {nullptr, "POSIX"}, {"POSIX", "C.UTF-8"}};
    for (const Case& c : cases) {
        const VariableGuard lcAll("LC_ALL", c.lcAll);
        const VariableGuard lang("LANG", c.lang);
        const VariableGuard ctype("LC_CTYPE", nullptr);
        const ToolResult r = ToolRunner::current().run(QStringLiteral("locale"), {QStringLiteral("charmap")},
                                                       QString(), 10000);
        EXPECT_TRUE(r.exitedCleanly()) << r.reason().toStdString();
        EXPECT_EQ(r.output.trimmed(), "UTF-8")
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)") << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

// A tool that waited for the user would be stopped at its time limit, which only catches such a
// hang: a run that ends by itself finished, one stopped did not.
TEST(ToolRunner, StandardInputIsClosedSoNothingWaitsForTheUser)
{
    const ToolResult r = ToolRunner::current().run(QStringLiteral("cat"), {}, QString(), 10000);
    EXPECT_TRUE(r.exitedCleanly()) << r.reason().toStdString();
    EXPECT_TRUE(r.output.isEmpty());
    // Without a controlling terminal a tool cannot ask for a password there either.
    const ToolResult tty =
        ToolRunner::current().run(QStringLiteral("sh"), {"-c", "exec </dev/tty"}, QString(), 10000);
    EXPECT_TRUE(tty.finished()) << tty.reason().toStdString();
    EXPECT_NE(tty.exitCode, 0);
}

namespace {
// Whether a process runs that was started with the word among its arguments. A process that has
// ended, reaped or not, shows no arguments.
bool aProcessRunsWith(const QByteArray& word)
{
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(process));
        if (arguments.open(QIODevice::ReadOnly) && arguments.readAll().split('\0').contains(word))
            return true;
    }
    return false;
}
} // namespace

// The tool would never end by itself: the run's return shows that the runner stopped it, and no
// process of it left that it was killed rather than left running. The tool is known by a word of
// its own among its arguments, whether it was killed before it did anything or after.
TEST(ToolRunner, ToolPastItsTimeLimitIsKilledAndFails)
{
    QTemporaryDir folder;
    const ToolResult r = ToolRunner::current().run(
        QStringLiteral("sh"), {"-c", "sleep infinity; exit", folder.path()}, QString(), 300);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.finished());
    EXPECT_FALSE(aProcessRunsWith(QFile::encodeName(folder.path()))) << "the tool was left running";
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

// A FolderStop ends the runs of one folder (the work folder of the book an import cancels) alone:
// none starts there while it lives, and says why, while runs elsewhere (a reader's book) go on.
TEST(ToolRunner, AFolderStopStopsTheRunsOfItsFolderAlone)
{
    QTemporaryDir cancelled;
    QTemporaryDir other;
    const auto runIn = [](const QString& folder) {
        return ToolRunner::current().run(QStringLiteral("true"), {}, folder, 5000);
    };
    {
        const WorkStops::FolderStop stop(cancelled.path());
        const ToolResult stopped = runIn(cancelled.path());
        EXPECT_FALSE(stopped.started);
        EXPECT_TRUE(stopped.stopped && stopped.cancelled);
        EXPECT_EQ(stopped.reason(), QStringLiteral("true was not started as its work was cancelled"));
        EXPECT_TRUE(runIn(other.path()).exitedCleanly());
        EXPECT_TRUE(runIn(QString()).exitedCleanly());
    }
    EXPECT_TRUE(runIn(cancelled.path()).exitedCleanly()) << "the stop outlived its scope";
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

TEST(ToolRunner, WriteBoundStopsAToolPastItsLargestFileOrItsTotal)
{
    struct Case
    {
        const char* name;
        const char* script; // run by sh in its own folder
        WriteBound bound;
        ToolResult::Overrun overrun;
        QString reason;
    };
    constexpr qint64 kKib = 1024;
    const Case cases[] = {
        // One endless file stops one byte past the largest size, whatever the tool does about the
        // signal; a file of exactly that size is no overrun.
        {"file",
         "exec head -c 100000000 /dev/zero > big",
         {64 * kKib, -1},
         ToolResult::Overrun::File,
         QStringLiteral("sh was stopped: a file it wrote passed 65536 bytes")},
        {"file, signal ignored",
         "trap '' XFSZ; head -c 100000000 /dev/zero > big; exit 0",
         {64 * kKib, -1},
         ToolResult::Overrun::File,
         QStringLiteral("sh was stopped: a file it wrote passed 65536 bytes")},
        // Many files, each within the largest size, stop once the folder passes the total.
        {"total",
         "i=0; while [ $i -lt 100000 ]; do head -c 65536 /dev/zero > f$i; i=$((i+1)); done",
         {64 * kKib, 1024 * kKib},
         ToolResult::Overrun::Total,
         QStringLiteral("sh was stopped: it wrote ")},
        {"within",
         "head -c 65536 /dev/zero > a; head -c 65536 /dev/zero > b",
         {64 * kKib, 128 * kKib},
         ToolResult::Overrun::None,
         QString()},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        QFile old(folder.filePath(QStringLiteral("before")));
        old.open(QIODevice::WriteOnly);
        old.write(QByteArray(512 * 1024, 'x')); // what the folder held before counts for nothing
        old.close();
        const ToolResult r =
            ToolRunner::current().run(QStringLiteral("sh"), {"-c", c.script}, folder.path(), 60000, c.bound);
        EXPECT_EQ(r.overrun, c.overrun) << c.name << ": " << r.reason().toStdString();
        EXPECT_FALSE(r.timedOut) << c.name;
        EXPECT_TRUE(r.reason().startsWith(c.reason)) << c.name << ": " << r.reason().toStdString();
        EXPECT_EQ(r.finished(), c.overrun == ToolResult::Overrun::None) << c.name;
        qint64 written = 0;
        for (const QFileInfo& file : QDir(folder.path()).entryInfoList(QDir::Files)) {
            if (file.fileName() == QLatin1String("before"))
                continue;
            written += file.size();
            EXPECT_LE(file.size(), c.bound.largestFile + 1) << c.name;
        }
        EXPECT_LE(written, 32 * 1024 * kKib) << c.name;
    }
}
