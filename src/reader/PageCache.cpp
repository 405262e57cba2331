#include "reader/PageCache.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/PageFile.h"
#include "catalogue/theComic.h"
#include "controls/OnWhite.h"

#include <QImageReader>
#include <QPointer>
#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
// Pages are decoded ahead in a pool of their own: a decode waiting for a page the book's unpacking
// has not reached yet holds none of the threads of Qt's shared pool, which the window's own painting
// uses (on a one-processor machine that pool has a single thread).
QThreadPool& decoders()
{
    static QThreadPool pool;
    return pool;
}

void logNotShown(const QString& file, const QString& why)
{
    qCWarning(lcReader) << "Page not shown:" << file << why;
}
} // namespace

PageCache::PageCache(theComic& book, qint64 budget, QObject* parent)
    : QObject(parent), m_book(book), m_budget(budget)
{
}

// Workers still running finish on their own copies of the page's path; nothing waits for them, and
// they log nothing more.
PageCache::~PageCache()
{
    m_gone->store(true);
}

QImage PageCache::decodePage(const QString& file, QImage spare)
{
    QString why;
    QImage picture = decodeFile(file, std::move(spare), why);
    if (picture.isNull())
        logNotShown(file, why);
    return picture;
}

QImage PageCache::decodeFile(const QString& file, QImage spare, QString& why)
{
    // The limit is the reader's, set once for every thread; it refuses a header claiming a huge
    // picture before any memory is taken for it.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMB);
        return true;
    }();
    Q_UNUSED(limited);
    QImageReader reader(file);
    QImage picture = std::move(spare);
    if (reader.read(&picture))
        return picture;
    why = reader.errorString();
    return QImage();
}

QImage PageCache::shownCopy(const QImage& page, int rotation)
{
    QImage copy;
    if (page.hasAlphaChannel()) {
        copy = onWhite(page);
        if (copy.isNull())
            return copy;
    } else {
        // Opaque pages draw onto a 32-bit picture exactly as they convert to one.
        copy = page.convertToFormat(QImage::Format_RGB32);
    }
    // Quarter turns move pixels exactly; no turn at all leaves the copy as it is.
    if (rotation % 360 == 0)
        return copy;
    return copy.transformed(QTransform().rotate(rotation));
}

PageCache::Decoded PageCache::decode(PageFile::State made, int index, std::shared_ptr<theComic> book,
                                     const QString& file, int rotation, const TolPicView::Mode& mode,
                                     std::shared_ptr<const std::atomic<bool>> cacheGone)
{
    Decoded result;
    result.index = index;
    result.rotation = rotation;
    result.notWhole = made == PageFile::State::NotWhole;
    // A page whose making failed is not made again here: that is for the reader who asks for it.
    // A cache gone has no one to show the page to: nothing is read for it.
    if (made != PageFile::State::There || *cacheGone)
        return result;
    PageFile::await(*book, file);
    QString why;
    result.page = decodeFile(file, QImage(), why);
    if (result.page.isNull()) {
        // The cache may have gone meanwhile, its reader closed and the book's folder taken away under
        // the read: the page is no one's concern any more.
        if (!*cacheGone)
            logNotShown(file, why);
        return result;
    }
    result.shown = shownCopy(result.page, rotation);
    const QSize zoomed = mode.zoomedSize(result.shown.size());
    if (!zoomed.isEmpty())
        result.zoomed = TolPicView::scaledCopy(result.shown, zoomed);
    return result;
}

PageCache::Shown PageCache::shownPage(int index, int rotation)
{
    const auto job =
        std::find_if(m_jobs.begin(), m_jobs.end(), [index](const Job& j) { return j.index == index; });
    // A decode still under way is not waited for here, which would block the window's thread: the
    // reader waits for it beforehand (decoding), and one begun since is read again.
    if (job != m_jobs.end() && job->watcher->isFinished())
        finish(job->watcher.get(), /*emitDecoded=*/false);
    // A decode that has just found the page unreadable has logged why; reading it again would only
    // say so twice.
    if (m_unreadable.contains(index))
        return {};
    if (m_ready.index == index && isLoaded(index)) {
        touch(index);
        if (m_ready.rotation == rotation)
            return {m_ready.shown, m_ready.zoomed};
    }
    const QImage page = isLoaded(index) ? m_book.Pages[index]->TheImage() : readNow(index);
    if (page.isNull())
        return {};
    touch(index);
    return {shownCopy(page, rotation), QImage()};
}

QImage PageCache::readPage(const theComic& book, QString file, QImage spare)
{
    PageFile::await(book, file);
    return decodePage(file, std::move(spare));
}

namespace {
// What take says of a cache that went while it waited.
PageCache::Taken gone()
{
    PageCache::Taken taken;
    taken.cacheGone = true;
    return taken;
}

// What take says of a page of the book whose picture cannot be had.
PageCache::Taken unreadable(int index)
{
    PageCache::Taken taken;
    taken.index = index;
    return taken;
}
} // namespace

PageCache::Taken PageCache::take(QString file, int rotation)
{
    const QPointer<PageCache> self(this);
    // A page found unreadable ahead is answered so once, and the page on screen as long as it is
    // (a refit shows it again); asked for again after that, it is read again. A page whose file was
    // left not whole ahead is made again by the first take.
    const int asked = indexOf(file);
    if (const auto found = m_unreadable.find(asked); found != m_unreadable.end()) {
        if (found.value() == NextTake::Answers || asked == m_current) {
            found.value() = NextTake::ReadsAgain;
            return unreadable(asked);
        }
        m_unreadable.erase(found);
    }
    const PageFile::Wait wait = PageFile::awaitBriefly(m_book, file);
    if (!self)
        return gone();
    if (wait.state == PageFile::State::Coming) {
        Taken coming;
        coming.coming = wait.arrival;
        return coming;
    }
    const bool there = wait.state == PageFile::State::There;
    // A decode of the page under way is waited for the same way, not read a second time.
    if (there)
        BackgroundWork::waitFor(decoding(indexOf(file)));
    if (!self)
        return gone();
    const int index = indexOf(file);
    if (index < 0)
        return {};
    const Shown shown = there ? shownPage(index, rotation) : Shown();
    if (shown.picture.isNull())
        setUnreadable(index);
    return {false, index, shown, {}};
}

QImage PageCache::readNow(int index)
{
    const QImage picture = decodePage(m_book.Pages[index]->TheFile);
    if (!picture.isNull())
        remember(index, picture);
    return picture;
}

void PageCache::setCurrent(int index)
{
    m_current = index;
}

void PageCache::setUnreadable(int index)
{
    markUnreadable(index, NextTake::ReadsAgain);
}

void PageCache::markUnreadable(int index, NextTake next)
{
    // A decode ahead that ends after a take has answered leaves that answer standing.
    if (index >= 0 && m_unreadable.value(index, NextTake::Answers) != NextTake::ReadsAgain)
        m_unreadable.insert(index, next);
}

void PageCache::decodeAhead(int index, int rotation, const TolPicView::Mode& mode)
{
    if (index < 0 || index >= static_cast<int>(m_book.Pages.size()) || isLoaded(index) ||
        m_unreadable.contains(index))
        return;
    if (std::any_of(m_jobs.begin(), m_jobs.end(), [index](const Job& j) { return j.index == index; }))
        return;
    // A page the size of the one on screen must fit beside it.
    if (2 * m_bytes.value(m_current) > m_budget)
        return;
    auto watcher = std::make_unique<QFutureWatcher<Decoded>>();
    QFutureWatcher<Decoded>* w = watcher.get();
    connect(w, &QFutureWatcherBase::finished, this, [this, w] { finish(w, /*emitDecoded=*/true); });
    // The page's file is made first (a PDF page rendered) on workers that no decoder waits for;
    // a page whose file is still being made is decoded by the worker making it, once it is done,
    // so that no worker hands work to another pool, which the program's exit may have taken down.
    const QString file = m_book.Pages[index]->TheFile;
    QFuture<PageFile::State> made = PageFile::ahead(m_book, file);
    const auto decodeIt = [index, book = PageFile::readingCopy(m_book), file, rotation, mode,
                           gone = m_gone](PageFile::State madeFile) {
        return decode(madeFile, index, book, file, rotation, mode, gone);
    };
    w->setFuture(made.isFinished() ? QtConcurrent::run(&decoders(), decodeIt, made.result())
                                   : made.then(decodeIt));
    m_jobs.push_back(Job{index, std::move(watcher)});
}

void PageCache::finish(QFutureWatcher<Decoded>* watcher, bool emitDecoded)
{
    const auto job = std::find_if(m_jobs.begin(), m_jobs.end(),
                                  [watcher](const Job& j) { return j.watcher.get() == watcher; });
    if (job == m_jobs.end())
        return;
    // A decode that never ran (its page's making was abandoned) reads as a page not read.
    Decoded result;
    result.index = job->index;
    if (watcher->future().resultCount() > 0)
        result = watcher->result();
    watcher->disconnect(this);
    // The future keeps its own copy of the pictures until it is dropped.
    watcher->setFuture(QFuture<Decoded>());
    // The watcher may be the sender of the signal being handled: it goes once that has returned.
    job->watcher.release()->deleteLater();
    m_jobs.erase(job);
    adopt(result);
    if (emitDecoded)
        emit decoded(result.index);
}

void PageCache::adopt(const Decoded& result)
{
    if (result.index >= static_cast<int>(m_book.Pages.size()))
        return;
    // A page whose file was left not whole has not been read, nor its picture found wanting: the
    // take that asks for it makes it again, as there may be room for it by then.
    if (result.page.isNull()) {
        markUnreadable(result.index, result.notWhole ? NextTake::ReadsAgain : NextTake::Answers);
        return;
    }
    if (!isLoaded(result.index))
        remember(result.index, result.page);
    m_ready = result;
}

void PageCache::waitForDecodes()
{
    while (!m_jobs.empty()) {
        m_jobs.front().watcher->waitForFinished();
        finish(m_jobs.front().watcher.get(), /*emitDecoded=*/true);
    }
}

void PageCache::waitForWorkers()
{
    decoders().waitForDone();
}

QFuture<void> PageCache::decoding(int index) const
{
    const auto job =
        std::find_if(m_jobs.begin(), m_jobs.end(), [index](const Job& j) { return j.index == index; });
    return job != m_jobs.end() ? QFuture<void>(job->watcher->future()) : QFuture<void>();
}

int PageCache::indexOf(const QString& file) const
{
    const auto& pages = m_book.Pages;
    const auto page =
        std::find_if(pages.begin(), pages.end(), [&file](const auto& p) { return p->TheFile == file; });
    return page == pages.end() ? -1 : static_cast<int>(page - pages.begin());
}

bool PageCache::isLoaded(int index) const
{
    return m_bytes.contains(index);
}

void PageCache::remember(int index, const QImage& picture)
{
    m_book.Pages[index]->setTheImage(picture);
    m_loaded.append(index);
    m_bytes.insert(index, picture.sizeInBytes());
    m_held += picture.sizeInBytes();
    evictBeyondBudget();
}

void PageCache::touch(int index)
{
    if (m_loaded.removeOne(index))
        m_loaded.append(index);
}

void PageCache::evictBeyondBudget()
{
    // The page on screen and the page just read or shown stay, whatever they cost.
    for (auto it = m_loaded.begin(); m_held > m_budget && it != m_loaded.end() - 1;) {
        if (*it == m_current) {
            ++it;
            continue;
        }
        m_held -= m_bytes.take(*it);
        // Set back to unread: the next read opens the file again.
        m_book.Pages[*it]->setTheImage(QImage());
        if (m_ready.index == *it)
            m_ready = Decoded();
        it = m_loaded.erase(it);
    }
}
