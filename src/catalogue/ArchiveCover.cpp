#include "catalogue/ArchiveCover.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/Covers.h"
#include "controls/FitToSize.h"

#include <QHash>
#include <QThread>

#include <algorithm>

namespace {

QHash<QString, QFuture<ArchiveCover::Result>>& readings()
{
    static QHash<QString, QFuture<ArchiveCover::Result>> started;
    return started;
}

QSize coverSizeOf(QSize full)
{
    const int side = ArchiveCover::kSide;
    return full.width() <= side && full.height() <= side ? full : fitToSize(full, side);
}

// The first page is decoded at no less than twice the cover's size, then brought to the size the
// whole page would give.
ArchiveCover::Result readCover(const QString& bookFile)
{
    ZipFirstPage::Result page = ZipFirstPage::read(bookFile, 2 * ArchiveCover::kSide);
    ArchiveCover::Result result{page.outcome, page.picture, {}, page.reason};
    if (page.outcome != ZipFirstPage::Outcome::Picture)
        return result;
    const QSize size = coverSizeOf(page.fullSize);
    if (result.cover.size() != size)
        result.cover = result.cover.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.coverFile = Covers::prepare(result.cover, "JPEG");
    return result;
}

QFuture<ArchiveCover::Result> start(const QString& bookFile)
{
    return BackgroundWork::start([bookFile] { return readCover(bookFile); });
}

} // namespace

int ArchiveCover::mostHeld()
{
    // Past this many, the pictures held cost memory and the workers gain nothing.
    constexpr int kMost = 16;
    return std::clamp(QThread::idealThreadCount(), 2, kMost);
}

void ArchiveCover::readAhead(const QString& bookFile)
{
    if (!readings().contains(bookFile) && readings().size() < mostHeld())
        readings().insert(bookFile, start(bookFile));
}

ArchiveCover::Result ArchiveCover::read(const QString& bookFile)
{
    const QFuture<Result> reading =
        readings().contains(bookFile) ? readings().take(bookFile) : start(bookFile);
    return BackgroundWork::resultOf(reading);
}

void ArchiveCover::forgetReadAhead()
{
    const auto started = std::exchange(readings(), {});
    for (const auto& reading : started)
        Covers::discard(BackgroundWork::resultOf(reading).coverFile);
}
