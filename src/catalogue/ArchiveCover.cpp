#include "catalogue/ArchiveCover.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/Covers.h"
#include "catalogue/Pictures.h"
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

std::function<void(const QString&)>& beforeTakingReadAhead()
{
    static std::function<void(const QString&)> act;
    return act;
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
    // Told before the reading: a change made while the file is read makes the reading stale too.
    const std::optional<FileIdentity> identity = FileIdentity::of(bookFile);
    ZipFirstPage::Result page = ZipFirstPage::read(bookFile, 2 * ArchiveCover::kSide);
    ArchiveCover::Result result{page.outcome, page.picture, {}, page.reason, identity};
    if (page.outcome != ZipFirstPage::Outcome::Picture)
        return result;
    const QSize size = coverSizeOf(page.fullSize);
    if (result.cover.size() != size)
        result.cover = modDB::scaledPicture(result.cover, size);
    result.coverFile = Covers::prepare(result.cover, "JPEG");
    return result;
}

// Whether the reading still tells about the file at its path. A refused one tells nothing the
// unpacking path relies on: that path reads the file that stands there then.
bool stillHolds(const ArchiveCover::Result& reading, const QString& bookFile)
{
    return reading.outcome == ZipFirstPage::Outcome::Refused ||
           (reading.identity && reading.identity == FileIdentity::of(bookFile));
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
    if (readings().contains(bookFile)) {
        const Result ahead = BackgroundWork::resultOf(readings().take(bookFile));
        if (beforeTakingReadAhead())
            beforeTakingReadAhead()(bookFile);
        if (stillHolds(ahead, bookFile))
            return ahead;
        Covers::discard(ahead.coverFile);
        qCDebug(lcCatalogue).noquote()
            << "The book file" << bookFile << "changed after its cover was read ahead; it is read again";
    }
    const Result now = BackgroundWork::resultOf(start(bookFile));
    if (stillHolds(now, bookFile))
        return now;
    Covers::discard(now.coverFile);
    Result refused;
    refused.reason = QStringLiteral("the book file changed while its cover was read");
    return refused;
}

void ArchiveCover::forgetReadAhead()
{
    const auto started = std::exchange(readings(), {});
    for (const auto& reading : started)
        Covers::discard(BackgroundWork::resultOf(reading).coverFile);
}

void ArchiveCover::setBeforeTakingReadAhead(std::function<void(const QString&)> act)
{
    beforeTakingReadAhead() = std::move(act);
}
