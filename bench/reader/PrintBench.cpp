// Print Book of a 500-page book of photographic 1600 x 2400 JPEG pages to a PDF file: the peak
// resident memory of the process that prints, beside the floor measured in the same run, the peak
// of a process that merely decodes the same 500 pages once (each picture dropped before the next).
// Printing draws every page scaled to the sheet's height, one at a time, and keeps none, so its
// peak should sit near the floor's whatever the book's length. Each figure comes from a process of
// its own, so neither inherits the other's peak.
// Needs ImageMagick's convert (the shared page generator) and pdfinfo.
//   print_bench [page folder]   (made once and reused; default: a folder in the temp folder)
#include "ProcessMemory.h"
#include "catalogue/theComic.h"
#include "reader/PageCache.h"
#include "reader/PagePrinter.h"
#include "reader/PrinterDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kDistinctPages = 24;
constexpr int kBookPages = 500;

// The book's page files: the shared generator's distinct pages, copied in turn, made once.
QStringList bookPages(const QString& folder)
{
    const QDir distinct(QDir(folder).filePath(QStringLiteral("distinct")));
    if (!distinct.exists(QStringLiteral("page-%1.jpg").arg(kDistinctPages, 4, 10, QLatin1Char('0')))) {
        std::printf("making the pages...\n");
        std::fflush(stdout);
        QProcess::execute(QStringLiteral(QUARVEL_SOURCE_DIR "/tools/bench/make-photo-pages.sh"),
                          {distinct.path(), QString::number(kDistinctPages)});
    }
    const QDir book(QDir(folder).filePath(QStringLiteral("book")));
    QDir().mkpath(book.path());
    QStringList files;
    for (int i = 0; i < kBookPages; ++i) {
        const QString file = book.filePath(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFile::exists(file))
            QFile::copy(
                distinct.filePath(
                    QStringLiteral("page-%1.jpg").arg(i % kDistinctPages + 1, 4, 10, QLatin1Char('0'))),
                file);
        files << file;
    }
    return files;
}

void floorRun(const QStringList& files)
{
    const long before = statusMegabytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    int decoded = 0;
    for (const QString& file : files)
        decoded += PageCache::decodePage(file).isNull() ? 0 : 1;
    std::printf("floor: decode each page once   peak RSS %4ld MB  (%ld MB before)  %d pages in %.1f s\n",
                statusMegabytes("VmHWM:"), before, decoded, clock.elapsed() / 1000.0);
}

int sheetsIn(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(-1);
    const auto match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.readAllStandardOutput());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

void printRun(const QStringList& files)
{
    auto book = std::make_shared<theComic>();
    book->Name = QStringLiteral("Bench");
    book->BookType = BookTypeComic;
    for (const QString& file : files)
        book->AddPageFromFile(file);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("book.pdf"));
    PrinterDialog::setAsker([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    const long before = statusMegabytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    PagePrinter::PrintBook(book);
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("Print Book to a PDF file       peak RSS %4ld MB  (%ld MB before)  %d sheets in %.1f s, "
                "%lld MB of PDF\n",
                statusMegabytes("VmHWM:"), before, sheetsIn(pdf), seconds,
                QFileInfo(pdf).size() / (1024 * 1024));
}

// This program again, in a process of its own, running one of the two figures.
void child(const QString& mode, const QString& folder)
{
    std::fflush(stdout);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(), {mode, folder});
    process.waitForFinished(-1);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QStringList rest = arguments.filter(QRegularExpression(QStringLiteral("^[^-]")));
    const QString folder = rest.value(0, QDir::temp().filePath(QStringLiteral("quarvel-print-bench")));
    const QStringList files = bookPages(folder);
    if (arguments.contains(QStringLiteral("--floor"))) {
        floorRun(files);
        return 0;
    }
    if (arguments.contains(QStringLiteral("--print"))) {
        printRun(files);
        return 0;
    }
    std::printf("Book: %d pages, %d distinct 1600 x 2400 photographic JPEGs in turn; sheets of the default "
                "paper at 72 points to the inch\n",
                kBookPages, kDistinctPages);
    child(QStringLiteral("--floor"), folder);
    child(QStringLiteral("--print"), folder);
    return 0;
}
