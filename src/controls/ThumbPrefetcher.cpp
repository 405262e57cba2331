/*
 * Reads pictures on a thread pool of one to four workers and hands the results back through a
 * mutex-guarded list that the user-interface thread drains with takeArrivals. Tasks hold the
 * Shared block through a shared_ptr, and forget bumps its generation to discard every older
 * request.
 */
#include "controls/ThumbPrefetcher.h"

#include <QThread>

#include <algorithm>

ThumbPrefetcher::ThumbPrefetcher()
{
    // Leave a core to the user-interface thread; a few workers keep ahead of any scroll.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
}

ThumbPrefetcher::~ThumbPrefetcher()
{
    // Bumping the generation first makes queued tasks return early, so the wait covers only those
    // already running.
    forget();
    m_pool.waitForDone();
}

void ThumbPrefetcher::request(int index, const std::shared_ptr<TolThumbnailPicture>& item, int size)
{
    // An index already out is not requested twice, and an item without a loader is never
    // requested.
    if (!item || !item->pictureLoader() || !m_outstanding.insert(index).second)
        return;
    Arrival arrival;
    arrival.index = index;
    arrival.item = item;
    arrival.size = size;
    m_pool.start([shared = m_shared, generation = m_shared->generation.load(), arrival,
                  loader = item->pictureLoader()]() mutable {
        read(*shared, generation, std::move(arrival), loader);
    });
}

void ThumbPrefetcher::read(Shared& shared, int generation, Arrival arrival,
                           const TolThumbnailPicture::PictureLoader& loader)
{
    // Early check without the lock; the check under the lock decides whether the result is kept.
    if (generation != shared.generation)
        return;
    // Outside the wanted range the arrival is still posted unread, so takeArrivals clears its
    // index from the outstanding set.
    if (arrival.index >= shared.wantedFirst && arrival.index < shared.wantedEnd) {
        arrival.stored = TolThumbnailPicture::storedForm(loader());
        arrival.fitted = TolThumbnailPicture::fittedPicture(arrival.stored, arrival.size);
        arrival.read = true;
    }
    const std::lock_guard lock(shared.mutex);
    if (generation == shared.generation)
        shared.done.push_back(std::move(arrival));
}

void ThumbPrefetcher::setWanted(int first, int end)
{
    m_shared->wantedFirst = first;
    m_shared->wantedEnd = end;
}

std::vector<ThumbPrefetcher::Arrival> ThumbPrefetcher::takeArrivals()
{
    std::vector<Arrival> arrivals;
    {
        const std::lock_guard lock(m_shared->mutex);
        arrivals.swap(m_shared->done);
    }
    for (const Arrival& a : arrivals)
        m_outstanding.erase(a.index);
    return arrivals;
}

void ThumbPrefetcher::forget()
{
    const std::lock_guard lock(m_shared->mutex);
    ++m_shared->generation;
    m_shared->done.clear();
    m_outstanding.clear();
}

void ThumbPrefetcher::waitForRequests()
{
    m_pool.waitForDone();
}
