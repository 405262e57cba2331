#include "reader/PageWork.h"

#include "catalogue/PageFile.h"
#include "catalogue/ToolRunner.h"
#include "reader/PageCache.h"

#include <utility>

QImage PageWork::read(const theComic& book, const QString& file, QImage spare)
{
    if (cancelled())
        return QImage();
    // A file still being made when asked for comes from an outside tool, which may hang.
    if (!PageFile::wanted(book, file).isFinished())
        beginComing();
    QImage page = PageCache::readPage(book, file, std::move(spare));
    endComing();
    return cancelled() ? QImage() : page;
}

void PageWork::beginComing()
{
    const std::lock_guard guard(m_lock);
    m_comingSince = Clock::now();
}

void PageWork::endComing()
{
    const std::lock_guard guard(m_lock);
    if (m_comingSince)
        m_waited += Clock::now() - *std::exchange(m_comingSince, std::nullopt);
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
    const std::lock_guard guard(m_lock);
    const Clock::duration waited = m_comingSince ? m_waited + (Clock::now() - *m_comingSince) : m_waited;
    return PageFile::kPatience - std::chrono::duration_cast<std::chrono::milliseconds>(waited);
}
