#include "catalogue/WholeJpeg.h"

#include "FileBytes.h"
#include "LogCapture.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A JPEG of a picture with some detail, so that its data is more than its header.
QByteArray aJpeg()
{
    QImage picture(300, 200, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 300, 200);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(picture.rect(), gradient);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Page 1"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "JPG"));
    return bytes;
}

} // namespace

// A file left by a writer that ran out of disk, empty or cut anywhere, is told from a whole JPEG
// without the image library's decode of it, which would only warn; so are bytes that are no JPEG.
// Only a file that looks whole is decoded, and one whose picture does not decode is no whole one.
TEST(WholeJpeg, TellsAWholePictureFromACutOrEmptyFile)
{
    const QByteArray whole = aJpeg();
    struct Case
    {
        const char* label;
        QByteArray bytes;
        QString why;  // how the reason begins; empty: the file is whole
        bool decoded; // the image library reads it, and may warn of what it finds
    };
    const QString cut = QStringLiteral("it is cut short: ");
    const Case cases[] = {
        {"a whole picture", whole, QString(), true},
        {"an empty file", QByteArray(), QStringLiteral("it is empty"), false},
        {"cut in its header", whole.left(20), cut, false},
        {"cut in its picture", whole.left(whole.size() / 2), cut, false},
        {"short of its last byte", whole.chopped(1), cut, false},
        {"no JPEG, but for its end", QByteArray("no picture\xFF\xD9"),
         QStringLiteral("it is no JPEG picture"), false},
        {"a header alone, but for its end", whole.left(20) + QByteArray("\xFF\xD9"),
         QStringLiteral("it does not decode as a JPEG picture: "), true},
    };
    const QTemporaryDir folder;
    for (const Case& c : cases) {
        const QString file = folder.filePath(QStringLiteral("1.jpg"));
        writeBytes(file, c.bytes);
        const LogCapture imageLibrary("qt.gui.imageio.jpeg");
        const QString why = WholeJpeg::whyNot(file);
        EXPECT_TRUE(c.why.isEmpty() ? why.isEmpty() : why.startsWith(c.why))
            << c.label << ": " << why.toStdString();
        if (!c.decoded) {
            EXPECT_TRUE(imageLibrary.warnings.isEmpty())
                << c.label << ": " << imageLibrary.warnings.join('\n').toStdString();
        }
    }
}
