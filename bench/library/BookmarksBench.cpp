// The library window's bookmarks list on a 30,000-book library of which 50 books are bookmarked,
// each with its book file and a 133 x 200 JPEG cover. Measured in one run, each figure the median
// (and 90th percentile) of many runs:
//   - the floor: the plain single select of the bookmarked rows through the same connection, and
//     that select with the existence test of each book's file that every refresh makes;
//   - the same select made to scan the table, as a library without the bookmark index would;
//   - one tick of the two-second refresh when nothing changed, alone and with a repaint of the
//     list;
//   - one tick after a reader moved one bookmark (a page turn with auto-bookmark on), with a repaint;
//   - one tick as a refresh that rebuilds the list and reads each painted row's bookmark and cover
//     again would cost (scan, existence tests, rebuild, a select and a cover decode per row).
// Goal: one select per tick and no file read or select per painted row, so that a tick with its
// repaint stays within a small multiple of the floor with its existence tests.
//   bookmarks_bench

#include "../BenchFigures.h"
#include "../BenchSandbox.h"
#include "catalogue/Covers.h"
#include "catalogue/Pictures.h"
#include "catalogue/modDB.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kBooks = 30000;
constexpr int kBookmarkEvery = 600; // 50 bookmarked books
constexpr int kRuns = 300;
const QString kSelect =
    QStringLiteral("select rowid, Name, FullPath, BookMark from Comics %1 WHERE BookMark > 0 ORDER BY rowid");

// A cover like the import's: 133 x 200, a gradient and a caption, so decoding it is real work.
QImage coverPicture(int n)
{
    QImage picture(133, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 2 + n * 40) & 0xff, (y + n * 17) & 0xff, (x * y + n) & 0xff));
    QPainter g(&picture);
    g.setPen(Qt::white);
    g.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Cover %1").arg(n));
    return picture;
}

// The rows in one transaction; only the bookmarked books get a book file and a cover, since the
// list looks at no other book's files.
QList<int> makeLibrary(const QString& home)
{
    modDB::InitDB();
    const QString books = home + QStringLiteral("/books");
    QDir().mkpath(books);
    QList<int> bookmarked;
    modDB::TheDB().transaction();
    QSqlQuery q(modDB::TheDB());
    q.prepare(QStringLiteral(
        "Insert into Comics (Name,FullPath,Publisher,Notes,PublishDate,BookMark) Values (?,?,?,?,?,?)"));
    for (int i = 1; i <= kBooks; ++i) {
        const bool marked = i % kBookmarkEvery == 0;
        const QString path = books + QStringLiteral("/Book %1.cbz").arg(i);
        q.addBindValue(QStringLiteral("Book %1 of the library").arg(i));
        q.addBindValue(path);
        q.addBindValue(QStringLiteral("Northwind Press"));
        q.addBindValue(i % 2 ? QStringLiteral("Collected edition, volume %1").arg(i % 40) : QString());
        q.addBindValue(QStringLiteral("19%1").arg(50 + i % 50));
        q.addBindValue(marked ? QVariant(i % 97 + 1) : QVariant());
        if (!q.exec())
            qFatal("cannot add a book");
        if (!marked)
            continue;
        const int rowId = q.lastInsertId().toInt();
        QFile book(path);
        if (!book.open(QIODevice::WriteOnly) || !modDB::WriteCoverFile(rowId, coverPicture(rowId), "JPEG"))
            qFatal("cannot write the files of book %d", rowId);
        bookmarked << rowId;
    }
    modDB::TheDB().commit();
    return bookmarked;
}

QString planOf(const QString& statement)
{
    QSqlQuery q(modDB::TheDB());
    QStringList steps;
    if (q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement)) {
        while (q.next())
            steps << q.value(3).toString();
    }
    return steps.join(QStringLiteral("; "));
}

// Reads every row of the select, and when asked tests that each book's file exists.
int selectRows(const QString& statement, bool testFiles = false)
{
    QSqlQuery q(modDB::TheDB());
    int rows = 0;
    if (!q.exec(statement))
        qFatal("select failed");
    while (q.next()) {
        q.value(0).toInt();
        q.value(1).toString();
        const QString path = q.value(2).toString();
        q.value(3).toInt();
        rows += !testFiles || QFileInfo(path).isFile();
    }
    return rows;
}

struct Figure
{
    double median;
    double p90;
};

// Runs the work kRuns times, the preparation outside the timing.
Figure measure(const std::function<void()>& work, const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        timer.start();
        work();
        times.push_back(msSince(timer));
    }
    return {percentile(times, 0.5), percentile(times, 0.9)};
}

// A tick of a refresh that rebuilds the list from a scan and reads each painted row's bookmark and
// cover again, into a plain list the same size.
void rebuildingTick(QListWidget& list, int paintedRows)
{
    QSqlQuery q(modDB::TheDB());
    if (!q.exec(QStringLiteral("select * from Comics NOT INDEXED WHERE BookMark > 0")))
        qFatal("select failed");
    list.clear();
    while (q.next()) {
        if (!QFileInfo(q.value(QStringLiteral("FullPath")).toString()).isFile())
            continue;
        auto* item = new QListWidgetItem(q.value(QStringLiteral("Name")).toString(), &list);
        item->setData(Qt::UserRole, q.value(QStringLiteral("rowid")).toInt());
    }
    for (int row = 0; row < std::min(paintedRows, list.count()); ++row) {
        const int rowId = list.item(row)->data(Qt::UserRole).toInt();
        modDB::GetBookMarkForComicRowID(rowId);
        modDB::ScaleComicPageTo(modDB::getThumbPicForRowID(rowId), 22);
    }
}

void printFigure(const char* name, Figure list, const char* note = "")
{
    std::printf("%-48s %10.3f %10.3f   %s\n", name, list.median, list.p90, note);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    sandboxForBench(home.path());
    QApplication app(argc, argv);

    std::fprintf(stderr, "making %d books...\n", kBooks);
    const QList<int> bookmarked = makeLibrary(home.path());

    frmMain* window = frmMain::instance();
    window->timerBookmarks->stop(); // the bench runs the ticks itself
    window->show();
    QApplication::processEvents();
    QWidget* viewport = window->listBookmarks->viewport();
    QImage surface(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    const int paintedRows = viewport->height() / 25 + 1;

    QElapsedTimer timer;
    timer.start();
    window->timerBookmarks_Action();
    viewport->render(&surface);
    const double firstMs = msSince(timer);
    if (window->listBookmarks->count() != bookmarked.size())
        qFatal("the list shows %d books, not %d", int(window->listBookmarks->count()),
               int(bookmarked.size()));

    const QString indexed = kSelect.arg(QString());
    const QString scanning = kSelect.arg(QStringLiteral("NOT INDEXED"));
    const Figure floor = measure([&] { selectRows(indexed); });
    const Figure floorTested = measure([&] { selectRows(indexed, /*testFiles=*/true); });
    const Figure scan = measure([&] { selectRows(scanning); });
    const Figure tick = measure([&] { window->timerBookmarks_Action(); });
    const Figure tickPaint = measure([&] {
        window->timerBookmarks_Action();
        viewport->render(&surface);
    });
    int page = 1000;
    const Figure moved = measure(
        [&] {
            window->timerBookmarks_Action();
            viewport->render(&surface);
        },
        [&] { modDB::AddUpdateBookmark(bookmarked[3], ++page); });
    QListWidget plain;
    plain.resize(viewport->size());
    const Figure rebuilding = measure([&] { rebuildingTick(plain, paintedRows); });

    std::printf("%d books, %d bookmarked (each with a 133x200 JPEG cover), list %dx%d (%d rows painted), "
                "%d runs per figure\n",
                kBooks, int(bookmarked.size()), viewport->width(), viewport->height(), paintedRows, kRuns);
    std::printf("bookmark select plan: %s\n\n", qPrintable(planOf(indexed)));
    std::printf("%-48s %10s %10s\n", "figure (ms)", "median", "p90");
    printFigure("floor: the plain select of the bookmarked rows", floor);
    printFigure("  + the existence test of each book's file", floorTested, "(every refresh makes them)");
    printFigure("  the same select scanning the table", scan, "(a library without the index)");
    printFigure("refresh tick, nothing changed", tick);
    printFigure("refresh tick + repaint of the list", tickPaint);
    printFigure("  after a reader moved one bookmark", moved);
    printFigure("rebuilding tick, bookmark+cover read per row", rebuilding,
                "(rebuild, a select and a decode per painted row)");
    std::printf("%-48s %10.3f %10s   (covers decoded once)\n", "first refresh + paint", firstMs, "");
    return 0;
}
