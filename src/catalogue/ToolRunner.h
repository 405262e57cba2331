#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a run of a tool may write: no file past the largest size, and its working folder no more
// than the total, counted from what the folder held when the run started. A negative figure bounds
// nothing. A tool that unpacks an archive runs under what the archive declares, so a member that
// inflates past its declared size cannot fill the disk.
struct WriteBound
{
    qint64 largestFile = -1;
    qint64 total = -1;

    // What a tool with nothing declared to go by may write: a PDF tool rendering a page or the
    // text of a book. No real book comes near it.
    static WriteBound fixed();
};

// What became of one run of an outside tool.
struct ToolResult
{
    QString program;     // as it was given to the runner
    int timeLimitMs = 0; // the time limit it ran under
    WriteBound bound;    // what it was allowed to write
    bool started = false;
    QString startError;     // why it did not start (the process's own error text)
    bool timedOut = false;  // killed at its time limit; the run counts as failed
    bool stopped = false;   // stopped, or never started: the program quits or its work is cancelled
    bool cancelled = false; // stopped as its work is cancelled (WorkStops::FolderStop), not by the quit
    bool crashed = false;   // ended by a signal
    int signal = 0;         // the signal that ended a crashed run
    int exitCode = -1;      // -1 unless the tool exited by itself
    // Stopped for writing past its bound: a file past the largest size allowed, or its working
    // folder past the total. The run counts as failed.
    enum class Overrun
    {
        None,
        File,
        Total
    };
    Overrun overrun = Overrun::None;
    qint64 written = 0; // how much its working folder grew, when the total was watched
    QByteArray output;  // standard output
    QByteArray errors;  // standard error

    // The tool ran to its own end (whatever its exit code says). One ended by a signal did not: what
    // it left behind may stop anywhere, so the run counts as failed.
    bool finished() const { return started && !timedOut && !stopped && !crashed && overrun == Overrun::None; }
    // Ran to its end with exit code 0. Many tools exit 0 on failure too, so callers still check
    // what the tool printed or made.
    bool exitedCleanly() const { return finished() && exitCode == 0; }
    // The last non-empty line the tool wrote to standard error: where tools say what went wrong.
    QString lastErrorLine() const;
    // The first such line: where a tool that goes on after an error names it first.
    QString firstErrorLine() const;
    // Why the run did not end cleanly, for the log: the program could not start (not installed, not
    // executable), was stopped at its time limit or for writing past its bound, was ended by a
    // signal or exited with a failure code, with the tool's last error line where it wrote one.
    // Empty for a clean run.
    QString reason() const;
};

// Time limits for each kind of run, in milliseconds. A tool that has not ended by then is killed.
namespace ToolTimeouts {
inline constexpr int kPageCount = 60 * 1000;
inline constexpr int kListing = 60 * 1000; // an archive's table of members, read before unpacking it
inline constexpr int kPageRender = 2 * 60 * 1000;
inline constexpr int kPdfToText = 2 * 60 * 1000;  // a long book's text on a slow disk
inline constexpr int kGreyPages = 10 * 60 * 1000; // one run of mogrify over a batch of large pages
inline constexpr int kDesktopPicture = 30 * 1000; // one setting written by the desktop's tool
// The limit for unpacking (and listing) a book of the given size: 20 s plus 2 s per MB, at most
// 10 minutes. A tool can spin for ever on a tiny hostile archive; such a book fails within seconds
// while a large one on a slow disk still has its time.
int unpackTimeLimit(qint64 bookBytes);
} // namespace ToolTimeouts

// Runs outside tools: a program and its argument list, never a shell, standard input closed, in a
// working folder, within a time limit. One runner serves the whole program; tests put a recording
// fake in its place.
class ToolRunner
{
public:
    virtual ~ToolRunner() = default;

    virtual ToolResult run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                           int timeoutMs, const WriteBound& bound = {}) = 0;

    // The runner in use: the real one unless a test has set another.
    static ToolRunner& current();
    // Puts a runner in place (not owned); nullptr restores the real one.
    static void setCurrent(ToolRunner* runner);
};
