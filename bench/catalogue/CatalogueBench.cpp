// Opening a book: LoadComicFile (Linux section) of a 200-page CBZ of 1600 x 2400 photographic
// JPEG pages, about 100 MB, stored and deflated, side by side with `cp` of the same file into a
// fresh folder followed by `unzip -o -qq` there, measured in the same run. Goal: at most 1.15x the reference.
// Then the walk and sort of a 10,000-page folder, beside `find -type f | sort` of the same folder.
//   catalogue_bench [runs]      (default 5; needs ImageMagick, zip, unzip and find)
#include "BenchBooks.h"
#include "catalogue/PageWalk.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace BenchBooks;

constexpr int kWalkPages = 10000;

double timeReference(const QString& book, const QString& scratch, int index)
{
    const QString fresh = scratch + QStringLiteral("/ref") + QString::number(index);
    QDir().mkpath(fresh);
    QElapsedTimer clock;
    clock.start();
    copyAndUnzip(book, fresh);
    const double ms = clock.nsecsElapsed() / 1e6;
    QDir(fresh).removeRecursively();
    return ms;
}

double timeLoader(const QString& book, int rowId, std::size_t* pages)
{
    auto comic = std::make_shared<theComic>();
    comic->File = book;
    comic->dbRowID = rowId;
    QElapsedTimer clock;
    clock.start();
    auto loaded = modComicHandler::LoadComicFile(comic, false, Platform::Linux);
    const double ms = clock.nsecsElapsed() / 1e6;
    *pages = loaded ? loaded->Pages.size() : 0;
    WorkFolder::removeFolder(WorkFolder::pathFor(rowId));
    return ms;
}

void benchOpening(const QString& label, const QString& book, const QString& scratch, int runs)
{
    std::vector<double> loader, reference;
    std::size_t pages = 0;
    timeReference(book, scratch, 0); // warm the page cache for both
    for (int i = 0; i < runs; ++i) {
        reference.push_back(timeReference(book, scratch, i));
        loader.push_back(timeLoader(book, 100 + i, &pages));
    }
    const double l = median(loader), r = median(reference);
    std::printf(
        "%-9s CBZ, %d pages, %.1f MB: LoadComicFile %.1f ms (%zu pages) | cp + unzip -o -qq %.1f ms | "
        "ratio %.2fx (goal <= 1.15x)\n",
        qPrintable(label), kPages, QFileInfo(book).size() / 1e6, l, pages, r, l / r);
}

void benchWalk(int runs)
{
    const int rowId = 7;
    const QString work = WorkFolder::pathFor(rowId);
    for (int i = 0; i < kWalkPages; ++i) {
        const QString chapter = work + QStringLiteral("/ch%1").arg(i / 500, 2, 10, QLatin1Char('0'));
        if (i % 500 == 0)
            QDir().mkpath(chapter);
        QFile page(chapter + QStringLiteral("/p%1.jpg").arg(i));
        page.open(QIODevice::WriteOnly);
        page.write("x"); // an empty file is no page
    }
    std::vector<double> walk, reference;
    for (int i = 0; i < runs; ++i) {
        auto comic = std::make_shared<theComic>();
        comic->dbRowID = rowId;
        QElapsedTimer clock;
        clock.start();
        modComicHandler::LoadComicLooperLinux(comic, false, work);
        comic->AlphebatizePages();
        walk.push_back(clock.nsecsElapsed() / 1e6);
        if (comic->Pages.size() != std::size_t(kWalkPages))
            std::fprintf(stderr, "walk found %zu pages\n", comic->Pages.size());

        clock.restart();
        QProcess find;
        find.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("find \"$1\" -type f | sort >/dev/null"),
                    QStringLiteral("sh"), work});
        find.waitForFinished(-1);
        reference.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("walk + sort of %d pages in 20 folders: %.1f ms | find -type f | sort %.1f ms\n", kWalkPages,
                median(walk), median(reference));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = runsFrom(argc, argv);
    QTemporaryDir scratch;
    const auto [stored, deflated] = makePhotoBooks(scratch.path());
    benchOpening(QStringLiteral("stored"), stored, scratch.path(), runs);
    benchOpening(QStringLiteral("deflated"), deflated, scratch.path(), runs);
    benchWalk(runs);
    return 0;
}
