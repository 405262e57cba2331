#include "catalogue/WorkStops.h"

#include <QDir>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace {
// How many WorkStops::Stop live. Set before any code runs and never destroyed (an atomic integer
// has nothing to destroy), so a worker may ask it at any moment, the program's exit included.
constinit std::atomic<int> stops{0};

// The folders of the FolderStops that live, one entry for each.
struct FolderStops
{
    std::mutex lock;
    QStringList folders;
};

FolderStops& folderStops()
{
    // Never destroyed: a worker the exit does not wait for may still ask it.
    static auto* const held = new FolderStops;
    return *held;
}
} // namespace

WorkStops::Stop::Stop()
{
    ++stops;
}

WorkStops::Stop::~Stop()
{
    --stops;
}

bool WorkStops::stopping()
{
    return stops > 0;
}

WorkStops::FolderStop::FolderStop(const QString& folder) : m_folder(QDir::cleanPath(folder))
{
    const std::lock_guard guard(folderStops().lock);
    folderStops().folders << m_folder;
}

WorkStops::FolderStop::~FolderStop()
{
    const std::lock_guard guard(folderStops().lock);
    folderStops().folders.removeOne(m_folder);
}

bool WorkStops::stoppingIn(const QString& folder)
{
    const QString cleaned = QDir::cleanPath(folder);
    const std::lock_guard guard(folderStops().lock);
    return folderStops().folders.contains(cleaned);
}

WorkStops::Stopping WorkStops::stoppingFor(const QString& folder)
{
    if (stopping())
        return Stopping::Quit;
    return !folder.isEmpty() && stoppingIn(folder) ? Stopping::Cancel : Stopping::No;
}

QString WorkStops::why(Stopping stopping)
{
    switch (stopping) {
    case Stopping::Quit:
        return QStringLiteral("as the program quits");
    case Stopping::Cancel:
        return QStringLiteral("as its work was cancelled");
    case Stopping::No:
        break;
    }
    return {};
}
