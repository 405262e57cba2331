// bookx pages BOOK: opens the book with the catalogue's loader for this build's platform section,
// in a scratch data folder, and prints its page files in page order, one a line, relative to the
// work folder. Exits with 1 and the reason when the book has no pages. A tool for tests and
// benchmarks, as zipx is for the ZIP library.
#include "catalogue/WorkFolder.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"
#include "catalogue/theComicPage.h"
#include "controls/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", QFile::encodeName(text).constData());
}

int pages(const QString& book)
{
    auto comic = std::make_shared<theComic>();
    comic->File = QFileInfo(book).absoluteFilePath();
    comic->dbRowID = 1;
    const auto loaded = modComicHandler::LoadComicFile(comic, false);
    if (!loaded) {
        printLine(stderr, QStringLiteral("bookx: no loader for ") + book);
        return 1;
    }
    if (loaded->Pages.empty()) {
        printLine(stderr, QStringLiteral("bookx: no pages in ") + book +
                              QStringLiteral(" (a damaged archive, a missing tool or no pictures)"));
        return 1;
    }
    const QDir work(QFileInfo(WorkFolder::pathFor(comic->dbRowID)).canonicalFilePath());
    for (const auto& page : loaded->Pages)
        printLine(stdout, work.relativeFilePath(page->TheFile));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The data folder lives in HOME: a scratch one keeps the user's own library out of it.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QCoreApplication application(argc, argv);
    if (argc != 3 || QByteArray(argv[1]) != "pages") {
        std::fputs("usage: bookx pages BOOK\n", stderr);
        return 2;
    }
    // A message for the user (an archive too large for the disk) is printed, not shown in a box.
    Prompt::setShower([](const QString& message) { printLine(stderr, QStringLiteral("bookx: ") + message); });
    return pages(QFile::decodeName(argv[2]));
}
