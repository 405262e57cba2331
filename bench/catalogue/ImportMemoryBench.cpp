// Peak resident memory of an import whose books hide a huge first page: eight CBZ books whose first
// page is 200 MB of zeros after a JPEG header (about 0.2 MB of archive for it) before a photographic
// 1600 x 2400 JPEG page, imported through the import window into a fresh library, beside the import
// of the same eight books without the junk page, each import in a fresh process of this program in
// the same run. Goal: the junk books' import peaks under 300 MB, and gives each book the cover of
// its first page that is a picture, the one its plain twin gets.
//   catalogue_import_memory_bench      (needs ImageMagick and zip)
#include "../BenchFigures.h"
#include "../BenchSandbox.h"
#include "../reader/ProcessMemory.h"
#include "BenchBooks.h"
#include "catalogue/Covers.h"
#include "catalogue/frmImport.h"
#include "catalogue/modDB.h"
#include "catalogue/modDBImport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

using namespace BenchBooks;

constexpr int kBooks = 8;
constexpr qint64 kJunkBytes = 200 * 1000 * 1000;

// The book "Book N.cbz" in each of the two folders: its picture page alone, and the same page behind
// the junk page. The junk page is deflated once and copied into each junk book.
void makeBooks(const QString& base, const QString& plain, const QString& junk)
{
    const QString pictures = base + QStringLiteral("/pictures");
    run(QStringLiteral(QUARVEL_SOURCE_DIR "/tools/bench/make-photo-pages.sh"),
        {pictures, QString::number(kBooks)});
    QFile junkPage(base + QStringLiteral("/01.jpg"));
    junkPage.open(QIODevice::WriteOnly);
    junkPage.write(QByteArray("\xFF\xD8\xFF\xE0", 4));
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 written = 0; written < kJunkBytes; written += zeros.size())
        junkPage.write(zeros);
    junkPage.close();
    const QString junkOnly = base + QStringLiteral("/junk-only.cbz");
    run(QStringLiteral("zip"), {QStringLiteral("-qj"), junkOnly, junkPage.fileName()});
    QDir().mkpath(plain);
    QDir().mkpath(junk);
    for (int b = 1; b <= kBooks; ++b) {
        const QString page = base + QStringLiteral("/02.jpg");
        QFile::remove(page);
        QFile::copy(QStringLiteral("%1/page-%2.jpg").arg(pictures).arg(b, 4, 10, QLatin1Char('0')), page);
        const QString name = QStringLiteral("/Book %1.cbz").arg(b);
        run(QStringLiteral("zip"), {QStringLiteral("-qj"), plain + name, page});
        QFile::copy(junkOnly, junk + name);
        run(QStringLiteral("zip"), {QStringLiteral("-qj"), junk + name, page});
    }
    QFile::remove(junkPage.fileName());
}

// The child: imports the folder into a new library in the data folder of HOME, then prints its
// peak resident memory, the books stored and each one's cover file.
int importRun(const QString& folder)
{
    modDB::setWelcomeBook(QDir::home().filePath(QStringLiteral("none.cbz")));
    modDB::InitDB();
    // A run with failures waits for its window to be closed: close it, the figures tell the rest.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        frmImport* window = frmImport::existing();
        if (window && window->btnCancel->text() == QLatin1String("Close"))
            window->close();
    });
    closer.start(100);
    frmImport::importItems({folder}, Platform::Linux);
    std::printf("peak=%ld\n", statusMegabytes("VmHWM:"));
    QSqlQuery q(modDB::TheDB());
    q.exec(QStringLiteral("select rowid, Name from Comics"));
    int stored = 0;
    while (q.next()) {
        ++stored;
        std::printf("cover:%s=%s\n", qPrintable(q.value(1).toString()),
                    qPrintable(modDB::CoverFilePath(q.value(0).toInt())));
    }
    std::printf("stored=%d\n", stored);
    return 0;
}

// The mean difference of two covers over every colour channel; -1 when their sizes differ or one
// is missing.
double meanDifference(const QString& a, const QString& b)
{
    const QImage x = QImage(a).convertToFormat(QImage::Format_RGB32);
    const QImage y = QImage(b).convertToFormat(QImage::Format_RGB32);
    if (x.isNull() || x.size() != y.size())
        return -1;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--import") == 0) {
        sandboxForBench(QString::fromLocal8Bit(argv[3]));
        QApplication app(argc, argv);
        // Each junk page tells once that it is no picture; that is expected here.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
        return importRun(QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir base;
    sandboxForBench(base.path());
    QApplication app(argc, argv);
    const QString plain = base.filePath(QStringLiteral("plain")),
                  junk = base.filePath(QStringLiteral("junk"));
    makeBooks(base.path(), plain, junk);
    const auto import = [&](const QString& folder, const char* home) {
        const QString data = base.filePath(QLatin1String(home));
        QDir().mkpath(data);
        // It is the child's runtime folder too, which Qt wants to be the user's alone.
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return runChild(QCoreApplication::applicationFilePath(), {QStringLiteral("--import"), folder, data});
    };
    const auto plainRun = import(plain, "home-plain");
    const auto junkRun = import(junk, "home-junk");

    int sameCover = 0;
    double largestMean = 0;
    for (int b = 1; b <= kBooks; ++b) {
        const QString key = QStringLiteral("cover:Book %1").arg(b);
        const double mean = meanDifference(plainRun.value(key), junkRun.value(key));
        if (mean >= 0 && mean <= 2.0)
            ++sameCover;
        largestMean = std::max(largestMean, mean);
    }
    std::printf("%d CBZ books, a 1600 x 2400 JPEG page each; the junk books' first page %.0f MB of zeros "
                "after a JPEG header (%.2f MB a book)\n",
                kBooks, kJunkBytes / 1e6, QFileInfo(junk + QStringLiteral("/Book 1.cbz")).size() / 1e6);
    std::printf("  import of the plain books   peak RSS %5s MB, %s stored   (reference)\n",
                qPrintable(plainRun.value(QStringLiteral("peak"))),
                qPrintable(plainRun.value(QStringLiteral("stored"))));
    std::printf("  import of the junk books    peak RSS %5s MB, %s stored   (goal < 300 MB)\n",
                qPrintable(junkRun.value(QStringLiteral("peak"))),
                qPrintable(junkRun.value(QStringLiteral("stored"))));
    std::printf("  junk books whose cover is their picture page's, as their plain twins': %d of %d "
                "(largest mean difference %.2f of 255)\n",
                sameCover, kBooks, largestMean);
    return 0;
}
