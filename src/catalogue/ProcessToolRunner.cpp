#include "catalogue/ProcessToolRunner.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"

#include <QProcess>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// How long a killed tool is given to be reaped.
constexpr int kReapMs = 5000;

// One run from start to end, blocking the calling thread.
ToolResult runHere(const QString& program, const QStringList& arguments, const QString& workingFolder,
                   int timeoutMs)
{
    ToolResult result;
    result.program = program;
    result.timeLimitMs = timeoutMs;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    process.setChildProcessModifier([] { ::setsid(); });
#endif
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        result.startError = process.errorString();
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished(kReapMs);
    }
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    if (result.timedOut)
        return result;
    if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    } else {
        result.crashed = true;
        result.signal = process.exitCode(); // a crashed process's exit code is its signal
    }
    return result;
}
} // namespace

ToolResult ProcessToolRunner::run(const QString& program, const QStringList& arguments,
                                  const QString& workingFolder, int timeoutMs)
{
    const ToolResult result =
        BackgroundWork::run([=] { return runHere(program, arguments, workingFolder, timeoutMs); });
    if (!result.exitedCleanly())
        qCDebug(lcCatalogue).noquote() << result.reason();
    return result;
}
