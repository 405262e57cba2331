#include "library/CoverFiles.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace {
// Below this many rows the checks run on the calling thread: starting workers would cost more.
constexpr int kRowsPerWorker = 256;

bool startsAsJpeg(const QByteArray& head)
{
    return head.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"));
}

// The picture read from the start of the file by the reader that recognises any format.
QImage readAnyFormat(QFile& file)
{
    file.seek(0);
    return QImageReader(&file).read();
}

QImage readAsJpeg(QFile& file)
{
    file.seek(0);
    QImageReader reader(&file, "jpeg");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
} // namespace

QImage CoverFiles::read(const QString& coverFile)
{
    QFile file(coverFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QImage picture = readAnyFormat(file);
    return picture.isNull() ? readAsJpeg(file) : picture;
}

bool CoverFiles::check(const modDB::ComicRow& row, const QString& coverFile, QImage& picture)
{
    if (!QDir::isAbsolutePath(row.fullPath) || !QFileInfo::exists(row.fullPath))
        return false;
    // Unbuffered: three bytes are all a JPEG cover needs read, and a buffer per file costs more.
    QFile cover(coverFile);
    if (!cover.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    if (startsAsJpeg(cover.read(3)))
        return true;
    picture = readAnyFormat(cover);
    if (picture.isNull()) {
        picture = readAsJpeg(cover);
        return !picture.isNull();
    }
    cover.close();
    // Covers are kept as JPEG; one written in another format is converted once, here.
    if (!modDB::WriteCoverFile(row.rowId, picture, "JPEG"))
        qCWarning(lcLibrary) << "could not rewrite the cover" << coverFile << "as JPEG";
    return true;
}

QList<CoverFiles::Shown> CoverFiles::shownRows(const QList<modDB::ComicRow>& rows)
{
    const QString folder = modDB::coversFolderPath() + QLatin1Char('/');
    std::vector<Shown> checked(rows.size());
    std::vector<char> shown(rows.size(), 0);
    const auto checkRange = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            checked[i].index = static_cast<int>(i);
            checked[i].coverFile = folder + QString::number(rows[i].rowId);
            shown[i] = check(rows[i], checked[i].coverFile, checked[i].picture);
        }
    };
    const qsizetype workers =
        std::clamp<qsizetype>(rows.size() / kRowsPerWorker, 1, QThread::idealThreadCount());
    if (workers == 1) {
        checkRange(0, rows.size());
    } else {
        // The fill waits here without letting other events in, so nothing comes between the
        // emptying of the grid and its result count.
        QThreadPool pool;
        pool.setMaxThreadCount(static_cast<int>(workers));
        const qsizetype step = (rows.size() + workers - 1) / workers;
        for (qsizetype from = 0; from < rows.size(); from += step)
            pool.start(
                [&checkRange, from, to = std::min(from + step, rows.size())] { checkRange(from, to); });
        pool.waitForDone();
    }
    QList<Shown> result;
    for (size_t i = 0; i < checked.size(); ++i) {
        if (shown[i])
            result.append(std::move(checked[i]));
    }
    return result;
}
