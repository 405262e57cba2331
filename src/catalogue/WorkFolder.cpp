#include "catalogue/WorkFolder.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/BookFileCopy.h"
#include "catalogue/BookFilling.h"
#include "catalogue/DataFolder.h"
#include "catalogue/OwnerOnly.h"
#include "catalogue/RecursiveDeleter.h"
#include "catalogue/Wakeup.h"
#include "catalogue/WorkStops.h"
#include "catalogue/theComic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

namespace {
// What loads and readers share about work folders, on whichever thread they run.
struct SharedState
{
    std::mutex lock;
    QHash<int, int> shares; // readers holding each row's folder
    QSet<int> preparing;    // rows whose folder a load is making
    QSet<int> removing;     // rows whose folder a worker is removing
    QHash<int, std::shared_ptr<BookFilling>> fillings;
    Wakeup settled{lock}; // a filling or a removal has ended
};

SharedState& state()
{
    static SharedState shared;
    return shared;
}

// The work folders' own workers, for the stops and removals begun where nothing may wait (a reader's
// close, the quit). Not the book pool: a load waiting on a worker of that pool for a removal would
// hold the thread the removal needs, the only one on a one-processor machine.
QThreadPool& workers()
{
    static QThreadPool pool;
    return pool;
}

void unmark(int rowId)
{
    const std::lock_guard guard(state().lock);
    state().preparing.remove(rowId);
}

using Kind = FolderOutcome::Kind;

// Makes a work folder, and Temp above it when that is missing, as a quit leaves it: in a data
// folder that cannot be written, Temp's own making says why. Why not, in the system's words, or
// empty.
QString makeWorkFolder(const QString& folder)
{
    const QString temp = QFileInfo(folder).path();
    if (!OwnerOnly::makeFolder(temp) && errno != EEXIST)
        return qt_error_string(errno);
    if (!OwnerOnly::makeFolder(folder))
        return qt_error_string(errno);
    return {};
}

// Empties the folder of all but the copy of the book file in it; true when nothing else is left.
bool keepOnlyTheCopy(const QString& folder, const QString& copy, const RecursiveDeleter& deleter)
{
    const QString copyName = QFileInfo(copy).fileName();
    bool onlyTheCopy = true;
    for (const QFileInfo& item :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (item.fileName() != copyName)
            onlyTheCopy = deleter.remove(item.filePath(), WorkFolder::kRemoveTries) && onlyTheCopy;
    }
    if (!onlyTheCopy)
        qCWarning(lcCatalogue).noquote()
            << "The work folder" << folder << "could not be emptied down to its copy of the book";
    return onlyTheCopy;
}

// Deletes the folder's old self and makes it anew with a copy of the book file. A book file that
// has gone away, or cannot be opened, leaves the folder without a copy through no fault of the
// folder or the copy: that ends the load, as a refusal does, and BookFileCopy logs why, once.
FolderOutcome makeAfresh(const QString& folder, const QString& bookFile, const QString& copy,
                         const std::optional<FileIdentity>& asLoadBegan)
{
    if (!WorkFolder::removeFolder(folder)) {
        qCWarning(lcCatalogue).noquote() << "The old work folder" << folder << "could not be removed";
        return FolderOutcome(Kind::NotMade);
    }
    if (const QString why = makeWorkFolder(folder); !why.isEmpty()) {
        qCWarning(lcCatalogue).noquote() << "The work folder" << folder << "could not be made:" << why;
        return FolderOutcome(Kind::NotMade, why);
    }
    // None is named when no copy is wanted.
    if (bookFile.isEmpty())
        return FolderOutcome(Kind::Made);
    return BookFileCopy::make(bookFile, copy, asLoadBegan);
}
} // namespace

WorkFolder::Prepared::Prepared(Prepared&& other) noexcept
    : folder(std::move(other.folder)), copy(std::move(other.copy)), outcome(std::move(other.outcome)),
      m_markedRow(std::exchange(other.m_markedRow, std::nullopt))
{
}

WorkFolder::Prepared::~Prepared()
{
    if (m_markedRow)
        unmark(*m_markedRow);
}

QString WorkFolder::tempFolder()
{
    const QString temp = modDB::tempFolderPath();
    if (!QFileInfo::exists(temp))
        OwnerOnly::makeFolder(temp);
    return temp;
}

QString WorkFolder::pathFor(int rowId)
{
    return QDir(modDB::tempFolderPath()).filePath(QString::number(rowId));
}

WorkFolder::Prepared WorkFolder::prepare(int rowId, const QString& bookFile, BookCopy copy)
{
    return prepareFor(rowId, bookFile, copy, std::nullopt, QString());
}

WorkFolder::Prepared WorkFolder::prepare(theComic& book)
{
    Prepared result =
        prepareFor(book.dbRowID, book.File, BookCopy::Made, book.load.fileAsBegan, book.load.copy);
    const FolderOutcome& met = result.outcome;
    if (met.madeAfresh())
        book.load.copy = result.copy;
    // What the last loader to make the folder afresh met, a refusal of the book, or why the folder
    // could not be made, is what the load tells.
    if (met.madeAfresh() || met.endsTheLoad() || !met.whyNothingToUnpack().isEmpty())
        book.folderOutcome = met;
    return result;
}

WorkFolder::Prepared WorkFolder::prepareFor(int rowId, const QString& bookFile, BookCopy copy,
                                            const std::optional<FileIdentity>& asLoadBegan,
                                            const QString& loadsCopy)
{
    Prepared result;
    // A load the quit or a cancel has stopped makes nothing more: the quit may have emptied Temp.
    if (WorkStops::stoppingFor(pathFor(rowId)) != WorkStops::Stopping::No) {
        result.outcome = FolderOutcome(Kind::Stopped);
        return result;
    }
    result.folder = QDir(tempFolder()).filePath(QString::number(rowId));
    const QString copied = copy == BookCopy::Made ? bookFile : QString();
    if (!copied.isEmpty())
        result.copy = QDir(result.folder).filePath(QFileInfo(bookFile).fileName());
    // A filling started by an earlier load, or a removal begun by the last reader of the book, ends
    // before this load looks at the folder.
    waitUntilSettled(rowId);
    {
        const std::lock_guard guard(state().lock);
        if (state().preparing.contains(rowId)) {
            qCDebug(lcCatalogue).noquote()
                << "The work folder" << result.folder << "is busy with another load";
            return result;
        }
        if (state().shares.value(rowId, 0) > 0) {
            result.outcome = FolderOutcome(QFileInfo(result.folder).isDir() ? Kind::Kept : Kind::NotMade);
            return result;
        }
        state().preparing.insert(rowId);
    }
    result.m_markedRow = rowId;
    // The copy of a large book takes a while; the quit is acted on meanwhile, and stops it.
    result.outcome = BackgroundWork::runStoppable([&] {
        const bool copiedAlready =
            !copied.isEmpty() && loadsCopy == result.copy && QFileInfo(loadsCopy).isFile();
        if (!copiedAlready)
            return makeAfresh(result.folder, copied, result.copy, asLoadBegan);
        // The next loader of a load that copied the book already unpacks that copy afresh: a book of
        // gigabytes is so copied once however many loaders try it.
        return FolderOutcome(
            ::keepOnlyTheCopy(result.folder, result.copy, RecursiveDeleter()) ? Kind::Made : Kind::NotMade);
    });
    return result;
}

bool WorkFolder::keepOnlyTheCopy(const Prepared& work)
{
    return keepOnlyTheCopy(work, RecursiveDeleter());
}

bool WorkFolder::keepOnlyTheCopy(const Prepared& work, const RecursiveDeleter& deleter)
{
    return BackgroundWork::run([&] { return ::keepOnlyTheCopy(work.folder, work.copy, deleter); });
}

FolderOutcome WorkFolder::copyBook(const QString& bookFile, const QString& copy)
{
    return BackgroundWork::runStoppable([&] { return BookFileCopy::make(bookFile, copy, std::nullopt); });
}

void WorkFolder::startFilling(int rowId, std::shared_ptr<BookFilling> filling)
{
    const std::lock_guard guard(state().lock);
    state().fillings.insert(rowId, filling);
    // The stop came before this filling and could not name it: it stops as it starts, for as long as
    // the stop stands. Asked under the lock that stopFilling takes, so no filling slips between the
    // stop's beginning and its look at the fillings.
    if (WorkStops::stopping())
        stopOnAWorker({std::move(filling)});
}

std::shared_ptr<BookFilling> WorkFolder::filling(int rowId)
{
    const std::lock_guard guard(state().lock);
    return state().fillings.value(rowId);
}

bool WorkFolder::waitForPage(int rowId, QString file)
{
    const auto work = filling(rowId);
    return !work || work->waitForPage(std::move(file));
}

void WorkFolder::waitForFilling(int rowId)
{
    state().settled.waitUntil([rowId] { return !state().fillings.contains(rowId); });
}

void WorkFolder::waitUntilSettled(int rowId)
{
    state().settled.waitUntil(
        [rowId] { return !state().fillings.contains(rowId) && !state().removing.contains(rowId); });
}

void WorkFolder::endFilling(int rowId)
{
    {
        const std::lock_guard guard(state().lock);
        state().fillings.remove(rowId);
    }
    state().settled.wake();
}

void WorkFolder::stopFilling()
{
    QList<std::shared_ptr<BookFilling>> fillings;
    {
        const std::lock_guard guard(state().lock);
        fillings = state().fillings.values();
    }
    stopOnAWorker(std::move(fillings));
}

void WorkFolder::stopOnAWorker(QList<std::shared_ptr<BookFilling>> fillings)
{
    for (const auto& work : fillings)
        work->askToStop();
    workers().start([fillings = std::move(fillings)] {
        for (const auto& work : fillings)
            work->stop();
    });
}

bool WorkFolder::removeFolder(const QString& folder)
{
    return removeFolder(folder, RecursiveDeleter());
}

bool WorkFolder::removeFolder(const QString& folder, const RecursiveDeleter& deleter)
{
    return BackgroundWork::run([&] { return deleter.remove(folder, kRemoveTries); });
}

void WorkFolder::acquire(int rowId)
{
    const std::lock_guard guard(state().lock);
    ++state().shares[rowId];
}

bool WorkFolder::release(int rowId)
{
    const std::lock_guard guard(state().lock);
    auto it = state().shares.find(rowId);
    if (it != state().shares.end() && --it.value() > 0)
        return false;
    if (it != state().shares.end())
        state().shares.erase(it);
    // A load making the folder anew has made it its own: it is not this reader's any more.
    if (state().preparing.contains(rowId) || state().removing.contains(rowId))
        return false;
    removeLater(rowId, state().fillings.value(rowId));
    return true;
}

bool WorkFolder::removeUnheld(int rowId)
{
    const std::lock_guard guard(state().lock);
    if (state().shares.value(rowId, 0) > 0 || state().preparing.contains(rowId) ||
        state().removing.contains(rowId))
        return false;
    removeLater(rowId, state().fillings.value(rowId));
    return true;
}

void WorkFolder::removeLater(int rowId, std::shared_ptr<BookFilling> filling)
{
    state().removing.insert(rowId);
    if (filling)
        filling->askToStop();
    workers().start([rowId, folder = pathFor(rowId), filling = std::move(filling)] {
        // Nothing is written into the folder any more once it is being removed.
        if (filling)
            filling->stop();
        // The folder is left for the application to remove with Temp at its next start or quit.
        if (!RecursiveDeleter().remove(folder, kRemoveTries))
            qCWarning(lcCatalogue).noquote()
                << "Work folder left in place after" << kRemoveTries << "tries:" << folder;
        {
            const std::lock_guard guard(state().lock);
            state().removing.remove(rowId);
        }
        state().settled.wake();
    });
}

int WorkFolder::users(int rowId)
{
    const std::lock_guard guard(state().lock);
    return state().shares.value(rowId, 0);
}

void WorkFolder::waitForWorkers()
{
    workers().waitForDone();
}
