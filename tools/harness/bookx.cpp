// bookx pages [--sums] BOOK: opens the book whole with the catalogue's loader for this build's
// platform section, in a scratch data folder, renders a PDF book's pages, and prints its page files
// in the order a reader shows them, one a line, relative to the work folder.
// bookx read [--sums] BOOK: loads the book as a reader does (a ZIP book's first page first, the rest
// unpacked behind it), waits for every page in order as a reader does (a PDF page rendered), and
// prints the page files as bookx pages does.
// With --sums each line starts with the page file's SHA-256 and two blanks. Exits with 1 and the
// reason when the book has no pages: what became of its file or its work folder, when the load tells
// it. A tool for tests and benchmarks, as zipx is for the ZIP library.
// Stopped by a signal that would end it (SIGHUP, SIGINT, SIGTERM and the others SignalStop lists),
// during its work or while it prints, or by a write to a closed pipe (SIGPIPE), as in
// `bookx pages BOOK | head -1`, it leaves nothing in the temporary folder and exits with 128 and the
// signal's number; a signal its start left ignored (nohup's SIGHUP) stays ignored. Exits with 1
// and the reason when its lines cannot be written otherwise.
// For tests, BOOKX_UNPACK_HOLD holds its unpacking of a ZIP book, and its render of each page of a
// PDF book, until a signal stops its work or the test lets it go on (UnpackHold).
#include "Bookx.h"
#include "SignalStop.h"
#include "UnpackHold.h"

#include "controls/Prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

namespace {

// Writes the line whole to the file descriptor, unless a signal stops it; why it could not, or empty.
QString printLine(int file, const QString& text)
{
    return SignalStop::write(file, QFile::encodeName(text) + '\n');
}

// Prints the pages' lines, then the reason the book has none; stops at a line that cannot be
// written, or once a signal is caught. Why a line could not be written, or empty.
QString print(const Bookx::Output& output)
{
    for (const QString& line : output.lines) {
        if (const QString why = printLine(STDOUT_FILENO, line); !why.isEmpty() || SignalStop::caught())
            return why;
    }
    return output.error.isEmpty() ? QString() : printLine(STDERR_FILENO, output.error);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool sums = arguments.removeAll(QStringLiteral("--sums")) > 0;
    if (arguments.size() != 2 || !QStringList{"pages", "read"}.contains(arguments[0])) {
        std::fputs("usage: bookx pages|read [--sums] BOOK\n", stderr);
        return 2;
    }
    SignalStop signalStop;
    // The data folder lives in HOME: a scratch one keeps the user's own library out of it.
    const QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // A message for the user (an archive too large for the disk) is printed, not shown in a box.
    // One that cannot be written is lost, as a box nobody sees; the run goes on.
    Prompt::setShower(
        [](const QString& message) { printLine(STDERR_FILENO, QStringLiteral("bookx: ") + message); });
    const UnpackHold unpackHold;
    const Bookx::Output output = Bookx::run(arguments[0], arguments[1], sums);
    // What a stopped run found is no answer, and a signal while it is printed ends the printing.
    const QString unwritten = SignalStop::caught() ? QString() : print(output);
    if (!unwritten.isEmpty())
        printLine(STDERR_FILENO, QStringLiteral("bookx: the pages could not be written: ") + unwritten);
    if (SignalStop::caught())
        return signalStop.endTheWork();
    return unwritten.isEmpty() ? output.exitCode : 1;
}
