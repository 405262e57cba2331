#include "Bookx.h"

#include "catalogue/PageFile.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/WorkStops.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"
#include "catalogue/theComicPage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kRow = Bookx::kRow;

QString sha256Of(const QString& file)
{
    QFile page(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!page.open(QIODevice::ReadOnly) || !hash.addData(&page))
        return QStringLiteral("unreadable");
    return QString::fromLatin1(hash.result().toHex());
}

// Waits for every page's file in page order as a reader waits for it (a PDF page's file rendered,
// any other unpacked), then for the unpacking's end; the pages it dropped or found are in the book
// once the queued changes have run. The changes may run during a wait, so the pages' files are
// named before the first one. Once a signal has stopped the work, the page whose making it cut
// short is the last waited for: it has logged why, and each page after it would log it again.
void awaitEveryPageFile(theComic& book)
{
    book.AlphebatizePages();
    QStringList files;
    for (const auto& page : book.Pages)
        files << page->TheFile;
    for (const QString& file : std::as_const(files)) {
        if (PageFile::await(book, file) == PageFile::State::CutShort && WorkStops::stopping())
            break;
    }
    WorkFolder::waitForFilling(kRow);
    QCoreApplication::processEvents();
}

Bookx::Output pagesOf(const QString& book, const std::shared_ptr<theComic>& loaded, bool sums)
{
    Bookx::Output output;
    output.exitCode = 1;
    if (!loaded) {
        output.error = QStringLiteral("bookx: no loader for ") + book;
        return output;
    }
    if (loaded->Pages.empty()) {
        // What became of the book's file or its work folder, where that left the loaders nothing;
        // else what might have.
        const QString what = loaded->folderOutcome.what();
        output.error = QStringLiteral("bookx: no pages in ") + book +
                       (what.isEmpty() ? QStringLiteral(" (a damaged archive, a missing tool or no pictures)")
                                       : QStringLiteral(": ") + what);
        return output;
    }
    output.exitCode = 0;
    loaded->AlphebatizePages();
    const QDir work(QFileInfo(WorkFolder::pathFor(kRow)).canonicalFilePath());
    for (const auto& page : loaded->Pages) {
        const QString path = work.relativeFilePath(page->TheFile);
        output.lines << (sums ? sha256Of(page->TheFile) + QStringLiteral("  ") + path : path);
    }
    return output;
}

} // namespace

Bookx::Output Bookx::run(const QString& command, const QString& book, bool sums)
{
    auto comic = std::make_shared<theComic>();
    comic->File = QFileInfo(book).absoluteFilePath();
    comic->dbRowID = kRow;
    const auto loaded = command == QLatin1String("pages")
                            ? modComicHandler::LoadComicFile(comic, false)
                            : modComicHandler::LoadComicFileToRead(comic, /*bookmark=*/0);
    if (loaded)
        awaitEveryPageFile(*loaded);
    return pagesOf(book, loaded, sums);
}
