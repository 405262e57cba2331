#include "catalogue/WorkFolder.h"

#include "catalogue/RecursiveDeleter.h"
#include "catalogue/modDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <filesystem>
#include <system_error>

namespace {
QHash<int, int>& shares()
{
    static QHash<int, int> counts;
    return counts;
}

std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Copies with the system's own fast path (copy_file_range and the like) rather than a small
// buffer loop: book files reach a hundred megabytes.
bool copyFile(const QString& from, const QString& to)
{
    std::error_code ec;
    return std::filesystem::copy_file(nativePath(from), nativePath(to), ec) && !ec;
}
} // namespace

QString WorkFolder::tempFolder()
{
    const QDir data(modDB::QuarvelFolder());
    if (!data.exists(QStringLiteral("Temp")))
        data.mkdir(QStringLiteral("Temp"));
    return data.filePath(QStringLiteral("Temp"));
}

QString WorkFolder::pathFor(int rowId)
{
    return QDir(modDB::QuarvelFolder()).filePath(QStringLiteral("Temp/") + QString::number(rowId));
}

WorkFolder::Prepared WorkFolder::prepare(int rowId, const QString& bookFile)
{
    Prepared result;
    const QString temp = tempFolder();
    result.folder = QDir(temp).filePath(QString::number(rowId));
    result.copy = QDir(result.folder).filePath(QFileInfo(bookFile).fileName());
    if (users(rowId) > 0) {
        result.fresh = false;
        result.ok = QFileInfo(result.folder).isDir();
        return result;
    }
    if (!removeFolder(result.folder))
        return result;
    if (!QDir(temp).mkdir(QString::number(rowId)))
        return result;
    result.ok = true;
    // A book file that has gone away leaves the folder without a copy: the loaders then find
    // nothing to unpack, as for a damaged archive.
    if (!bookFile.isEmpty())
        copyFile(bookFile, result.copy);
    return result;
}

bool WorkFolder::removeFolder(const QString& folder)
{
    return removeFolder(folder, RecursiveDeleter());
}

bool WorkFolder::removeFolder(const QString& folder, const RecursiveDeleter& deleter)
{
    if (folder.isEmpty())
        return true;
    return deleter.runWithRetries(nativePath(folder), kRemoveTries);
}

void WorkFolder::acquire(int rowId)
{
    ++shares()[rowId];
}

bool WorkFolder::release(int rowId)
{
    auto it = shares().find(rowId);
    if (it != shares().end() && --it.value() > 0)
        return false;
    if (it != shares().end())
        shares().erase(it);
    return removeFolder(pathFor(rowId));
}

int WorkFolder::users(int rowId)
{
    return shares().value(rowId, 0);
}
