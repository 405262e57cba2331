#include "catalogue/ProcessToolRunner.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/NativePath.h"
#include "catalogue/WorkStops.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {
// How long a killed tool is given to be reaped.
constexpr int kReapMs = 5000;
// How often a run looks whether the program quits, and a bounded run's working folder is measured.
// The system holds each file to its size, so between two looks a tool can only add more files.
constexpr int kWatchMs = 50;

// The regular files under a folder with their sizes; links are neither followed nor counted.
using FileSizes = std::unordered_map<std::string, qint64>;
FileSizes filesUnder(const QString& folder)
{
    namespace fs = std::filesystem;
    FileSizes files;
    std::error_code ec;
    for (fs::recursive_directory_iterator
             it(NativePath::fromQString(folder), fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (!fs::is_regular_file(it->symlink_status(sizeError)))
            continue;
        const auto size = it->file_size(sizeError);
        if (!sizeError)
            files.emplace(it->path().native(), qint64(size));
    }
    return files;
}

// How a run's working folder grew: the bytes added, and whether a file it wrote went past the
// largest size allowed.
class FolderWatch
{
public:
    FolderWatch(const QString& folder, const WriteBound& bound)
        : m_folder(folder), m_bound(bound), m_before(filesUnder(folder))
    {
        for (const auto& [path, size] : m_before)
            m_bytesBefore += size;
    }

    void measure(ToolResult& result) const
    {
        qint64 bytes = 0;
        for (const auto& [path, size] : filesUnder(m_folder)) {
            bytes += size;
            const auto before = m_before.find(path);
            const bool written = before == m_before.end() || before->second != size;
            if (written && m_bound.largestFile >= 0 && size > m_bound.largestFile)
                result.overrun = ToolResult::Overrun::File;
        }
        result.written = bytes - m_bytesBefore;
        if (m_bound.total >= 0 && result.written > m_bound.total)
            result.overrun = ToolResult::Overrun::Total;
    }

private:
    const QString m_folder;
    const WriteBound m_bound;
    const FileSizes m_before;
    qint64 m_bytesBefore = 0;
};

#ifdef Q_OS_UNIX
// Runs in the child between fork and exec, so it makes only async-signal-safe calls. The tool
// gets no controlling terminal, and under a file bound no file it writes grows more than one byte
// past the largest size allowed: a file of exactly that size is honest, one byte more tells the
// overrun. The system ends the tool with SIGXFSZ there, unless the tool handles the signal and
// only sees its write fail; either way it leaves no core file behind.
void limitChild(qint64 largestFile)
{
    ::setsid();
    if (largestFile < 0)
        return;
    rlimit fileLimit{};
    ::getrlimit(RLIMIT_FSIZE, &fileLimit);
    const rlim_t allowed =
        largestFile == std::numeric_limits<qint64>::max() ? rlim_t(largestFile) : rlim_t(largestFile) + 1;
    fileLimit.rlim_cur = fileLimit.rlim_max = std::min(allowed, fileLimit.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &fileLimit);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGXFSZ, SIG_DFL);
}
#endif

// The program's environment, but for the locale: every tool runs in C.UTF-8 (on every system
// this runs on), whatever the program's own. In the POSIX locale bsdtar cannot even list a book's
// non-ASCII names, and the tools' output is read as UTF-8.
QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

// Ends the tool and whatever it started: it leads a process group of its own (setsid), which goes
// with it.
void killTool(QProcess& process)
{
#ifdef Q_OS_UNIX
    if (const qint64 group = process.processId(); group > 0)
        ::kill(-pid_t(group), SIGKILL);
#endif
    process.kill();
    process.waitForFinished(kReapMs);
}

// Whether the run is to stop, marked so: the program quits, or the work in its folder is cancelled.
bool markedStopped(const QString& workingFolder, ToolResult& result)
{
    const WorkStops::Stopping stopping = WorkStops::stoppingFor(workingFolder);
    result.stopped = stopping != WorkStops::Stopping::No;
    result.cancelled = stopping == WorkStops::Stopping::Cancel;
    return result.stopped;
}

// Whether the run was cut short: at its time limit, for writing past its bound, or as the program
// quits or its work is cancelled.
bool cutShort(const ToolResult& result)
{
    return result.timedOut || result.stopped || result.overrun != ToolResult::Overrun::None;
}

// Waits for the tool to end within its time limit, measuring its working folder meanwhile when it
// runs under a bound; a tool past either, or still running when the program quits or its work is
// cancelled, is killed.
void waitWatching(QProcess& process, const QString& workingFolder, ToolResult& result,
                  const std::optional<FolderWatch>& watch)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = result.timeLimitMs - clock.elapsed();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        if (process.waitForFinished(int(std::min<qint64>(left, kWatchMs))) ||
            process.state() == QProcess::NotRunning)
            break;
        if (markedStopped(workingFolder, result))
            break;
        if (!watch)
            continue;
        watch->measure(result);
        if (result.overrun != ToolResult::Overrun::None)
            break;
    }
    if (cutShort(result))
        killTool(process);
    else if (watch)
        watch->measure(result); // what it wrote in its last moments counts too
}

// One run from start to end, blocking the calling thread, which is always a worker: run hands it
// one on the window's thread. Its waits for the tool (in steps, so that a quit or a cancel is seen
// at once) and for the killed tool's end hold that worker only, and nothing else waits on them.
ToolResult runHere(const QString& program, const QStringList& arguments, const QString& workingFolder,
                   int timeoutMs, const WriteBound& bound)
{
    ToolResult result;
    result.program = program;
    result.timeLimitMs = timeoutMs;
    result.bound = bound;
    if (markedStopped(workingFolder, result))
        return result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(toolEnvironment());
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    // The folder as it was is taken before the tool starts: what a quick tool writes at once is its
    // own too.
    const bool bounded = (bound.total >= 0 || bound.largestFile >= 0) && !workingFolder.isEmpty();
    const std::optional<FolderWatch> watch =
        bounded ? std::make_optional<FolderWatch>(workingFolder, bound) : std::nullopt;
#ifdef Q_OS_UNIX
    process.setChildProcessModifier([largestFile = bound.largestFile] { limitChild(largestFile); });
#endif
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        result.startError = process.errorString();
        return result;
    }
    result.started = true;
    waitWatching(process, workingFolder, result, watch);
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    if (cutShort(result))
        return result;
    if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
        return result;
    }
    result.crashed = true;
    result.signal = process.exitCode(); // a crashed process's exit code is its signal
#ifdef Q_OS_UNIX
    if (result.signal == SIGXFSZ && bound.largestFile >= 0)
        result.overrun = ToolResult::Overrun::File;
#endif
    return result;
}
} // namespace

ToolResult ProcessToolRunner::run(const QString& program, const QStringList& arguments,
                                  const QString& workingFolder, int timeoutMs, const WriteBound& bound)
{
    const ToolResult result = BackgroundWork::runStoppable(
        [=] { return runHere(program, arguments, workingFolder, timeoutMs, bound); });
    if (!result.exitedCleanly())
        qCDebug(lcCatalogue).noquote() << result.reason();
    return result;
}
