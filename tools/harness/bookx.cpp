// bookx pages [--sums] BOOK: opens the book whole with the catalogue's loader for this build's
// platform section, in a scratch data folder, and prints its page files in the order a reader shows
// them, one a line, relative to the work folder.
// bookx read [--sums] BOOK: loads the book as a reader does (a ZIP book's first page first, the rest
// unpacked behind it), waits for every page in order, and prints the page files as bookx pages does.
// With --sums each line starts with the page file's SHA-256 and two blanks. Exits with 1 and the
// reason when the book has no pages. A tool for tests and benchmarks, as zipx is for the ZIP library.
#include "catalogue/WorkFolder.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"
#include "catalogue/theComicPage.h"
#include "controls/Prompt.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRow = 1;

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", QFile::encodeName(text).constData());
}

QString sha256Of(const QString& file)
{
    QFile page(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!page.open(QIODevice::ReadOnly) || !hash.addData(&page))
        return QStringLiteral("unreadable");
    return QString::fromLatin1(hash.result().toHex());
}

// Waits for every page of a book still unpacking, in page order, and for the unpacking's end; the
// pages it dropped or found are in the book once the queued changes have run. The changes may run
// during a wait, so the pages' files are named before the first one.
void waitForEveryPage(theComic& book)
{
    book.AlphebatizePages();
    QStringList files;
    for (const auto& page : book.Pages)
        files << page->TheFile;
    for (const QString& file : std::as_const(files))
        WorkFolder::waitForPage(kRow, file);
    WorkFolder::waitForFilling(kRow);
    QCoreApplication::processEvents();
}

int print(const QString& book, const std::shared_ptr<theComic>& loaded, bool sums)
{
    if (!loaded) {
        printLine(stderr, QStringLiteral("bookx: no loader for ") + book);
        return 1;
    }
    if (loaded->Pages.empty()) {
        printLine(stderr, QStringLiteral("bookx: no pages in ") + book +
                              QStringLiteral(" (a damaged archive, a missing tool or no pictures)"));
        return 1;
    }
    loaded->AlphebatizePages();
    const QDir work(QFileInfo(WorkFolder::pathFor(kRow)).canonicalFilePath());
    for (const auto& page : loaded->Pages) {
        const QString path = work.relativeFilePath(page->TheFile);
        printLine(stdout, sums ? sha256Of(page->TheFile) + QStringLiteral("  ") + path : path);
    }
    return 0;
}

int run(const QString& command, const QString& book, bool sums)
{
    auto comic = std::make_shared<theComic>();
    comic->File = QFileInfo(book).absoluteFilePath();
    comic->dbRowID = kRow;
    if (command == QLatin1String("pages"))
        return print(book, modComicHandler::LoadComicFile(comic, false), sums);
    const auto loaded = modComicHandler::LoadComicFileToRead(comic, /*bookmark=*/0);
    if (loaded)
        waitForEveryPage(*loaded);
    return print(book, loaded, sums);
}

} // namespace

int main(int argc, char** argv)
{
    // The data folder lives in HOME: a scratch one keeps the user's own library out of it.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool sums = arguments.removeAll(QStringLiteral("--sums")) > 0;
    if (arguments.size() != 2 || !QStringList{"pages", "read"}.contains(arguments[0])) {
        std::fputs("usage: bookx pages|read [--sums] BOOK\n", stderr);
        return 2;
    }
    // A message for the user (an archive too large for the disk) is printed, not shown in a box.
    Prompt::setShower([](const QString& message) { printLine(stderr, QStringLiteral("bookx: ") + message); });
    return run(arguments[0], arguments[1], sums);
}
