#include "reader/PageJob.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/PageFile.h"
#include "catalogue/TestHook.h"
#include "catalogue/theComic.h"

#include <QProgressDialog>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace {
// Every job has a worker of its own at once: one waiting for a page keeps no other from starting,
// and there are only as many as the user asks for. None is of the book pool, where a wait for an
// outside tool would keep a book from opening.
QThreadPool& workers()
{
    static QThreadPool pool;
    static const bool unbounded = [] {
        pool.setMaxThreadCount(std::numeric_limits<int>::max());
        return true;
    }();
    Q_UNUSED(unbounded);
    return pool;
}

TestHook& patienceHold()
{
    static TestHook& hold = TestHook::lasting();
    return hold;
}

// Where a test's hold of the patience runs: a thread of its own for each command, none of the
// jobs' workers, which a test waits for while the hold may still hold. Never destroyed: a hold may
// still hold at the exit.
QThreadPool& patienceHolders()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(std::numeric_limits<int>::max());
        return made;
    }();
    return *pool;
}

// Whether the work ended within the command's patience, the window's thread waiting meanwhile.
bool endsWithinPatience(const QFuture<void>& done)
{
    if (!patienceHold().isSet())
        return BackgroundWork::waitFor(done, PageFile::kPatience);
    return BackgroundWork::waitFor(done, QtConcurrent::run(&patienceHolders(), [] { patienceHold().run(); }));
}
} // namespace

void PageJob::run(const theComic& book, Work work, const Waiting& waiting, std::function<void()> ended)
{
    // Read before any wait: the record may be gone once one returns.
    const int rowId = book.dbRowID;
    auto pages = std::make_shared<PageWork>();
    const QFuture<void> done =
        QtConcurrent::run(&workers(), [work = std::move(work), pages, fields = PageFile::readingCopy(book)] {
            work(*pages, *fields);
        });
    // The patience is for the whole work, whatever it does meanwhile: a long book whose pages are
    // all there holds the window's thread as surely as a page still rendering.
    if (!endsWithinPatience(done)) {
        // Deletes itself once the work has ended.
        new PageJob(done, std::move(pages), rowId, waiting, std::move(ended));
        return;
    }
    if (ended)
        ended();
}

void PageJob::waitForWorkers()
{
    workers().waitForDone();
}

void PageJob::setPatienceHold(std::function<void()> hold)
{
    patienceHold().set(std::move(hold));
}

PageJob::PageJob(const QFuture<void>& done, std::shared_ptr<PageWork> pages, int rowId,
                 const Waiting& waiting, std::function<void()> ended)
    : m_rowId(rowId), m_ended(std::move(ended))
{
    m_folder.hold(m_rowId);
    m_window = new QProgressDialog(waiting.text, QStringLiteral("Cancel"), 0, 0);
    m_window->setWindowTitle(waiting.title);
    // The close box, Escape and the quit's closing of every window cancel as the button does.
    connect(m_window, &QProgressDialog::canceled, this, [pages] { pages->cancel(); });
    m_window->show();
    connect(&m_done, &QFutureWatcherBase::finished, this, &PageJob::finish);
    m_done.setFuture(done);
}

void PageJob::finish()
{
    if (m_window) {
        m_window->disconnect(this);
        m_window->hide();
        m_window->deleteLater();
    }
    if (m_ended)
        m_ended();
    m_folder.letGo(m_rowId);
    deleteLater();
}
