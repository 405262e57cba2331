#include "catalogue/Pictures.h"

#include "Logging.h"
#include "catalogue/BookFiles.h"
#include "catalogue/WholeFile.h"
#include "controls/FitToSize.h"
#include "controls/OnWhite.h"

#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTextLayout>

namespace modDB {

namespace {

// JPEG keeps no transparency: the writer would turn see-through parts black, where the grid shows
// them on white. The picture is laid on white first, as the grid shows it.
QImage writablePicture(const QImage& picture, const char* format)
{
    const QByteArray name = QByteArray(format).toLower();
    if (!picture.hasAlphaChannel() || (name != "jpeg" && name != "jpg"))
        return picture;
    return onWhite(picture);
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

QImage ScaleComicPageTo(const QImage& picture, int size)
{
    if (picture.isNull())
        return {};
    const QSize scaled = scaledPageSize(picture.size(), size);
    if (scaled == picture.size())
        return picture;
    return picture.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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

QString writePicture(QIODevice& file, const QImage& picture, const char* format)
{
    QImageWriter writer(&file, format);
    return writer.write(writablePicture(picture, format)) ? QString() : writer.errorString();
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
