#include "reader/PageWork.h"

#include "catalogue/PageFile.h"
#include "catalogue/ToolRunner.h"
#include "reader/PageCache.h"

#include <algorithm>

QImage PageWork::read(const theComic& book, const QString& file, QImage spare)
{
    if (cancelled())
        return QImage();
    // A file still being made when asked for comes from an outside tool, which may hang.
    if (!PageFile::wanted(book, file).isFinished())
        m_comingSince = std::max<Clock::rep>(Clock::now().time_since_epoch().count(), kNotComing + 1);
    QImage page = PageCache::readPage(book, file, std::move(spare));
    m_comingSince = kNotComing;
    return cancelled() ? QImage() : page;
}

bool PageWork::cancelled() const
{
    return m_cancelled || ToolRunner::stopping();
}

void PageWork::cancel()
{
    m_cancelled = true;
}

std::chrono::milliseconds PageWork::patienceLeft() const
{
    const Clock::rep since = m_comingSince;
    if (since == kNotComing)
        return PageFile::kPatience;
    const auto waited = Clock::now() - Clock::time_point(Clock::duration(since));
    return PageFile::kPatience - std::chrono::duration_cast<std::chrono::milliseconds>(waited);
}
