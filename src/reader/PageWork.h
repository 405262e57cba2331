#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

class theComic;

// What printing or saving reads of a book's pages on its worker, and whether the work is
// cancelled, which the window's thread decides meanwhile. Both threads share it.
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

    // Tests hold the worker before each page it reads, to see the command while its work goes on.
    // None by default; a worker still running runs the call it took (TestHook).
    static void setBeforeEachPage(std::function<void()> hold);

private:
    std::atomic<bool> m_cancelled{false};
};
