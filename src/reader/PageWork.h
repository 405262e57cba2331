#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

class theComic;

// What printing or saving reads of a book's pages on its worker, and what the window's thread
// learns of it meanwhile: how long the work has waited in all for pages that an outside tool was
// still making, and whether the work is cancelled. Both threads share it.
class PageWork
{
public:
    // The page's picture as its file holds it (PageCache::readPage), once its file is there; null
    // when it will not come, or when the work is cancelled: the caller then prints or writes
    // nothing more.
    QImage read(const theComic& book, const QString& file, QImage spare = QImage());

    // Cancelled by the user, or by the program's quit, which stops the outside tools.
    bool cancelled() const;
    void cancel();

    // How much longer the window's thread holds the user's input for pages being made:
    // PageFile::kPatience for the whole command, less all the time its pages have been coming so
    // far; nothing once that is used up. Counted page by page instead, a book whose every page comes
    // within it would hold the window's thread to the end of its print.
    std::chrono::milliseconds patienceLeft() const;

private:
    using Clock = std::chrono::steady_clock;

    void beginComing();
    void endComing();

    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_lock;                      // guards the two below
    Clock::duration m_waited{};                     // for the pages that have come
    std::optional<Clock::time_point> m_comingSince; // the page coming now, if one is
};
