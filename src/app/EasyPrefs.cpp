#include "app/EasyPrefs.h"

#include "catalogue/modDB.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace EasyPrefs {

namespace {
QString& prefFilePath()
{
    static QString path;
    return path;
}
} // namespace

void InitPrefFile(const QString& name)
{
    prefFilePath() = QDir(modDB::QuarvelFolder()).filePath(name);
    QFile file(prefFilePath());
    if (!file.exists())
        file.open(QIODevice::WriteOnly); // a folder that cannot be written shows at the save
}

void SavePrefFile()
{
    QSaveFile file(prefFilePath());
    if (file.open(QIODevice::WriteOnly))
        file.commit();
}

} // namespace EasyPrefs
