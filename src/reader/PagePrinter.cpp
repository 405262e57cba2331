#include "reader/PagePrinter.h"

#include "Logging.h"
#include "catalogue/Pictures.h"
#include "catalogue/theComic.h"
#include "reader/PageJob.h"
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

// Draws one page file to a sheet, on the calling thread; printed is told each sheet's index. A
// cancelled work prints no page after the one it was cancelled at.
void printOn(QPrinter& printer, PageWork& pages, const theComic& book, const QStringList& files,
             const Printed& printed)
{
    QImage page = pages.read(book, files.first());
    if (pages.cancelled())
        return;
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
        if (i > 0) {
            // Each page is decoded into the memory of the one before: fresh memory for every page
            // costs more than decoding it.
            page = pages.read(book, files[i], std::move(page));
            if (pages.cancelled())
                break;
            if (!printer.newPage()) {
                qCWarning(lcReader) << "Printing stopped after sheet" << i << "of" << files.size() << "on"
                                    << printerName(printer);
                break;
            }
        }
        const QImage sheet = modDB::ScaleComicPageTo(page, height);
        if (!sheet.isNull())
            painter.drawImage(QPoint(0, 0), sheet);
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

// Prints the files on a worker, this thread waiting as PageJob waits; `ended` runs once printing
// has ended. The printer goes with the work.
void print(std::shared_ptr<QPrinter> printer, const theComic& book, const QStringList& files,
           const Printed& printed, const PageJob::Waiting& waiting, std::function<void()> ended = {})
{
    PageJob::run(
        book,
        [printer = std::move(printer), files, printed](PageWork& pages, const theComic& fields) {
            printOn(*printer, pages, fields, files, printed);
        },
        waiting, std::move(ended));
}

} // namespace

// The book is taken by value, as are the others below: the reader may close while printing waits.
void PrintBook(std::shared_ptr<theComic> book)
{
    if (!book || book->Pages.empty())
        return;
    auto printer = std::make_shared<QPrinter>();
    if (!askForPrinter(*printer))
        return;
    QStringList files;
    for (const auto& page : book->Pages)
        files << page->TheFile;
    // The window's counts come from the worker; the window goes once printing has ended.
    auto progress = std::make_shared<PrintProgress>(int(files.size()));
    print(
        std::move(printer), *book, files,
        [counter = progress.get()](int sheet) { counter->sheetPrinted(sheet); },
        {QStringLiteral("Print Book"),
         QStringLiteral("Printing the book, each page as soon as it is ready.")},
        [progress] { progress->finish(); });
}

void PrintPage(std::shared_ptr<theComic> book, int index)
{
    if (!book || index < 0 || index >= static_cast<int>(book->Pages.size()))
        return;
    auto printer = std::make_shared<QPrinter>();
    if (!askForPrinter(*printer))
        return;
    print(std::move(printer), *book, {book->Pages[index]->TheFile}, [](int) {},
          {QStringLiteral("Print Page"), QStringLiteral("Printing the page as soon as it is ready.")});
}

} // namespace PagePrinter
