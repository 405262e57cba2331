// The comic reader on photographic 1600 x 2400 JPEG pages, in fit-to-page mode, each figure beside
// its floor measured in the same run:
//   (a) GoToPage to the page painted, turning forward every 300 ms through a 200-page book, beside a
//       bare QImageReader decode plus smooth scale of the same page (goal: median <= 0.3x);
//   (b) the same for jumps to random pages (goal: median <= 1.2x);
//   (c) opening a 100 MB book, stored and deflated, to its first page painted, beside `cp` of the
//       book plus `unzip -o -qq` (goal: <= 0.1x); beside it what the 100 MB book costs over a
//       one-page book (goal: <= 60 ms) and the time to its last page on disk, beside the whole-book
//       load (goal: <= 1.1x);
//   (d) peak resident memory walking a 500-page book forward and back (goal: <= 400 MB);
//   (e) turning forward every 300 ms through a 300-page PDF book, beside one GhostScript render of
//       a page (goal: median <= 0.3x).
// Pages are made by ImageMagick (plasma, Gaussian noise, quality 85); a set of distinct pictures is
// repeated through each book. Needs convert, zip, unzip, cp, pdfinfo and gs on the search path.
//   reader_bench [picture folder]   (made once and reused; default: a folder in the temp folder)
#include "../BenchFigures.h"
#include "../BenchSandbox.h"
#include "ProcessMemory.h"
#include "catalogue/GhostScript.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"
#include "controls/ReaderPrefs.h"
#include "controls/TolDBCanvas.h"
#include "reader/PageCache.h"
#include "reader/TolPicView.h"
#include "reader/frmReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDistinctPictures = 24;
constexpr int kTurnPages = 200;
constexpr int kWalkPages = 500;
constexpr int kReadingPace = 300; // ms between turns
constexpr int kJumps = 60;
constexpr qint64 kBigBookBytes = 100LL * 1024 * 1024;
constexpr int kPdfPages = 300;
constexpr int kPdfTurns = 60;
constexpr int kRenders = 5;

struct Figures
{
    double median;
    double worst;
};

Figures figures(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool run(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    const bool ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), qPrintable(process.errorString()));
    return ok;
}

// The distinct photographic pictures, made once (four at a time) and kept in the folder.
QStringList pictures(const QString& folder)
{
    QDir().mkpath(folder);
    QStringList files;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < kDistinctPictures; ++i) {
        const QString file = QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        files << file;
        if (QFile::exists(file))
            continue;
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("convert"),
                       {QStringLiteral("-size"), QStringLiteral("1600x2400"), QStringLiteral("-seed"),
                        QString::number(i + 1), QStringLiteral("plasma:"), QStringLiteral("-attenuate"),
                        QStringLiteral(".5"), QStringLiteral("+noise"), QStringLiteral("Gaussian"),
                        QStringLiteral("-quality"), QStringLiteral("85"), file});
        running.push_back(std::move(process));
        if (running.size() == 4) {
            for (auto& p : running)
                p->waitForFinished(-1);
            running.clear();
        }
    }
    for (auto& p : running)
        p->waitForFinished(-1);
    return files;
}

int insertBook(const QString& name, const QString& path)
{
    QSqlQuery q(modDB::TheDB());
    q.prepare(QStringLiteral("Insert into Comics (Name,FullPath) Values (?,?)"));
    q.addBindValue(name);
    q.addBindValue(path);
    q.exec();
    return q.lastInsertId().toInt();
}

// A book whose pages are copies of the pictures, in turn, in its page folder.
std::shared_ptr<theComic> pageFolderBook(const QStringList& sources, int pages)
{
    auto book = std::make_shared<theComic>();
    book->Name = QStringLiteral("Bench");
    book->BookType = BookTypeComic;
    book->dbRowID = insertBook(book->Name, QStringLiteral("/bench.cbz"));
    const QDir folder(WorkFolder::pathFor(book->dbRowID));
    QDir().mkpath(folder.path());
    for (int i = 0; i < pages; ++i) {
        const QString file = folder.filePath(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        QFile::copy(sources[i % sources.size()], file);
        book->AddPageFromFile(file);
    }
    return book;
}

frmReader* openReader(const std::shared_ptr<theComic>& book)
{
    auto* reader = new frmReader;
    reader->myComic = book;
    // As the library window opens books: a PDF's pages are already in page order.
    if (book->BookType == BookTypeComic)
        book->AlphebatizePages();
    reader->initme();
    // The figures time page turns, not the start timer's wait: the first page is shown at once.
    reader->Timer1->stop();
    reader->picviewPage->SetScrollsVisible();
    return reader;
}

// GoToPage to the page painted, in milliseconds.
double turnTo(frmReader& reader, int page)
{
    QElapsedTimer clock;
    clock.start();
    reader.GoToPage(page);
    reader.picviewPage->canPic->repaint();
    return clock.nsecsElapsed() / 1e6;
}

// The floor: a bare decode of the page file and a smooth scale to the size the reader showed.
double floorFor(const QString& file, QSize size)
{
    QElapsedTimer clock;
    clock.start();
    QImageReader reader(file);
    const QImage page = reader.read();
    const QImage scaled = page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double ms = clock.nsecsElapsed() / 1e6;
    return scaled.isNull() ? 0 : ms;
}

void printRow(const char* what, Figures reader, Figures floor)
{
    std::printf("%-34s reader median %7.1f ms  worst %7.1f ms | floor median %7.1f ms  worst %7.1f ms | "
                "median %.2fx\n",
                what, reader.median, reader.worst, floor.median, floor.worst, reader.median / floor.median);
}

// Turns to each page after the pace, timing the reader and the floor on the same page.
template <typename NextPage>
void timeTurns(frmReader& reader, theComic& book, int turns, NextPage next, const char* what)
{
    std::vector<double> times, floors;
    for (int i = 0; i < turns; ++i) {
        waitMs(kReadingPace);
        const int page = next();
        times.push_back(turnTo(reader, page));
        floors.push_back(floorFor(book.Pages[page]->TheFile, reader.picviewPage->myZoomedPic.size()));
    }
    printRow(what, figures(times), figures(floors));
}

void turning(const QStringList& sources)
{
    auto book = pageFolderBook(sources, kTurnPages);
    frmReader* reader = openReader(book);
    QRandomGenerator random(15);
    const auto forward = [reader] { return reader->OnPage + 1; };
    const auto jump = [reader, &random] {
        int page = reader->OnPage;
        while (page == reader->OnPage || page == reader->OnPage + 1)
            page = int(random.bounded(kTurnPages));
        return page;
    };
    // Auto-bookmark (on by default) commits the page to the library on every turn; the second
    // pair of rows shows the reader's own part without it.
    for (bool bookmark : {true, false}) {
        modPrefs::prefAutoBookmark = bookmark;
        reader->GoToPage(0);
        timeTurns(*reader, *book, bookmark ? kTurnPages - 1 : kTurnPages / 2, forward,
                  bookmark ? "(a) forward every 300 ms" : "(a) same, auto-bookmark off");
        timeTurns(*reader, *book, kJumps, jump,
                  bookmark ? "(b) random jumps" : "(b) same, auto-bookmark off");
    }
    modPrefs::prefAutoBookmark = true;
    reader->close();
}

// An archive of at least the given bytes of the pictures in turn (at least one), made with zip at
// that compression level.
QString bigBook(const QStringList& sources, const QString& folder, const QString& level, qint64 bytes)
{
    const QString name = QStringLiteral("Book%1-%2.cbz").arg(level).arg(bytes);
    const QString archive = QDir(folder).filePath(name);
    if (QFile::exists(archive))
        return archive;
    QTemporaryDir pages;
    QStringList arguments = {QStringLiteral("-q"), QStringLiteral("-") + level, archive};
    qint64 total = 0;
    for (int i = 0; total < bytes; ++i) {
        const QString file = pages.filePath(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        QFile::copy(sources[i % sources.size()], file);
        total += QFileInfo(file).size();
        arguments << QFileInfo(file).fileName();
    }
    run(QStringLiteral("zip"), arguments, pages.path());
    return archive;
}

// One opening of a book in a reader: to its first page painted, and to its last page on disk.
struct Opening
{
    double firstPage;
    double lastPage;
};

Opening openToFirstPage(int row)
{
    QElapsedTimer clock;
    clock.start();
    frmReader* reader = openReader(modDB::ReturnTheComicFromRowID(row));
    reader->GoToPage(0);
    reader->picviewPage->canPic->repaint();
    const double firstPage = msSince(clock);
    WorkFolder::waitForFilling(row);
    const double lastPage = msSince(clock);
    reader->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return {firstPage, lastPage};
}

// The whole-book load the reader used to wait for: every page on disk before page 1 is decoded.
double wholeBookLoad(int row)
{
    QElapsedTimer clock;
    clock.start();
    modComicHandler::LoadComicFile(modDB::ReturnTheComicFromRowIDWithoutPages(row), /*importFlag=*/false);
    const double ms = msSince(clock);
    WorkFolder::removeFolder(WorkFolder::pathFor(row));
    return ms;
}

double cpAndUnzip(const QString& archive)
{
    QTemporaryDir target;
    QElapsedTimer clock;
    clock.start();
    run(QStringLiteral("cp"), {archive, target.path()});
    run(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-qq"), QFileInfo(archive).fileName()},
        target.path());
    return msSince(clock);
}

void opening(const QStringList& sources, const QString& folder)
{
    constexpr int kRuns = 5;
    for (const char* level : {"0", "6"}) {
        const QString archive = bigBook(sources, folder, QLatin1String(level), kBigBookBytes);
        const QString onePage = bigBook(sources, folder, QLatin1String(level), 1);
        const int row = insertBook(QStringLiteral("Big"), archive);
        const int onePageRow = insertBook(QStringLiteral("One"), onePage);
        std::vector<double> first, last, whole, reference, small;
        for (int runNumber = 0; runNumber < kRuns; ++runNumber) {
            const Opening big = openToFirstPage(row);
            first.push_back(big.firstPage);
            last.push_back(big.lastPage);
            small.push_back(openToFirstPage(onePageRow).firstPage);
            whole.push_back(wholeBookLoad(row));
            reference.push_back(cpAndUnzip(archive));
        }
        const Figures f = figures(first);
        const Figures r = figures(reference);
        std::printf(
            "(c) open to first page, zip -%s       reader median %7.1f ms | cp + unzip median %7.1f ms | "
            "%.2fx  (goal <= 0.10x; +500 ms start timer before the page shows)\n",
            level, f.median, r.median, f.median / r.median);
        std::printf(
            "    100 MB book over a one-page book: %+7.1f ms median (%.1f ms vs %.1f ms) | goal <= 60 ms\n",
            f.median - figures(small).median, f.median, figures(small).median);
        const Figures l = figures(last);
        const Figures w = figures(whole);
        std::printf("    to the last page on disk: median %7.1f ms | whole-book load median %7.1f ms | %.2fx "
                    "(goal <= 1.1x)\n",
                    l.median, w.median, l.median / w.median);
    }
}

// A PDF book of text pages with a shaded band, made with Qt's PDF writer.
QString pdfBook(const QString& folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("Book%1.pdf").arg(kPdfPages));
    if (QFile::exists(file))
        return file;
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const QRect page = painter.viewport();
    for (int number = 1; number <= kPdfPages; ++number) {
        if (number > 1)
            writer.newPage();
        QLinearGradient band(page.topLeft(), page.bottomRight());
        band.setColorAt(0, QColor(230, 200, 160));
        band.setColorAt(1, QColor(90, 120, 200));
        painter.fillRect(page.adjusted(0, 0, 0, -page.height() * 2 / 3), band);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        for (int line = 0; line < 40; ++line)
            painter.drawText(QPoint(page.width() / 12, page.height() / 3 + line * page.height() / 70),
                             QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog")
                                 .arg(number)
                                 .arg(line + 1));
    }
    return file;
}

// One GhostScript render of a page of the book into a JPEG file, as the reader runs it.
double ghostScriptRender(const QString& pdf, int page)
{
    QTemporaryDir out;
    QElapsedTimer clock;
    clock.start();
    const QStringList arguments =
        modComicHandler::ghostScriptArguments(page, out.filePath(QStringLiteral("page.jpg")), pdf);
    ToolRunner::current().run(QStringLiteral("gs"), arguments, out.path(), ToolTimeouts::kPageRender);
    return msSince(clock);
}

int& pageNotShownWarnings()
{
    static int count = 0;
    return count;
}

void countPageNotShown(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("Page not shown")))
        ++pageNotShownWarnings();
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void pdfTurning(const QString& folder)
{
    const QString pdf = pdfBook(folder);
    frmReader* reader = openReader(modDB::ReturnTheComicFromRowID(insertBook(QStringLiteral("Pdf"), pdf)));
    reader->GoToPage(0);
    const QtMessageHandler previous = qInstallMessageHandler(countPageNotShown);
    std::vector<double> turns;
    for (int i = 0; i < kPdfTurns; ++i) {
        waitMs(kReadingPace);
        turns.push_back(turnTo(*reader, reader->OnPage + 1));
    }
    qInstallMessageHandler(previous);
    reader->close();
    std::vector<double> renders;
    for (int i = 0; i < kRenders; ++i)
        renders.push_back(ghostScriptRender(pdf, 100 + i));
    const Figures t = figures(turns);
    const Figures g = figures(renders);
    std::printf(
        "(e) PDF, %d pages, forward every 300 ms  reader median %7.1f ms  worst %7.1f ms | one GhostScript "
        "render median %7.1f ms | %.2fx (goal <= 0.3x) | \"Page not shown\" warnings: %d\n",
        kPdfPages, t.median, t.worst, g.median, t.median / g.median, pageNotShownWarnings());
}

// Run in a process of its own, so its peak is its own.
void walking(const QStringList& sources)
{
    const long before = statusMegabytes("VmRSS:");
    auto book = pageFolderBook(sources, kWalkPages);
    frmReader* reader = openReader(book);
    for (int page = 0; page < kWalkPages; ++page) {
        reader->GoToPage(page);
        reader->pages()->waitForDecodes();
        QCoreApplication::processEvents();
    }
    for (int page = kWalkPages - 1; page >= 0; --page) {
        reader->GoToPage(page);
        reader->pages()->waitForDecodes();
        QCoreApplication::processEvents();
    }
    std::printf("(d) peak RSS, 500 pages forward and back: %ld MB (%ld MB before opening) | goal 400 MB | "
                "decoded pages held at the end %lld MB of a %lld MB budget\n",
                statusMegabytes("VmHWM:"), before, reader->pages()->bytesHeld() / (1024 * 1024),
                PageCache::kDefaultBudget / (1024 * 1024));
    reader->close();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    sandboxForBench(home.path());
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool walkOnly = arguments.contains(QStringLiteral("--walk"));
    const QStringList rest = arguments.mid(1).filter(QRegularExpression(QStringLiteral("^[^-]")));
    const QString folder = rest.value(0, QDir::temp().filePath(QStringLiteral("quarvel-reader-bench")));
    Prompt::setAsker([](const Prompt::Question&) { return false; });
    modDB::InitDB();
    const QStringList sources = pictures(folder);

    if (walkOnly) {
        walking(sources);
        return 0;
    }
    std::printf("Pages: %d distinct 1600 x 2400 photographic JPEGs (ImageMagick plasma + noise, q85), "
                "repeated through each book\n",
                kDistinctPictures);
    turning(sources);
    opening(sources, folder);
    pdfTurning(folder);
    std::fflush(stdout);
    // The memory walk in a fresh process of this program, so earlier figures do not raise its peak.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--walk"), folder});
    child.waitForFinished(-1);
    return 0;
}
