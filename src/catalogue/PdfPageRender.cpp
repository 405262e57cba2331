#include "catalogue/PdfPageRender.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/GhostScript.h"
#include "catalogue/TestHook.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WholeJpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPromise>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
// A run that hangs holds its worker up to its time limit: pages waited for have a few workers
// whatever the number of processors, so that one such run does not hold up every other page.
constexpr int kLeastWantedWorkers = 4;

class RenderJob;

// A render under way, by page file. The job may be taken from its pool only while it has not
// started: until then it lives, as it marks itself started under the lock before it runs. A job
// lives until it has let go of its entry, so no other job can stand in the table at its address.
struct Render
{
    QFuture<PdfPageRender::Outcome> outcome;
    RenderJob* job = nullptr;
    QThreadPool* pool = nullptr;
    bool started = false;
};

// What the renders share. The pools come last, so that at the program's exit they go first, waiting
// for their workers, while the table those workers end by changing still stands.
struct Renders
{
    std::mutex lock;
    QHash<QString, Render> underWay;
    QThreadPool wanted;
    QThreadPool ahead;

    Renders() { wanted.setMaxThreadCount(std::max(kLeastWantedWorkers, QThread::idealThreadCount())); }
};

Renders& renders()
{
    static Renders shared;
    return shared;
}

TestHook& beforeEachRender()
{
    static TestHook& hold = TestHook::lasting();
    return hold;
}

// Why a run left no page, for the log: GhostScript names the trouble first and then goes on.
QString whyNotRendered(const ToolResult& run)
{
    if (!run.finished())
        return run.reason();
    const QString what = run.exitCode != 0
                             ? run.program + QStringLiteral(" exited with code %1").arg(run.exitCode)
                             : run.program + QStringLiteral(" wrote no page");
    const QString detail = run.firstErrorLine();
    return detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
}

// How a run ended, and why it left no page (empty when it left the page file whole).
struct RunEnd
{
    PdfPageRender::Outcome outcome;
    QString why;
};

// The end of a run: failed (cut short when stopped or out of its time), or exited 0 leaving a page
// file that is not whole (GhostScript does so on a full disk, the file cut short or empty), or the
// page rendered.
RunEnd endOf(const ToolResult& run, const QFileInfo& page)
{
    using Outcome = PdfPageRender::Outcome;
    if (!run.exitedCleanly() || !page.exists())
        return {run.stopped || run.timedOut ? Outcome::CutShort : Outcome::NotRendered, whyNotRendered(run)};
    const QString broken = WholeJpeg::whyNot(page.absoluteFilePath());
    if (broken.isEmpty())
        return {Outcome::Rendered, {}};
    return {Outcome::NotWhole, run.program + QStringLiteral(" left no whole page: ") + broken};
}

// The page number a page file's name holds ("7.jpg"); 0 when it holds none.
int pageNumberOf(const QString& pageFile)
{
    bool isNumber = false;
    const QString name = QFileInfo(pageFile).fileName();
    const int number = name.left(std::max<qsizetype>(0, name.size() - 4)).toInt(&isNumber);
    return isNumber && number > 0 ? number : 0;
}

// Why GhostScript cannot be asked for the page at all, for the log; empty when it can.
QString whyNotAsked(const QString& program, const QString& bookFile, int pageNumber)
{
    if (program.isEmpty())
        return QStringLiteral("there is no GhostScript to run");
    if (bookFile.isEmpty())
        return QStringLiteral("the book has no file");
    if (pageNumber == 0)
        return QStringLiteral("the page file's name holds no page number");
    return {};
}

// Logs why the page was not rendered, naming the book and the page: its number, or its file where
// the file's name holds none.
void logNotRendered(const QString& bookFile, const QString& pageFile, int pageNumber, const QString& why)
{
    const QString page = pageNumber > 0 ? QString::number(pageNumber) : pageFile;
    qCWarning(lcCatalogue).noquote() << "Page" << page << "of" << bookFile << "not rendered:" << why;
}

// One GhostScript run writing the page's file from the book file. Only a clean run keeps its file;
// any other removes what it wrote and says why.
PdfPageRender::Outcome render(const QString& bookFile, const QString& pageFile, Platform platform)
{
    using Outcome = PdfPageRender::Outcome;
    const QString program = modComicHandler::ghostScriptProgram(platform);
    const int pageNumber = pageNumberOf(pageFile);
    if (const QString refused = whyNotAsked(program, bookFile, pageNumber); !refused.isEmpty()) {
        logNotRendered(bookFile, pageFile, pageNumber, refused);
        return Outcome::NotRendered;
    }
    beforeEachRender().run();
    const QFileInfo page(pageFile);
    // Both paths are absolute, so neither can be taken for an option.
    const QStringList arguments = modComicHandler::ghostScriptArguments(
        pageNumber, modComicHandler::ghostScriptOutputName(page.absoluteFilePath()),
        QFileInfo(bookFile).absoluteFilePath());
    const ToolResult run = ToolRunner::current().run(program, arguments, page.absolutePath(),
                                                     ToolTimeouts::kPageRender, WriteBound::fixed());
    // GhostScript exits 0 for a page past the end or a damaged file, writing nothing, and for a full
    // disk, leaving a partial file; a run that failed or was cut short may leave an empty or partial
    // file. None of them must pass for the page: the next ask renders it again.
    const RunEnd end = endOf(run, page);
    if (end.outcome == Outcome::Rendered)
        return end.outcome;
    QFile::remove(pageFile);
    // The book's last reader has closed and its page folder gone: nothing waits for the page.
    if (!page.dir().exists())
        return end.outcome;
    logNotRendered(bookFile, pageFile, pageNumber, end.why);
    return end.outcome;
}

// One page file's render, queued on a pool or taken from it to run elsewhere.
class RenderJob : public QRunnable
{
public:
    RenderJob(QString bookFile, QString pageFile, Platform platform)
        : m_bookFile(std::move(bookFile)), m_pageFile(std::move(pageFile)), m_platform(platform)
    {
    }

    // How the render ended.
    QFuture<PdfPageRender::Outcome> outcome() { return m_outcome.future(); }
    // How the render ended, for one asker: a future of its own, as a future runs only the last
    // continuation attached to it. Called with the lock held, while the render is under way.
    QFuture<PdfPageRender::Outcome> ask()
    {
        QPromise<PdfPageRender::Outcome>& asker = m_askers.emplace_back();
        asker.start();
        return asker.future();
    }

    void run() override
    {
        {
            const std::lock_guard guard(renders().lock);
            if (Render* entry = ownEntry())
                entry->started = true;
        }
        m_outcome.start();
        PdfPageRender::Outcome outcome = PdfPageRender::Outcome::NotRendered;
        try {
            outcome = render(m_bookFile, m_pageFile, m_platform);
        } catch (const std::exception& unexpected) {
            qCWarning(lcCatalogue) << "rendering" << m_pageFile << "stopped:" << unexpected.what();
        }
        // The render counts as under way until its outcome ends, which comes first: whoever was
        // woken by any of its futures and asks for the page again gets a render of their own, and
        // no one asks this render any more once its askers are taken.
        m_outcome.addResult(outcome);
        m_outcome.finish();
        std::vector<QPromise<PdfPageRender::Outcome>> askers;
        {
            const std::lock_guard guard(renders().lock);
            askers.swap(m_askers);
            if (ownEntry())
                renders().underWay.remove(m_pageFile);
        }
        // The askers' continuations (a decode ahead) run here, on this worker, outside the lock.
        for (QPromise<PdfPageRender::Outcome>& asker : askers) {
            asker.addResult(outcome);
            asker.finish();
        }
    }

private:
    // The table's entry of this job; null when a later render of the page has taken its place.
    // Called with the lock held.
    Render* ownEntry()
    {
        const auto entry = renders().underWay.find(m_pageFile);
        return entry != renders().underWay.end() && entry->job == this ? &*entry : nullptr;
    }

    const QString m_bookFile;
    const QString m_pageFile;
    const Platform m_platform;
    QPromise<PdfPageRender::Outcome> m_outcome;
    std::vector<QPromise<PdfPageRender::Outcome>> m_askers; // under the lock
};

// The render under way for the page file; null when none is. Called with the lock held.
Render* renderUnderWay(const QString& pageFile)
{
    const auto entry = renders().underWay.find(pageFile);
    return entry != renders().underWay.end() && !entry->outcome.isFinished() ? &*entry : nullptr;
}

// The job of a render that has not started yet, taken from its pool; null when it has started.
// Called with the lock held.
RenderJob* takeQueued(Render& render)
{
    return !render.started && render.pool->tryTake(render.job) ? render.job : nullptr;
}

// A render not started yet runs on this worker rather than waiting for one of its pool's.
void runQueuedHere(const QString& pageFile)
{
    RenderJob* job = nullptr;
    {
        const std::lock_guard guard(renders().lock);
        if (Render* render = renderUnderWay(pageFile))
            job = takeQueued(*render);
    }
    if (!job)
        return;
    job->run();
    delete job; // taken from its pool, which no longer deletes it
}

// The page file's render: the one under way, else one begun; null when the file is there and no
// render writes it. Called with the lock held.
const Render* startRender(const QString& bookFile, const QString& pageFile, PdfPageRender::Purpose purpose,
                          Platform platform)
{
    using Purpose = PdfPageRender::Purpose;
    Renders& shared = renders();
    if (Render* running = renderUnderWay(pageFile)) {
        // A page rendered ahead and now waited for leaves the workers of renders ahead.
        if (purpose == Purpose::Wanted && running->pool == &shared.ahead) {
            if (RenderJob* job = takeQueued(*running)) {
                running->pool = &shared.wanted;
                shared.wanted.start(job);
            }
        }
        return running;
    }
    // No render writes the file now, so a file there is whole.
    if (QFileInfo::exists(pageFile))
        return nullptr;
    QThreadPool& pool = purpose == Purpose::Wanted ? shared.wanted : shared.ahead;
    auto* job = new RenderJob(bookFile, pageFile, platform);
    const Render* render = &*shared.underWay.insert(pageFile, Render{job->outcome(), job, &pool, false});
    pool.start(job);
    return render;
}
} // namespace

QFuture<PdfPageRender::Outcome> PdfPageRender::start(const QString& bookFile, const QString& pageFile,
                                                     Purpose purpose, Platform platform)
{
    const std::lock_guard guard(renders().lock);
    const Render* render = startRender(bookFile, pageFile, purpose, platform);
    return render ? render->job->ask() : QtFuture::makeReadyFuture(Outcome::Rendered);
}

PdfPageRender::Outcome PdfPageRender::ensure(const QString& bookFile, const QString& pageFile,
                                             Platform platform)
{
    QFuture<Outcome> render = QtFuture::makeReadyFuture(Outcome::Rendered);
    {
        const std::lock_guard guard(renders().lock);
        if (const Render* started = startRender(bookFile, pageFile, Purpose::Wanted, platform))
            render = started->outcome;
    }
    if (!BackgroundWork::onUserInterfaceThread())
        runQueuedHere(pageFile);
    BackgroundWork::waitFor(QFuture<void>(render));
    return render.result();
}

void PdfPageRender::waitForRenders()
{
    renders().wanted.waitForDone();
    renders().ahead.waitForDone();
}

void PdfPageRender::setBeforeEachRender(std::function<void()> hold)
{
    beforeEachRender().set(std::move(hold));
}
