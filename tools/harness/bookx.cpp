// bookx pages [--sums] BOOK: opens the book whole with the catalogue's loader for this build's
// platform section, in a scratch data folder, renders a PDF book's pages, and prints its page files
// in the order a reader shows them, one a line, relative to the work folder.
// bookx read [--sums] BOOK: loads the book as a reader does (a ZIP book's first page first, the rest
// unpacked behind it), waits for every page in order as a reader does (a PDF page rendered), and
// prints the page files as bookx pages does.
// With --sums each line starts with the page file's SHA-256 and two blanks. Exits with 1 and the
// reason when the book has no pages. A tool for tests and benchmarks, as zipx is for the ZIP library.
// Stopped by SIGTERM or SIGINT, it leaves nothing in the temporary folder and exits with 128 and the
// signal's number.
#include "Bookx.h"
#include "SignalStop.h"

#include "controls/Prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", QFile::encodeName(text).constData());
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
    Prompt::setShower([](const QString& message) { printLine(stderr, QStringLiteral("bookx: ") + message); });
    const Bookx::Output output = Bookx::run(arguments[0], arguments[1], sums);
    // What a stopped run found is no answer.
    if (SignalStop::caught())
        return signalStop.endTheWork();
    for (const QString& line : output.lines)
        printLine(stdout, line);
    if (!output.error.isEmpty())
        printLine(stderr, output.error);
    return output.exitCode;
}
