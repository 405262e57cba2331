#include "reader/PagePrinter.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/Pictures.h"
#include "catalogue/theComic.h"
#include "reader/PageCache.h"
#include "reader/PrintProgress.h"
#include "reader/PrinterDialog.h"

#include <QPainter>
#include <QPrinter>

#include <functional>

namespace PagePrinter {

namespace {

// Page pictures are placed pixel for point, as the sheet's height is counted in points.
constexpr int kSheetResolution = 72;

using Printed = std::function<void(int sheet)>;

QString printerName(const QPrinter& printer)
{
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

// Draws one page file to a sheet, on the calling thread; printed is told each sheet's index.
void printOn(QPrinter& printer, theComic& book, const QStringList& files, const Printed& printed)
{
    QImage page = PageCache::readPage(book, files.first());
    // A lone page would come out as an empty sheet; within a book the sheet keeps the pages after
    // it on their own sheets.
    if (page.isNull() && files.size() == 1) {
        qCWarning(lcReader) << "Nothing printed: the page cannot be read:" << files.first();
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcReader) << "Nothing printed: the printer could not be started:" << printerName(printer);
        return;
    }
    const int height = printer.height();
    for (int i = 0; i < files.size(); ++i) {
        // Each page is decoded into the memory of the one before: fresh memory for every page
        // costs more than decoding it.
        if (i > 0)
            page = PageCache::readPage(book, files[i], std::move(page));
        const QImage sheet = modDB::ScaleComicPageTo(page, height);
        if (!sheet.isNull())
            painter.drawImage(QPoint(0, 0), sheet);
        if (i < files.size() - 1 && !printer.newPage()) {
            qCWarning(lcReader) << "Printing stopped after sheet" << i + 1 << "of" << files.size() << "on"
                                << printerName(printer);
            break;
        }
        printed(i);
    }
    painter.end();
    if (printer.printerState() == QPrinter::Error)
        qCWarning(lcReader) << "Printing failed on" << printerName(printer);
}

// The printer dialog, for a printer with the platform's defaults; false when the user cancelled.
bool askForPrinter(QPrinter& printer)
{
    if (!PrinterDialog::exec(printer))
        return false;
    printer.setResolution(kSheetResolution);
    return true;
}

// Prints the files on a worker while this thread waits.
void print(QPrinter& printer, theComic& book, const QStringList& files, const Printed& printed)
{
    BackgroundWork::run([&] { printOn(printer, book, files, printed); });
}

} // namespace

// The book is taken by value, as are the others below: its reader may close during the wait, and
// the pages being printed are still read from the book.
void PrintBook(std::shared_ptr<theComic> book)
{
    if (!book || book->Pages.empty())
        return;
    QPrinter printer;
    if (!askForPrinter(printer))
        return;
    QStringList files;
    for (const auto& page : book->Pages)
        files << page->TheFile;
    PrintProgress progress(int(files.size()));
    print(printer, *book, files, [&progress](int sheet) { progress.sheetPrinted(sheet); });
    progress.finish();
}

void PrintPage(std::shared_ptr<theComic> book, int index)
{
    if (!book || index < 0 || index >= static_cast<int>(book->Pages.size()))
        return;
    QPrinter printer;
    if (!askForPrinter(printer))
        return;
    print(printer, *book, {book->Pages[index]->TheFile}, [](int) {});
}

} // namespace PagePrinter
