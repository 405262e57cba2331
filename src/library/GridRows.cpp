#include "library/GridRows.h"

#include "catalogue/Covers.h"
#include "catalogue/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace {
// Below this many rows the checks run on the calling thread: starting workers would cost more.
constexpr int kRowsPerWorker = 256;
} // namespace

bool GridRows::check(const modDB::ComicRow& row, const QString& coverFile, QImage& picture)
{
    if (!QDir::isAbsolutePath(row.fullPath) || !QFileInfo::exists(row.fullPath))
        return false;
    return Covers::isPicture(row.rowId, coverFile, picture);
}

QList<GridRows::Shown> GridRows::shownRows(const QList<modDB::ComicRow>& rows)
{
    const QString folder = modDB::coversFolderPath();
    std::vector<Shown> checked(rows.size());
    std::vector<char> shown(rows.size(), 0);
    const auto checkRange = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            checked[i].index = static_cast<int>(i);
            checked[i].coverFile = modDB::CoverFilePath(folder, rows[i].rowId);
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
