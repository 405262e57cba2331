#pragma once

#include "controls/TolThumbnailPicture.h"

#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

// Reads the pictures of grid items whose pictures arrive later on worker threads, ahead of the
// grid's view, so that painting finds them ready. The grid hands over each item's loader, never
// the item: workers touch nothing the user-interface thread uses. A request whose index has left
// the wanted range by the time a worker comes to it is skipped, so a fast scroll does not leave
// the workers reading pictures nobody will see.
class ThumbPrefetcher
{
public:
    struct Arrival
    {
        int index = -1;
        std::weak_ptr<TolThumbnailPicture> item;
        // The picture in stored form, and fitted for thumbnails of size; both null when the
        // request was skipped or the picture could not be read.
        QImage stored;
        QImage fitted;
        int size = 0;
        bool read = false;
    };

    ThumbPrefetcher();
    ~ThumbPrefetcher();
    ThumbPrefetcher(const ThumbPrefetcher&) = delete;
    ThumbPrefetcher& operator=(const ThumbPrefetcher&) = delete;

    // Asks for the picture of the item at index, also fitted for thumbnails of size.
    void request(int index, const std::shared_ptr<TolThumbnailPicture>& item, int size);
    // Whether a request for index is still out.
    bool requested(int index) const { return m_outstanding.count(index) > 0; }
    // The indexes first to end - 1 are still wanted; requests for others are skipped.
    void setWanted(int first, int end);
    // The pictures read since the last call, in no particular order.
    std::vector<Arrival> takeArrivals();
    // Drops every request made so far (the items were removed or renumbered).
    void forget();
    // Waits until the workers have finished every request made so far, for tests and benchmarks.
    void waitForRequests();

private:
    struct Shared
    {
        std::mutex mutex;
        std::vector<Arrival> done;
        std::atomic<int> generation{0};
        std::atomic<int> wantedFirst{0};
        std::atomic<int> wantedEnd{0};
    };
    static void read(Shared& shared, int generation, Arrival arrival,
                     const TolThumbnailPicture::PictureLoader& loader);

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::unordered_set<int> m_outstanding;
    QThreadPool m_pool;
};
