// The library window on a 30,000-book library: each book a small real CBZ file with a 133 x 200
// JPEG cover, as the import leaves them. Measured in one run:
//   - the floor: checking that the 60,000 book and cover files exist, nothing more;
//   - the all-books fill until the first screen is painted;
//   - a search refill for a word that half of the books hold, and its select alone beside the
//     select of every row without a search;
//   - scrolling from top to bottom, one step of 400 px per frame at 60 frames a second, with the
//     paint of each frame timed (median, 90th percentile, worst), beside the paints of the
//     thumbnail grid benchmark (bench_thumbnail_grid, run as a child, covers all in memory);
//   - the peak resident memory of the whole run.
// Goals: first screen <= 1 s, search refill <= 1 s, peak RSS <= 400 MB, scroll paints no slower
// than the grid benchmark's.
//   library_bench                (needs zip on the search path)

#include "../BenchFigures.h"
#include "../BenchSandbox.h"
#include "catalogue/Covers.h"
#include "catalogue/DataFolder.h"
#include "catalogue/modDB.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailView.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {
constexpr int kBooks = 30000;
constexpr int kDistinctCovers = 256;
constexpr QSize kCanvas(1280, 800);
constexpr int kScrollStep = 400;
constexpr int kFrameMs = 16;
const QString kCommonWord = QStringLiteral("edition");

// A cover like the import's: a page brought down to 200 pixels high, with shapes and grain.
QByteArray coverJpeg(int n)
{
    QImage picture(133, 200, QImage::Format_RGB32);
    QRandomGenerator random(n);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y,
                             qRgb((x * 2 + n * 40 + random.bounded(20)) & 0xff,
                                  (y + n * 17 + random.bounded(20)) & 0xff, (x + y + n) & 0xff));
    QPainter g(&picture);
    g.setPen(Qt::white);
    g.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Cover %1").arg(n));
    g.end();
    QFile scratch(QDir::temp().filePath(QStringLiteral("library-bench-cover.jpg")));
    picture.save(scratch.fileName(), "JPEG");
    scratch.open(QIODevice::ReadOnly);
    const QByteArray bytes = scratch.readAll();
    scratch.remove();
    return bytes;
}

// A small real CBZ: one page packed by zip.
QByteArray smallBook(const QString& folder)
{
    const QString page = folder + QStringLiteral("/page.jpg");
    QFile(page).open(QIODevice::WriteOnly);
    QFile pageFile(page);
    pageFile.open(QIODevice::WriteOnly);
    pageFile.write(coverJpeg(0));
    pageFile.close();
    QProcess zip;
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("book.cbz"), QStringLiteral("page.jpg")});
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
        qFatal("zip failed: is it installed?");
    QFile book(folder + QStringLiteral("/book.cbz"));
    book.open(QIODevice::ReadOnly);
    return book.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The library: rows made in one transaction, a book file and a cover file for each.
QStringList makeLibrary(const QString& home)
{
    modDB::InitDB();
    const QString books = home + QStringLiteral("/books");
    QDir().mkpath(books);
    const QByteArray book = smallBook(home);
    std::vector<QByteArray> covers;
    for (int i = 0; i < kDistinctCovers; ++i)
        covers.push_back(coverJpeg(i));
    const QStringList publishers = {QStringLiteral("Northwind Press"), QStringLiteral("Harbour Comics"),
                                    QStringLiteral("Blue Door"), QStringLiteral("Kestrel Books")};
    QStringList files;
    modDB::TheDB().transaction();
    QSqlQuery q(modDB::TheDB());
    q.prepare(
        QStringLiteral("Insert into Comics (Name,FullPath,Publisher,Notes,PublishDate) Values (?,?,?,?,?)"));
    for (int i = 1; i <= kBooks; ++i) {
        const QString path = books + QStringLiteral("/Book %1.cbz").arg(i);
        writeFile(path, book);
        q.addBindValue(QStringLiteral("Book %1 of the library").arg(i));
        q.addBindValue(path);
        q.addBindValue(publishers[i % publishers.size()]);
        q.addBindValue(i % 2 ? QStringLiteral("Collected edition, volume %1").arg(i % 40) : QString());
        q.addBindValue(QStringLiteral("19%1").arg(50 + i % 50));
        if (!q.exec())
            qFatal("cannot add a book");
        const QString cover = modDB::CoverFilePath(q.lastInsertId().toInt());
        writeFile(cover, covers[i % covers.size()]);
        files << path << cover;
    }
    modDB::TheDB().commit();
    return files;
}

double checkExist(const QStringList& files)
{
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    for (const QString& file : files)
        found += QFileInfo::exists(file);
    if (found != files.size())
        qFatal("files missing");
    return msSince(timer);
}

void waitForNextFrame()
{
    QEventLoop loop;
    QTimer::singleShot(kFrameMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Scrolls the grid from top to bottom a step a frame and returns the time of each frame's paint.
std::vector<double> pacedScroll(TolThumbnailView& grid)
{
    QImage target(grid.canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paints;
    const int max = grid.scrollBar()->maximum();
    QElapsedTimer timer;
    for (int v = 0; v <= max; v += kScrollStep) {
        waitForNextFrame();
        grid.scrollBar()->setValue(v);
        timer.start();
        grid.canvas()->render(&target);
        paints.push_back(msSince(timer));
    }
    return paints;
}

// The same scroll of a grid given every cover at once: the library's 256 covers decoded, shared
// round-robin by the 30,000 items as in the grid benchmark.
std::vector<double> eagerScroll(const QString& coversFolder, QSize size)
{
    TolThumbnailView grid;
    grid.resize(size);
    grid.show();
    grid.Event_Open();
    std::vector<QImage> covers;
    for (int i = 1; i <= kDistinctCovers; ++i)
        covers.push_back(QImage(coversFolder + QLatin1Char('/') + QString::number(i)));
    grid.setSuspendDrawing(true);
    for (int i = 0; i < kBooks; ++i)
        grid.AddNewPictureWithDBInfo(covers[i % covers.size()],
                                     QStringLiteral("Book %1 of the library").arg(i + 1), i + 1);
    grid.setSuspendDrawing(false);
    return pacedScroll(grid);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    sandboxForBench(home.path());
    QApplication app(argc, argv);

    std::fprintf(stderr, "making %d books...\n", kBooks);
    const QStringList files = makeLibrary(home.path());
    const double floorMs = checkExist(files);

    frmMain* window = frmMain::instance();
    window->show();
    window->resize(window->size() + QSize(128 + kCanvas.width() + 16, kCanvas.height() + 20) -
                   window->centralWidget()->size());
    QApplication::processEvents();
    TolThumbnailView& grid = *window->theThumbnailView;
    TolDBCanvas& canvas = *grid.canvas();
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    const long baseKb = statusKb("VmRSS:");

    QElapsedTimer timer;
    timer.start();
    window->LoadAllComicsToThumbView();
    const double fillMs = msSince(timer);
    canvas.render(&target);
    const double firstScreenMs = msSince(timer);
    const int allBooks = grid.PictureCount();

    modDB::theSearchString = kCommonWord;
    timer.restart();
    window->LoadAllComicsToThumbView();
    canvas.render(&target);
    const double searchMs = msSince(timer);
    const int found = grid.PictureCount();
    const double searchFloorMs = checkExist(files.mid(0, 2 * found));
    timer.restart();
    modDB::ComicRows(kCommonWord);
    const double searchSelectMs = msSince(timer);
    timer.restart();
    modDB::ComicRows({});
    const double everyRowMs = msSince(timer);

    modDB::theSearchString.clear();
    window->LoadAllComicsToThumbView();
    canvas.render(&target);
    const std::vector<double> paints = pacedScroll(grid);
    const long peakKb = statusKb("VmHWM:");
    const long afterKb = statusKb("VmRSS:");

    const std::vector<double> eager = eagerScroll(modDB::coversFolderPath(), grid.size());
    const QMap<QString, QString> reference =
        runChild(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_thumbnail_grid"),
                 {QStringLiteral("grid")});
    std::printf("%d books (%d shown, %d matching \"%s\"), %d distinct 133x200 JPEG covers, canvas %dx%d,\n"
                "scroll step %d px every %d ms (%zu frames)\n\n",
                kBooks, allBooks, found, qPrintable(kCommonWord), kDistinctCovers, kCanvas.width(),
                kCanvas.height(), kScrollStep, kFrameMs, paints.size());
    std::printf("%-40s %14s %18s\n", "figure", "library window", "reference");
    std::printf("%-40s %14.1f %18.1f   (floor: the %d files exist)\n", "all-books fill (ms)", fillMs, floorMs,
                int(files.size()));
    std::printf("%-40s %14.1f %18s   goal <= 1000\n", "  + first screen painted (ms)", firstScreenMs, "");
    std::printf("%-40s %14.1f %18.1f   (floor: its %d files exist) goal <= 1000\n",
                "search refill + paint (ms)", searchMs, searchFloorMs, 2 * found);
    std::printf("%-40s %14.1f %18.1f   (every row selected, no search)\n", "  of which the select (ms)",
                searchSelectMs, everyRowMs);
    for (const auto& [name, fraction, key] :
         {std::tuple{"median", 0.5, "paint_median_ms"}, std::tuple{"90th percentile", 0.9, "paint_p90_ms"},
          std::tuple{"worst", 1.0, "paint_max_ms"}}) {
        std::printf("%-40s %14.3f %18.3f   (every cover in memory, same scroll)\n",
                    qPrintable(QStringLiteral("scroll paint, %1 (ms)").arg(QLatin1String(name))),
                    percentile(paints, fraction), percentile(eager, fraction));
        std::printf("%-40s %14s %18s   (grid benchmark, random paints)\n", "", "",
                    qPrintable(reference.value(QLatin1String(key), "?")));
    }
    std::printf("%-40s %14s %18s   (grid benchmark, frames back to back)\n", "scroll frame (ms)", "",
                qPrintable(reference.value("scroll_frame_ms", "?")));
    std::printf("%-40s %14ld %18s\n", "memory of the window after scroll (KB)", afterKb - baseKb,
                qPrintable(reference.value("view_kb", "?")));
    std::printf("%-40s %14.1f %18.1f   goal <= 400\n", "peak RSS (MB)", peakKb / 1024.0,
                reference.value("peak_kb", "0").toDouble() / 1024.0);
    return reference.isEmpty() ? 1 : 0;
}
