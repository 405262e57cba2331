/*
 * Reads a page on the worker between two cancel checks, a null picture standing for cancelled;
 * tests may hold the worker before each read.
 */
#include "reader/PageWork.h"

#include "catalogue/TestHook.h"
#include "catalogue/WorkStops.h"
#include "reader/PageCache.h"

#include <utility>

namespace {
TestHook& beforeEachPage()
{
    static TestHook& hold = TestHook::lasting();
    return hold;
}
} // namespace

QImage PageWork::read(const theComic& book, const QString& file, QImage spare)
{
    beforeEachPage().run();
    if (cancelled())
        return QImage();
    QImage page = PageCache::readPage(book, file, std::move(spare));
    // Checked again after the read, so a cancel arriving during it still drops the page.
    return cancelled() ? QImage() : page;
}

bool PageWork::cancelled() const
{
    return m_cancelled || WorkStops::stopping();
}

void PageWork::cancel()
{
    m_cancelled = true;
}

void PageWork::setBeforeEachPage(std::function<void()> hold)
{
    beforeEachPage().set(std::move(hold));
}
