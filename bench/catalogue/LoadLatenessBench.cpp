// How late a 16 ms timer on the user-interface thread runs while a book loads, beside the load
// time: LoadComicFile in the build's section and in the sections that unpack with the program's
// own ZIP library, for a 200-page CBZ of 1600 x 2400 photographic JPEG pages (about 100 MB),
// stored and deflated. The reference, in the same run: `cp` + `unzip -o -qq` of the same book run
// in place on the same thread, as the loaders did before they waited in a local event loop; its
// time is the load time to keep, its lateness what a window suffered then. And the timer's
// lateness with the thread idle as long, which is what the machine's own load adds to every line.
// Goal: worst lateness <= 50 ms, load time unchanged within noise.
//   catalogue_load_lateness [runs]      (default 5; needs ImageMagick, zip and unzip)
#include "BenchBooks.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace BenchBooks;

namespace {

constexpr int kTickMs = 16;
// Quiet time on either side of a load, so the ticks around it are seen too.
constexpr int kSettleMs = 100;

struct Figures
{
    double loadMs = 0;
    double worstLateMs = 0;
};

// Runs the load from the event loop, as a window's handler would, while a 16 ms timer ticks. A
// tick's lateness is how much longer than 16 ms it came after the one before.
Figures measure(const std::function<void()>& load)
{
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.worstLateMs = std::max(figures.worstLateMs, (now - lastTick) / 1e6 - kTickMs);
        lastTick = now;
    });
    QEventLoop loop;
    QTimer::singleShot(kSettleMs, [&] {
        QElapsedTimer loading;
        loading.start();
        load();
        figures.loadMs = loading.nsecsElapsed() / 1e6;
        QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    });
    ticker.start(kTickMs);
    loop.exec();
    return figures;
}

Figures measureLoader(const QString& book, Platform section, int rowId, std::size_t* pages)
{
    auto comic = std::make_shared<theComic>();
    comic->File = book;
    comic->dbRowID = rowId;
    const Figures figures = measure([&] {
        auto loaded = modComicHandler::LoadComicFile(comic, false, section);
        *pages = loaded ? loaded->Pages.size() : 0;
    });
    WorkFolder::removeFolder(WorkFolder::pathFor(rowId));
    return figures;
}

// The thread waits without working as long as a load takes.
Figures measureIdle(int ms)
{
    return measure([ms] {
        QEventLoop idle;
        QTimer::singleShot(ms, &idle, &QEventLoop::quit);
        idle.exec();
    });
}

Figures measureReference(const QString& book, const QString& scratch)
{
    const QString fresh = scratch + QStringLiteral("/reference");
    QDir().mkpath(fresh);
    const Figures figures = measure([&] { copyAndUnzip(book, fresh); });
    QDir(fresh).removeRecursively();
    return figures;
}

struct Series
{
    const char* label;
    std::vector<Figures> runs;

    void print() const
    {
        std::vector<double> load, late;
        for (const Figures& f : runs) {
            load.push_back(f.loadMs);
            late.push_back(f.worstLateMs);
        }
        std::printf("  %-44s load %7.1f ms | timer late: median %6.1f ms, worst %6.1f ms\n", label,
                    median(load), median(late), *std::max_element(late.begin(), late.end()));
    }
};

void bench(const QString& label, const QString& book, const QString& scratch, int runs)
{
    Series build{kBuildPlatform == Platform::Linux ? "LoadComicFile, build's section (unzip)"
                                                   : "LoadComicFile, build's section",
                 {}};
    Series ownZip{"LoadComicFile, Windows section (own ZIP)", {}};
    Series reference{"reference: cp + unzip -o -qq in place", {}};
    Series idle{"idle thread as long (the machine's noise)", {}};
    std::size_t buildPages = 0, ownZipPages = 0;
    measureReference(book, scratch); // warms the page cache for all
    for (int i = 0; i < runs; ++i) {
        reference.runs.push_back(measureReference(book, scratch));
        build.runs.push_back(measureLoader(book, kBuildPlatform, 100 + i, &buildPages));
        ownZip.runs.push_back(measureLoader(book, Platform::Windows, 200 + i, &ownZipPages));
        idle.runs.push_back(measureIdle(int(reference.runs.back().loadMs)));
    }
    std::printf("%s CBZ, %d pages, %.1f MB, median of %d runs (pages found: %zu, %zu)\n", qPrintable(label),
                kPages, QFileInfo(book).size() / 1e6, runs, buildPages, ownZipPages);
    for (const Series* s : {&build, &ownZip, &reference, &idle})
        s->print();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = runsFrom(argc, argv);
    QTemporaryDir scratch;
    const auto [stored, deflated] = makePhotoBooks(scratch.path());
    std::printf("a %d ms timer on the user-interface thread; goal: worst lateness <= 50 ms, load time as the "
                "reference's\n",
                kTickMs);
    bench(QStringLiteral("stored"), stored, scratch.path(), runs);
    bench(QStringLiteral("deflated"), deflated, scratch.path(), runs);
    return 0;
}
