// The text reader on books at its bounds (BookText::kMostBytes, BookText::kMostLines), and on a book
// of 4 MB with no place to break a line: for each, the read and decode of its text on the reader's
// worker; the whole open in the text reader, to its text set and painted, and the longest time the
// window's thread went without coming back to its event loop meanwhile (the longest the windows, a
// close or the quit wait); then a resize, which lays out every line again, the turn to a bookmark
// in the middle of the book, as the resume step makes it, and a resize back with that place at the
// top, with how many characters it moved the place the refresh stores. Each run is a process of
// its own with its peak resident memory. Beside them Qt's own view given the same text: the file
// read whole and decoded, set in a bare QPlainTextEdit in one call, painted and resized; it is not
// run on the book with no place to break, which it lays out for many minutes. Goal: every peak
// under 1024 MB; the read within a second; every hold well under a second.
//   text_bench
#include "../BenchFigures.h"
#include "../BenchSandbox.h"
#include "ProcessMemory.h"
#include "catalogue/theComic.h"
#include "controls/ReaderPrefs.h"
#include "reader/BookText.h"
#include "reader/frmReaderText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr long kGoalMegabytes = 1024;

// A book at the bounds, and what it is made of.
struct Book
{
    const char* file;
    const char* shape;
    QByteArray line;  // repeated to fill the book
    qint64 lineCount; // -1: as many as the byte bound takes
    bool macRoman;    // the book is Mac Roman, so that the UTF-8 decode fails at its end
    bool bare = true; // Qt's own view is run on it
};

// Prose as a plain-text e-book lays it out, hard-wrapped near 70 columns.
const QByteArray kProse = "It was the best of times, it was the worst of times, it was the age of\n";
// The same unwrapped, as many e-books come: a paragraph of 2,500 characters to each line.
const QByteArray kUnwrapped = QByteArray(kProse).replace('\n', ' ').repeated(35) + '\n';

const Book kBooks[] = {
    {"prose.txt", "UTF-8 prose, 70-column lines, as large as may be", kProse, -1, false},
    {"roman.txt", "Mac Roman prose, as large as may be", kProse, -1, true},
    {"unwrapped.txt", "unwrapped prose, as large as may be", kUnwrapped, -1, false},
    {"lines.txt", "as many lines as may be, as long as may be",
     QByteArray(BookText::kMostBytes / BookText::kMostLines - 1, 'w') + '\n', BookText::kMostLines, false},
    {"empty.txt", "as many empty lines as may be", "\n", BookText::kMostLines, false},
    {"unbroken.txt", "4 MB with no place to break a line", QByteArray(4 * 1024 * 1024, 'w'), 1, false, false},
};

// Writes the book into the folder; its path.
QString made(const QDir& folder, const Book& book)
{
    const QString path = folder.filePath(QLatin1String(book.file));
    const qint64 lines = book.lineCount >= 0 ? book.lineCount : BookText::kMostBytes / book.line.size();
    QByteArray bytes = book.line.repeated(lines);
    // Last, a byte that is no UTF-8: the whole book is decoded before it fails.
    if (book.macRoman)
        bytes.back() = '\x8e';
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Waits until the window has painted what it shows now.
void paint(QWidget* view)
{
    view->repaint();
    QCoreApplication::processEvents();
}

// The time of the work in ms, for a key of its own.
void timed(const char* key, const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    std::printf("%s=%.0f\n", key, msSince(clock));
}

// Opens the text in the view (the time as "open"), then resizes the view (as "resize"), and prints
// the peak memory.
void openAndResize(QWidget* window, QPlainTextEdit* view, const std::function<void()>& open)
{
    window->resize(486, 457);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("the window never showed");
    timed("open", [&] {
        open();
        paint(view->viewport());
    });
    timed("resize", [&] {
        window->resize(1200, 900);
        paint(view->viewport());
    });
    std::printf("peak=%ld\n", statusMegabytes("VmHWM:"));
}

void readRun(const QString& path)
{
    timed("read", [&path] {
        if (BookText::read(path).result().value_or(QString()).isEmpty())
            qFatal("no text read");
    });
    std::printf("peak=%ld\n", statusMegabytes("VmHWM:"));
}

// Runs the start step and the event loop until the text is set, and prints the longest time the
// window's thread went meanwhile without coming back to its event loop (as "hold"), as a timer that
// would fire every millisecond sees it.
void openWatchingTheLoop(frmReaderText* reader)
{
    QElapsedTimer clock;
    clock.start();
    double last = 0;
    double longest = 0;
    QEventLoop shown;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double now = msSince(clock);
        longest = std::max(longest, now - last);
        last = now;
        if (reader->Timer2->isActive())
            shown.quit();
    });
    beat.start();
    reader->Timer1_Action();
    shown.exec();
    std::printf("hold=%.0f\n", longest);
}

void openRun(const QString& path)
{
    modPrefs::prefeBookTextSize = 13;
    auto book = std::make_shared<theComic>();
    book->Name = QFileInfo(path).completeBaseName();
    book->File = path;
    book->BookType = BookTypeText;
    auto* reader = new frmReaderText;
    reader->myBook = book;
    reader->Timer1->stop();
    openAndResize(reader, reader->txtBook, [reader] { openWatchingTheLoop(reader); });
    // The resume step's turn to a bookmark in the middle of the book, never shown before.
    timed("resume", [reader] {
        reader->setTopLine(reader->lineOfPosition(reader->txtBook->document()->characterCount() / 2));
        paint(reader->txtBook->viewport());
    });
    // The window made narrow again with that place at the top, and how far the resize moved the
    // position the refresh stores as the bookmark.
    const int place = reader->positionOfLine(reader->topLine());
    timed("kept", [reader] {
        reader->resize(486, 457);
        paint(reader->txtBook->viewport());
    });
    std::printf("moved=%d\n", reader->positionOfLine(reader->topLine()) - place);
}

// Qt's own view given the same text, decoded at once as the reader decodes it.
void bareRun(const QString& path)
{
    QPlainTextEdit view;
    openAndResize(&view, &view, [&view, &path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        const QByteArray bytes = file.readAll();
        QStringDecoder utf8(QStringConverter::Utf8);
        QString text = utf8(bytes);
        if (utf8.hasError())
            text = QString::fromLatin1(bytes);
        view.setPlainText(text);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    sandboxForBench(home.path());
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 2) {
        const QString& mode = arguments[0];
        if (mode == QLatin1String("--read"))
            readRun(arguments[1]);
        else if (mode == QLatin1String("--open"))
            openRun(arguments[1]);
        else
            bareRun(arguments[1]);
        return 0;
    }
    const QTemporaryDir books;
    const QDir folder(books.path());
    std::printf("Books at the bounds: %lld bytes, %lld lines; peak goal %ld MB\n",
                static_cast<long long>(BookText::kMostBytes), static_cast<long long>(BookText::kMostLines),
                kGoalMegabytes);
    std::printf("%-46s %19s | %68s | %28s\n", "", "read", "the text reader", "Qt's own view");
    std::printf("%-46s %9s %9s | %9s %9s %9s %9s %9s %9s %8s | %9s %9s %8s\n", "book", "ms", "peak MB",
                "open ms", "hold ms", "resize ms", "resume ms", "back ms", "moved", "peak MB", "open ms",
                "resize ms", "peak MB");
    for (const Book& book : kBooks) {
        const QString path = made(folder, book);
        const QString self = QCoreApplication::applicationFilePath();
        const auto read = runChild(self, {QStringLiteral("--read"), path});
        const auto open = runChild(self, {QStringLiteral("--open"), path});
        const auto bare =
            book.bare ? runChild(self, {QStringLiteral("--bare"), path}) : QMap<QString, QString>();
        // A figure of a run, "-" for one not run.
        const auto figure = [](const QMap<QString, QString>& run, const char* key) {
            return run.value(QLatin1String(key), QStringLiteral("-")).toLocal8Bit();
        };
        std::printf("%-46s %9s %9s | %9s %9s %9s %9s %9s %9s %8s | %9s %9s %8s\n", book.shape,
                    figure(read, "read").constData(), figure(read, "peak").constData(),
                    figure(open, "open").constData(), figure(open, "hold").constData(),
                    figure(open, "resize").constData(), figure(open, "resume").constData(),
                    figure(open, "kept").constData(), figure(open, "moved").constData(),
                    figure(open, "peak").constData(), figure(bare, "open").constData(),
                    figure(bare, "resize").constData(), figure(bare, "peak").constData());
        std::fflush(stdout);
    }
    return 0;
}
