#include "catalogue/CoverFile.h"

#include "catalogue/NativePath.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modDB.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#include <unistd.h>

QString CoverFile::prepare(const QImage& picture, const char* format)
{
    if (picture.isNull())
        return {};
    QTemporaryFile file(QDir(WorkFolder::tempFolder()).filePath(QStringLiteral("cover-XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    // Synced before it takes the cover's name, so that no crash can leave that name on a file
    // whose bytes never reached the disk.
    const bool written = picture.save(&file, format) && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written) {
        file.remove();
        return {};
    }
    return file.fileName();
}

bool CoverFile::place(const QString& prepared, int rowId)
{
    if (prepared.isEmpty())
        return false;
    std::error_code ec;
    std::filesystem::rename(NativePath::fromQString(prepared),
                            NativePath::fromQString(modDB::CoverFilePath(rowId)), ec);
    return !ec;
}

void CoverFile::discard(const QString& prepared)
{
    if (!prepared.isEmpty())
        QFile::remove(prepared);
}
