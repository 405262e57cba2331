#include "catalogue/ArchiveCover.h"

#include <QEventLoop>
#include <QHash>
#include <QThread>

#include <memory>

namespace {

// One cover being read on a thread of its own.
struct Reading
{
    std::unique_ptr<QThread> thread;
    std::shared_ptr<ArchiveCover::Result> result = std::make_shared<ArchiveCover::Result>();
};

QHash<QString, std::shared_ptr<Reading>>& readings()
{
    static QHash<QString, std::shared_ptr<Reading>> started;
    return started;
}

QSize coverSizeOf(QSize full)
{
    const int side = ArchiveCover::kSide;
    if (full.width() <= side && full.height() <= side)
        return full;
    const auto other = [side](double shorter, double longer) {
        return std::max(1, static_cast<int>(double(side) / longer * shorter));
    };
    return full.height() < full.width() ? QSize(side, other(full.height(), full.width()))
                                        : QSize(other(full.width(), full.height()), side);
}

// The first page is decoded at no less than twice the cover's size, then brought to the size the
// whole page would give.
ArchiveCover::Result readCover(const QString& bookFile)
{
    ZipFirstPage::Result page = ZipFirstPage::read(bookFile, 2 * ArchiveCover::kSide);
    ArchiveCover::Result result{page.outcome, page.picture, page.reason};
    const QSize size = coverSizeOf(page.fullSize);
    if (page.outcome == ZipFirstPage::Outcome::Picture && result.cover.size() != size)
        result.cover = result.cover.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return result;
}

std::shared_ptr<Reading> start(const QString& bookFile)
{
    auto reading = std::make_shared<Reading>();
    reading->thread.reset(
        QThread::create([bookFile, result = reading->result] { *result = readCover(bookFile); }));
    reading->thread->start();
    return reading;
}

// Lets the window's events go on until the reading has ended.
void waitFor(Reading& reading)
{
    if (!reading.thread->isFinished()) {
        QEventLoop loop;
        QObject::connect(reading.thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
        if (!reading.thread->isFinished())
            loop.exec();
    }
    reading.thread->wait();
}

} // namespace

void ArchiveCover::readAhead(const QString& bookFile)
{
    if (!readings().contains(bookFile))
        readings().insert(bookFile, start(bookFile));
}

ArchiveCover::Result ArchiveCover::read(const QString& bookFile)
{
    std::shared_ptr<Reading> reading = readings().take(bookFile);
    if (!reading)
        reading = start(bookFile);
    waitFor(*reading);
    return *reading->result;
}

void ArchiveCover::forgetReadAhead()
{
    const auto started = std::exchange(readings(), {});
    for (const auto& reading : started)
        waitFor(*reading);
}
