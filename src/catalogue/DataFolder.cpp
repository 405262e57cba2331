#include "catalogue/DataFolder.h"

#include "catalogue/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace modDB {

namespace {

const QString kDatabaseName = QStringLiteral("TolDB.tdb");
const QString kLockName = QStringLiteral("Quarvel.lock");
const QString kTempName = QStringLiteral("Temp");
const QString kCoversName = QStringLiteral("Covers");
const QString kBackgroundName = QStringLiteral("Background");

// The platform's per-user application-data folder, for the sections that keep the data folder
// there.
QString applicationDataFolder(Platform platform)
{
    if (platform == Platform::MacOSX)
        return QDir::homePath() + QStringLiteral("/Library/Application Support");
    // Windows keeps per-user application data in the roaming folder it names in APPDATA.
    return qEnvironmentVariable("APPDATA",
                                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

} // namespace

QString dataFolderPath(Platform platform)
{
    const bool inHome = platform == Platform::Linux;
    const QString parent = inHome ? QDir::homePath() : applicationDataFolder(platform);
    return QDir(parent).filePath(inHome ? QStringLiteral(".Quarvel") : QStringLiteral("Quarvel"));
}

QString QuarvelFolder(Platform platform)
{
    const QString folder = dataFolderPath(platform);
    if (!QFileInfo::exists(folder))
        OwnerOnly::makeFolder(folder); // a failure shows later, where the folder is used
    return folder;
}

QString tempFolderPath()
{
    return QDir(QuarvelFolder()).filePath(kTempName);
}

QString coversFolderPath()
{
    return QDir(QuarvelFolder()).filePath(kCoversName);
}

QString backgroundFolderPath()
{
    return QDir(QuarvelFolder()).filePath(kBackgroundName);
}

QString databasePath()
{
    return QDir(QuarvelFolder()).filePath(kDatabaseName);
}

QString lockFilePath()
{
    return QDir(QuarvelFolder()).filePath(kLockName);
}

} // namespace modDB
