#include "catalogue/Pictures.h"

#include "Logging.h"
#include "catalogue/BookFiles.h"
#include "catalogue/WholeFile.h"
#include "controls/FitToSize.h"
#include "controls/OnWhite.h"

#include <QBuffer>
#include <QFileDevice>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTextLayout>

#include <cerrno>

#include <unistd.h>

namespace modDB {

namespace {

// Whether pictures of the format hold indexes into a colour table rather than colours.
bool hasColourTable(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
           format == QImage::Format_Indexed8;
}

// JPEG keeps no transparency: the writer would turn see-through parts black, where the grid shows
// them on white. The picture is laid on white first, as the grid shows it.
QImage writablePicture(const QImage& picture, const char* format)
{
    const QByteArray name = QByteArray(format).toLower();
    if (!picture.hasAlphaChannel() || (name != "jpeg" && name != "jpg"))
        return picture;
    return onWhite(picture);
}

// Writes all the bytes through the file's descriptor, after what it holds buffered; empty when
// they are written, else the system's reason. A write that a full disk cuts short lands in part,
// and Qt's own write then loses the reason; the write of the rest meets the full disk and gives it.
QString writeAll(QFileDevice& file, const QByteArray& bytes)
{
    if (!file.flush())
        return file.errorString();
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t written =
            ::write(file.handle(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return qt_error_string(errno);
        done += written;
    }
    return {};
}

// Draws the text wrapped at 500 pixels from x 10, its first baseline at the given y.
void drawWrapped(QPainter& painter, const QString& text, const QFont& font, qreal firstBaseline)
{
    QTextLayout layout(text, font, painter.device());
    layout.beginLayout();
    qreal top = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(500);
        if (first)
            top = firstBaseline - line.ascent();
        line.setPosition(QPointF(0, top));
        top += line.height();
        first = false;
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(10, 0));
}

} // namespace

QImage scaledPicture(const QImage& picture, const QSize& size)
{
    // Qt scales in 32 bits and converts the result back to the picture's own format.
    if (!hasColourTable(picture.format()))
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage::Format colour =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return picture.convertToFormat(colour).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void askScaledRead(QImageReader& reader, const QSize& size)
{
    const QImage::Format format = reader.imageFormat();
    if (format != QImage::Format_Invalid && !hasColourTable(format))
        reader.setScaledSize(size);
}

QImage ScaleComicPageTo(const QImage& picture, int size)
{
    if (picture.isNull())
        return {};
    const QSize scaled = scaledPageSize(picture.size(), size);
    if (scaled == picture.size())
        return picture;
    return scaledPicture(picture, scaled);
}

QSize scaledPageSize(const QSize& picture, int size)
{
    if (picture.width() <= size && picture.height() <= size)
        return picture;
    return fitToSize(picture, size);
}

QImage ScaleComicPage(const QImage& picture)
{
    return ScaleComicPageTo(picture, 200);
}

QString writePicture(QFileDevice& file, const QImage& picture, const char* format)
{
    // Encoded in memory first: a picture writer whose file fails knows only that it failed, as
    // "Unknown error", where the file's own write gives the system's reason (a full disk).
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(writablePicture(picture, format)))
        return writer.errorString();
    return writeAll(file, encoded);
}

bool WritePictureFile(const QString& path, const QImage& picture, const char* format)
{
    if (picture.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcCatalogue) << "cannot write" << path << "-" << file.errorString();
        return false;
    }
    const QString notEncoded = writePicture(file, picture, format);
    if (!notEncoded.isEmpty()) {
        qCWarning(lcCatalogue) << "cannot encode" << path << "as" << format << "-" << notEncoded;
        file.cancelWriting();
        return false;
    }
    const QString failure = WholeFile::commit(file);
    if (failure.isEmpty())
        return true;
    qCWarning(lcCatalogue) << "cannot write" << path << "-" << failure;
    return false;
}

QImage MakeCoverPictureFromName(const QString& name)
{
    QImage cover(500, 800, QImage::Format_RGB32);
    cover.fill(QColor(131, 61, 22));
    const QString title = BookFiles::titleOf(name);
    if (title.isEmpty())
        return cover;
    QPainter painter(&cover);
    QFont font = painter.font();
    font.setPixelSize(60);
    painter.setPen(QColor(255, 255, 255));
    drawWrapped(painter, title, font, 70);
    painter.setPen(QColor(0, 0, 0));
    drawWrapped(painter, title, font, 69);
    return cover;
}

} // namespace modDB
