#include "catalogue/Covers.h"

#include "Logging.h"
#include "catalogue/DataFolder.h"
#include "catalogue/NativePath.h"
#include "catalogue/Pictures.h"
#include "catalogue/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace modDB {

QString CoverFilePath(int rowId)
{
    return CoverFilePath(coversFolderPath(), rowId);
}

QString CoverFilePath(const QString& coversFolder, int rowId)
{
    return coversFolder + QLatin1Char('/') + QString::number(rowId);
}

bool WriteCoverFile(int rowId, const QImage& picture, const char* format)
{
    return WritePictureFile(CoverFilePath(rowId), picture, format);
}

QImage getThumbPicForRowID(int rowId)
{
    const QString path = CoverFilePath(rowId);
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path, "jpeg");
    reader.setAutoDetectImageFormat(false);
    const QImage cover = reader.read();
    // A cover not yet rewritten as JPEG is no cover for this reader; the next grid fill rewrites it.
    if (cover.isNull())
        qCDebug(lcCatalogue) << "cover" << path << "not read as JPEG:" << reader.errorString();
    return cover;
}

} // namespace modDB

namespace {

bool startsAsJpeg(const QByteArray& head)
{
    return head.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"));
}

// The picture read from the start of the file by the reader that recognises any format.
QImage readAnyFormat(QFile& file)
{
    file.seek(0);
    return QImageReader(&file).read();
}

QImage readAsJpeg(QFile& file)
{
    file.seek(0);
    QImageReader reader(&file, "jpeg");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QString Covers::prepare(const QImage& picture, const char* format)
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

bool Covers::place(const QString& prepared, int rowId)
{
    if (prepared.isEmpty())
        return false;
    std::error_code ec;
    std::filesystem::rename(NativePath::fromQString(prepared),
                            NativePath::fromQString(modDB::CoverFilePath(rowId)), ec);
    return !ec;
}

void Covers::discard(const QString& prepared)
{
    if (!prepared.isEmpty())
        QFile::remove(prepared);
}

bool Covers::isPicture(int rowId, const QString& coverFile, QImage& picture)
{
    // Unbuffered: three bytes are all a JPEG cover needs read, and a buffer per file costs more.
    QFile cover(coverFile);
    if (!cover.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    if (startsAsJpeg(cover.read(3)))
        return true;
    picture = readAnyFormat(cover);
    if (picture.isNull()) {
        picture = readAsJpeg(cover);
        return !picture.isNull();
    }
    cover.close();
    // Covers are kept as JPEG; one written in another format is converted once, here.
    if (!modDB::WriteCoverFile(rowId, picture, "JPEG"))
        qCWarning(lcCatalogue) << "could not rewrite the cover" << coverFile << "as JPEG";
    return true;
}

QImage Covers::read(const QString& coverFile)
{
    QFile file(coverFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QImage picture = readAnyFormat(file);
    return picture.isNull() ? readAsJpeg(file) : picture;
}
