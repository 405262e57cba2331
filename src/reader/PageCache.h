#pragma once

#include "catalogue/PageFile.h"
#include "reader/TolPicView.h"

#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class theComic;

// The decoded pictures of one book's pages, kept in the page records as long as their bytes stay
// within a budget: the least recently shown pages are set back to unread first, and the page on
// screen always stays. Pages asked for ahead (the one after the page on screen) are made ready
// first (a PDF page rendered on workers of its own, which no decoder waits for), then read on a
// worker (a page still being unpacked waited for) and decoded together with their turned and
// scaled copies, so turning to them only paints. A page that could not be read (its render failed,
// or its file is no picture) is not read again ahead; a take of it answers that, and so does every
// take while it is the page on screen (a refit): only a take after the reader has left it reads it
// again, so a page is read once for each time the reader turns to it. A page whose file was left
// cut short as it was made ahead (an outside tool on a full disk) was not read at all: the first
// take of it makes it again, and it shows whole if there is room by then. Two calls wait (in a local
// event loop on the window's thread): take, and the static readPage, for the page's file. Two
// block: waitForDecodes (tests and benchmarks) and the static waitForWorkers (the quit).
class PageCache : public QObject
{
    Q_OBJECT
public:
    // Eight 1600 x 2400 pages, for turning back a few; a 500-page book would otherwise keep
    // gigabytes.
    static constexpr qint64 kDefaultBudget = 128LL * 1024 * 1024;
    // A page file whose header claims a picture larger than this is refused before decoding.
    static constexpr int kAllocationLimitMB = 128;

    // What the page view is given for one page: the page turned, and its scaled copy when one was
    // made ahead (null otherwise).
    struct Shown
    {
        QImage picture;
        QImage zoomed;
    };

    explicit PageCache(theComic& book, qint64 budget = kDefaultBudget, QObject* parent = nullptr);
    ~PageCache() override;

    // A page file decoded; null (its reason logged) when it is missing, no picture, or too large.
    // A spare picture no longer needed lends its memory when it has the page's size and format, as
    // pages in a row mostly do: a walk through a whole book then reuses one picture's memory.
    static QImage decodePage(const QString& file, QImage spare = QImage());
    // A page's picture as its file holds it, kept nowhere, read once PageFile has waited for the
    // file. Reads only the book's fields, so it may run on a worker.
    static QImage readPage(const theComic& book, QString file, QImage spare = QImage());
    // The page as shown: copied into a 32-bit picture (transparency over white) and turned
    // clockwise by rotation degrees, a multiple of 90.
    static QImage shownCopy(const QImage& page, int rotation);

    // What take found: the page's index in the book and the page as shown (a null picture when it
    // cannot be read), that its file is still coming, or that the cache went while it waited.
    struct Taken
    {
        bool cacheGone = false;
        int index = -1; // -1: the page is no longer in the book
        Shown shown;
        // A page whose file an outside tool is still making: ends once the file is there (true)
        // or never will be (false). None otherwise. Its being there says so, not the future's
        // validity: a future that a continuation gives is not valid until the continuation runs.
        std::optional<QFuture<bool>> coming;
    };
    // The page held in the file made ready to show and taken in: its file waited for (PageFile,
    // which gives up on a page an outside tool is slow to make, leaving it coming), then a decode
    // ahead of it under way, then shownPage. A page found unreadable ahead is answered so once, the
    // page on screen found unreadable as long as it is on screen, and read again by the take after
    // that; a page whose file was left not whole ahead is made again by the first take. The waits
    // run timers and queued calls, which may change the book's pages and replace this cache: the
    // page's index is found anew after each wait, and a cache gone meanwhile says so and touches
    // nothing more. The file is taken by value, never as a reference into a page record that a
    // change may drop.
    Taken take(QString file, int rotation);
    // The page at index made ready to show: its picture from its record, from a finished decode
    // ahead, or read now. A null picture when there is none. Waits for nothing, as a wait would let
    // the book's pages change, and the cache be replaced, under the call.
    Shown shownPage(int index, int rotation);
    // The page on screen, never set back to unread, nor read again by a take while it is found
    // unreadable.
    void setCurrent(int index);
    // The page could not be read, and a take has answered so: it is not read ahead again, and the
    // next take reads it again (unless it is still the page on screen).
    void setUnreadable(int index);
    // Starts decoding a page on a worker unless it is loaded, under way, out of range, or would
    // not fit into the budget beside the page on screen.
    void decodeAhead(int index, int rotation, const TolPicView::Mode& mode);

    bool isLoaded(int index) const;
    qint64 bytesHeld() const { return m_held; }
    // Blocks until every decode under way has been taken in (tests and benchmarks).
    void waitForDecodes();
    // Blocks until no decode of any cache runs or waits for a worker: the quit, once nothing the
    // decodes wait for can hold them any more.
    static void waitForWorkers();

signals:
    // A decode ahead has been taken in.
    void decoded(int index);

private:
    // What the next take of a page that could not be read does, unless the page is on screen: that
    // one is answered unreadable for as long as it is.
    enum class NextTake
    {
        Answers,   // answers that it cannot be read, without reading it: a decode ahead said why
        ReadsAgain // reads it again: a take has answered so, or its file may come whole if made again
    };
    struct Decoded
    {
        int index = -1;
        int rotation = 0;
        // Its file was left not whole as it was made (a full disk), so the page was not read.
        bool notWhole = false;
        QImage page;
        QImage shown;
        QImage zoomed;
    };
    struct Job
    {
        int index;
        std::unique_ptr<QFutureWatcher<Decoded>> watcher;
    };

    // The decode ahead of the page under way, for a caller to wait for; none when there is none.
    QFuture<void> decoding(int index) const;
    // The index of the book's page held in the file; -1 when no page is.
    int indexOf(const QString& file) const;
    // A page file decoded; null when it cannot be, why then said in why and logged nowhere.
    static QImage decodeFile(const QString& file, QImage spare, QString& why);
    static Decoded decode(PageFile::State made, int index, std::shared_ptr<theComic> book,
                          const QString& file, int rotation, const TolPicView::Mode& mode,
                          std::shared_ptr<const std::atomic<bool>> cacheGone);
    void finish(QFutureWatcher<Decoded>* watcher, bool emitDecoded);
    void adopt(const Decoded& result);
    QImage readNow(int index);
    // Marks the page as one that could not be read; a mark that lets the next take read it stays.
    void markUnreadable(int index, NextTake next);
    // Stores a picture in its record as the most recently used and evicts beyond the budget.
    void remember(int index, const QImage& picture);
    void touch(int index);
    void evictBeyondBudget();

    theComic& m_book;
    qint64 m_budget;
    int m_current = -1;
    QList<int> m_loaded;        // least recently used first
    QHash<int, qint64> m_bytes; // of each loaded page
    qint64 m_held = 0;
    std::vector<Job> m_jobs;
    QHash<int, NextTake> m_unreadable; // pages that could not be read
    Decoded m_ready;                   // the last decode ahead, with its shown and scaled copies
    // Set as the cache goes: its reader closes (or starts over with a new cache). A decode ahead
    // still running then shows its page to no one, and says nothing of it.
    const std::shared_ptr<std::atomic<bool>> m_gone = std::make_shared<std::atomic<bool>>(false);
};
