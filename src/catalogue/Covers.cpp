#include "catalogue/Covers.h"

#include "Logging.h"
#include "catalogue/DataFolder.h"
#include "catalogue/Pictures.h"
#include "catalogue/RegularFile.h"
#include "catalogue/WholeFile.h"
#include "catalogue/WorkFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QPluginLoader>
#include <QRegularExpression>

#include <memory>

namespace {

// A cover being written is a file of this name followed by six letters or digits until it is
// renamed into place; a cover file's name is a row id, digits only.
const QString kNewCoverPrefix = QStringLiteral("cover-");
constexpr int kNewCoverLetters = 6;

// Whether a file of the covers folder is a cover being written, by its name.
bool isNewCoverName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^%1[A-Za-z0-9]{%2}$")
                                                .arg(QRegularExpression::escape(kNewCoverPrefix))
                                                .arg(kNewCoverLetters));
    return pattern.match(name).hasMatch();
}

// Writes the picture in the format to a new file of its own in the folder, whole or not at all
// (the reason logged). The file is made anew, so nothing already standing in the folder, a link
// least of all, is ever written through. Its path, or why there is none.
WholeFile::Written writeNewCover(const QString& folder, const QImage& picture, const char* format)
{
    if (picture.isNull())
        return {{}, QStringLiteral("there is no picture")};
    const QString nameTemplate = kNewCoverPrefix + QString(kNewCoverLetters, QLatin1Char('X'));
    const WholeFile::Written written =
        WholeFile::writeNew(QDir(folder).filePath(nameTemplate),
                            [&](QFileDevice& file) { return modDB::writePicture(file, picture, format); });
    if (written.failure.isEmpty())
        return written;
    if (written.file.isEmpty())
        qCWarning(lcCatalogue) << "cannot make a cover file in" << folder << "-" << written.failure;
    else
        qCWarning(lcCatalogue) << "cannot write" << written.file << "as" << format << "-" << written.failure;
    return {{}, written.failure};
}

// Opens a cover file when it is a regular file. One that stands there but cannot be read (another
// user's run left it readable by that user alone) is logged with the reason, as its book is then
// left out of the grid, or shown without its cover, with nothing else to say why.
RegularFile openCover(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly)
{
    const RegularFile opened = RegularFile::open(file, path, mode);
    if (opened.found() == RegularFile::Found::Unreadable)
        qCWarning(lcCatalogue) << "cannot read the cover" << path << "-" << opened.reason();
    return opened;
}

// Renames a written file over the row's cover file; empty when it was, else why not (logged).
QString placeFailure(const QString& written, int rowId)
{
    const QString cover = modDB::CoverFilePath(rowId);
    const QString failure = WholeFile::renameOver(written, cover);
    if (!failure.isEmpty())
        qCWarning(lcCatalogue) << "cannot rename" << written << "to" << cover << "-" << failure;
    return failure;
}

} // namespace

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
    return coverWriteFailure(rowId, picture, format).isEmpty();
}

QString coverWriteFailure(int rowId, const QImage& picture, const char* format)
{
    // Written beside the cover and renamed over it: the rename replaces whatever stands at the
    // cover's name, a link as well, where writing to that name would follow a link and rewrite the
    // file it points to, which may be a picture of the user's outside the data folder.
    const WholeFile::Written written = writeNewCover(coversFolderPath(), picture, format);
    if (written.file.isEmpty())
        return written.failure;
    const QString failure = placeFailure(written.file, rowId);
    if (!failure.isEmpty())
        Covers::discard(written.file);
    return failure;
}

QImage getThumbPicForRowID(int rowId)
{
    const QString path = CoverFilePath(rowId);
    QFile file;
    if (!openCover(file, path).opened())
        return {};
    QImageReader reader(&file, "jpeg");
    reader.setAutoDetectImageFormat(false);
    const QImage cover = reader.read();
    // A cover not yet rewritten as JPEG is no cover for this reader; the next grid fill rewrites it.
    if (cover.isNull())
        qCDebug(lcCatalogue) << "cover" << path << "not read as JPEG:" << reader.errorString();
    return cover;
}

} // namespace modDB

namespace {

// The first bytes of a cover read at once: more than the header of any cover the program writes.
constexpr qint64 kHeadBytes = 4096;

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

// What the JPEG reader alone, reading the device from its start, answers to ask.
template <typename Ask> auto askJpegReader(QIODevice& device, Ask ask)
{
    device.seek(0);
    QImageReader reader(&device, "jpeg");
    reader.setAutoDetectImageFormat(false);
    return ask(reader);
}

QImage readAsJpeg(QFile& file)
{
    return askJpegReader(file, [](QImageReader& reader) { return reader.read(); });
}

// The JPEG reader's plugin, loaded on its own; null where it cannot be. A QImageReader finds its
// handler under a lock the whole process shares, on which a fill that checks 30,000 covers on
// every core queues; the plugin makes a handler without it. Qt's loader makes the plugin first and
// hands it to the main thread, as it does every plugin it makes: one made here on a worker would
// stay the worker's, and every QImageReader after would warn that it cannot move it.
QImageIOPlugin* jpegPlugin()
{
    static QImageIOPlugin* const plugin = [] {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader(&nothing, "jpeg").canRead();
        return qobject_cast<QImageIOPlugin*>(QPluginLoader(QStringLiteral("imageformats/qjpeg")).instance());
    }();
    return plugin;
}

// Whether the JPEG reader reads the picture's header from the start of the device; nothing of the
// picture itself is decoded.
bool jpegHeaderReads(QIODevice& device)
{
    QImageIOPlugin* plugin = jpegPlugin();
    if (!plugin)
        return askJpegReader(device, [](QImageReader& reader) { return reader.size().isValid(); });
    device.seek(0);
    const std::unique_ptr<QImageIOHandler> handler(plugin->create(&device, "jpeg"));
    return handler && handler->option(QImageIOHandler::Size).toSize().isValid();
}

// Whether a JPEG cover's header reads, from the head already read when the header lies within it,
// which spares a second read of the file for every cover the program writes.
bool jpegHeaderReads(QByteArray head, QFile& file)
{
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    return jpegHeaderReads(buffer) || (head.size() == kHeadBytes && jpegHeaderReads(file));
}

} // namespace

QString Covers::prepare(const QImage& picture, const char* format)
{
    return writeNewCover(WorkFolder::tempFolder(), picture, format).file;
}

bool Covers::place(const QString& prepared, int rowId)
{
    return !prepared.isEmpty() && placeFailure(prepared, rowId).isEmpty();
}

void Covers::discard(const QString& prepared)
{
    if (!prepared.isEmpty())
        QFile::remove(prepared);
}

void Covers::removeUnfinishedWrites()
{
    const QDir covers(modDB::coversFolderPath());
    for (const QString& name :
         covers.entryList({kNewCoverPrefix + QLatin1Char('*')}, QDir::Files | QDir::NoSymLinks)) {
        if (!isNewCoverName(name))
            continue;
        QFile file(covers.filePath(name));
        if (file.remove())
            qCDebug(lcCatalogue) << "removed the unfinished cover" << file.fileName();
        else
            qCWarning(lcCatalogue) << "cannot remove the unfinished cover" << file.fileName() << "-"
                                   << file.errorString();
    }
}

bool Covers::isPicture(int rowId, const QString& coverFile, QImage& picture)
{
    // Unbuffered: the head read at once is all a JPEG cover needs, and a buffer per file costs more.
    QFile cover;
    if (!openCover(cover, coverFile, QIODevice::ReadOnly | QIODevice::Unbuffered).opened())
        return false;
    const QByteArray head = cover.read(kHeadBytes);
    if (startsAsJpeg(head))
        return jpegHeaderReads(head, cover);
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
    QFile file;
    if (!openCover(file, coverFile).opened())
        return {};
    const QImage picture = readAnyFormat(file);
    return picture.isNull() ? readAsJpeg(file) : picture;
}
