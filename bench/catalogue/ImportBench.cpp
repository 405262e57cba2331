// Importing a folder of books: 100 CBZ books of 20 photographic 1600 x 2400 JPEG pages (about
// 9 MB each) through PrepareImportFileList and DoImport of the import window, offscreen, into a
// fresh library, side by side with `unzip -o -qq` of the same books into a scratch folder, one
// book after the other, in the same run. Goal: the import takes at most 0.10x the unzip time.
//   catalogue_import_bench [books] [runs]     (default 100 and 3; needs ImageMagick, zip and unzip)
#include "BenchBooks.h"
#include "catalogue/frmImport.h"
#include "catalogue/modDB.h"
#include "catalogue/modDBImport.h"
#include "catalogue/theComic.h"
#include "controls/TolThumbnailView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

using namespace BenchBooks;

constexpr int kPagesPerBook = 20;
// Distinct pictures the books' pages are taken from; each book starts on another one.
constexpr int kPictures = 40;

// The books, each of 20 pages taken from the pictures in its own order, deflated as `zip` does by
// default.
QStringList makeBooks(const QString& folder, int count)
{
    const QString pictures = folder + QStringLiteral("/pictures");
    run(QStringLiteral(QUARVEL_SOURCE_DIR "/tools/bench/make-photo-pages.sh"),
        {pictures, QString::number(kPictures)});
    const QString books = folder + QStringLiteral("/books");
    QDir().mkpath(books);
    QStringList made;
    for (int b = 0; b < count; ++b) {
        const QString pages = folder + QStringLiteral("/book-pages");
        QDir(pages).removeRecursively();
        QDir().mkpath(pages);
        QStringList names;
        for (int p = 0; p < kPagesPerBook; ++p) {
            const int picture = (b * 7 + p * 3) % kPictures + 1;
            const QString name = QStringLiteral("%1.jpg").arg(p + 1, 2, 10, QLatin1Char('0'));
            QFile::link(QStringLiteral("%1/page-%2.jpg").arg(pictures).arg(picture, 4, 10, QLatin1Char('0')),
                        pages + QLatin1Char('/') + name);
            names << name;
        }
        const QString book = QStringLiteral("%1/Book %2.cbz").arg(books).arg(b + 1, 3, 10, QLatin1Char('0'));
        run(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), book} + names, pages);
        made << book;
    }
    return made;
}

// Lets the disk catch up with what the last measurement wrote, so that neither measurement pays
// for the other's writing.
void settle(const QString& scratch)
{
    QDir(scratch).removeRecursively();
    ::sync();
}

double timeUnzip(const QStringList& books, const QString& scratch)
{
    QDir().mkpath(scratch);
    QElapsedTimer clock;
    clock.start();
    for (const QString& book : books)
        run(QStringLiteral("unzip"),
            {QStringLiteral("-o"), QStringLiteral("-qq"), book, QStringLiteral("-d"), scratch});
    const double seconds = clock.nsecsElapsed() / 1e9;
    settle(scratch);
    return seconds;
}

// Imports the folder into a new library in a fresh data folder; returns the seconds and the number
// of books the library then holds.
double timeImport(const QString& folder, const QString& home, int* imported)
{
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    modDB::setWelcomeBook(home + QStringLiteral("/none.cbz"));
    modDB::InitDB();
    TolThumbnailView grid;
    grid.resize(612, 380);
    grid.show();
    frmImport::setHost({&grid, [&grid](const theComic& book, const QImage& cover) {
                            grid.AddNewPictureWithDBInfo(cover, book.Name, book.dbRowID);
                        }});

    QElapsedTimer clock;
    clock.start();
    frmImport* window = frmImport::instance();
    window->show();
    window->rootFolderItem = folder;
    window->PrepareImportFileList();
    window->DoImport();
    const double seconds = clock.nsecsElapsed() / 1e9;
    ::sync();

    QSqlQuery q(modDB::TheDB());
    *imported = q.exec(QStringLiteral("select count(*) from Comics")) && q.next() ? q.value(0).toInt() : 0;
    frmImport::setHost({});
    modDB::TheDB().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir base;
    const QStringList books = makeBooks(base.path(), count);
    qint64 bytes = 0;
    for (const QString& book : books)
        bytes += QFileInfo(book).size();
    const QString folder = QFileInfo(books.first()).absolutePath();

    std::vector<double> unzip, import;
    int imported = 0;
    timeUnzip(books, base.path() + QStringLiteral("/scratch")); // warm the page cache for both
    for (int i = 0; i < runs; ++i) {
        unzip.push_back(timeUnzip(books, base.path() + QStringLiteral("/scratch")));
        import.push_back(timeImport(folder, base.path() + QStringLiteral("/home"), &imported));
    }
    const double u = median(unzip), i = median(import);
    std::printf("%d CBZ books of %d pages, %.1f MB each (median of %d runs):\n", count, kPagesPerBook,
                bytes / 1e6 / count, runs);
    std::printf("  import (PrepareImportFileList + DoImport) %.2f s, %.1f books/s (%d imported)\n", i,
                count / i, imported);
    std::printf("  unzip -o -qq, book by book             %.2f s, %.1f books/s\n", u, count / u);
    std::printf("  ratio %.3fx (goal <= 0.10x)\n", i / u);
    return 0;
}
