/*
 * Helpers the catalogue benchmarks share. Each external step goes through run, which waits for the
 * program's end and drops its standard output so only the benchmark's figures are printed.
 * makePhotoBooks points HOME at the scratch folder before anything else touches the data folder.
 */
#include "BenchBooks.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace BenchBooks {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The upper middle for an even count: {1, 2, 3, 4} gives index 2, so 3.
    return values[values.size() / 2];
}

void run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
}

int runsFrom(int argc, char** argv)
{
    // atoi gives 0 for text that is no number, so "abc" or "-3" both become 1 run.
    return argc > 1 ? std::max(1, atoi(argv[1])) : 5;
}

std::pair<QString, QString> makePhotoBooks(const QString& folder)
{
    qputenv("HOME", folder.toUtf8());
    std::printf("making the books...\n");
    run(QStringLiteral(QUARVEL_SOURCE_DIR "/tools/bench/make-photo-books.sh"),
        {folder, QString::number(kPages)});
    // The paths are returned without checking that the script made them.
    return {folder + QStringLiteral("/stored.cbz"), folder + QStringLiteral("/deflated.cbz")};
}

void copyAndUnzip(const QString& book, const QString& fresh)
{
    // The trailing slash makes `cp` take the fresh folder as the target folder.
    run(QStringLiteral("cp"), {book, fresh + QLatin1Char('/')});
    run(QStringLiteral("unzip"),
        {QStringLiteral("-o"), QStringLiteral("-qq"), fresh + QLatin1Char('/') + QFileInfo(book).fileName(),
         QStringLiteral("-d"), fresh});
}

} // namespace BenchBooks
