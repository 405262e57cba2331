#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>

class theComic;

// What printing or saving reads of a book's pages on its worker, and what the window's thread
// learns of it meanwhile: how long the work has waited for a page that an outside tool is still
// making, and whether the work is cancelled. Both threads share it.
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

    // How much longer the window's thread holds the user's input for the page being made now:
    // PageFile::kPatience while no page is coming, nothing once one has come that long.
    std::chrono::milliseconds patienceLeft() const;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::rep kNotComing = 0;

    std::atomic<bool> m_cancelled{false};
    // Since when the page being read has been coming, in the clock's ticks; kNotComing when none is.
    std::atomic<Clock::rep> m_comingSince{kNotComing};
};
