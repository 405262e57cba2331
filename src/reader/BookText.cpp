#include "reader/BookText.h"

#include "Logging.h"
#include "catalogue/RegularFile.h"
#include "zip/TextCodec.h"

#include <QFile>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Mac Roman is decoded a slice at a time: decoded whole, its characters would take twice the room
// of the text they make.
constexpr qsizetype kSliceBytes = 1024 * 1024;

void logRefusal(const QString& path, const QString& why)
{
    qCWarning(lcReader).noquote() << "Text book not read:" << path << "-" << why;
}

QString macRoman(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += kSliceBytes) {
        const qsizetype length = std::min(kSliceBytes, bytes.size() - at);
        const std::u32string chars =
            TextCodec::decode(std::string_view(bytes.constData() + at, length), TextEncoding::MacRoman);
        text += QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
    }
    return text;
}

QString decoded(const QByteArray& bytes)
{
    {
        // Today's text files are UTF-8; decoding them as Mac Roman would garble every accent.
        QStringDecoder utf8(QStringConverter::Utf8);
        QString text = utf8(bytes);
        if (!utf8.hasError())
            return text;
    } // what the failed decode made goes before the Mac Roman text is made
    return macRoman(bytes);
}

// The lines the field breaks the text into, less the one after the last break.
qsizetype lineBreaksIn(const QString& text)
{
    qsizetype breaks = 0;
    const qsizetype length = text.size();
    for (qsizetype at = 0; at < length; ++at) {
        switch (text[at].unicode()) {
        case u'\r':
            // A carriage return and the line feed after it end one line.
            if (at + 1 < length && text[at + 1] == u'\n')
                break;
            ++breaks;
            break;
        case u'\n':
        case QChar::ParagraphSeparator:
        case 0xfdd0: // the field's own marks of a frame's start and end, which it breaks at too
        case 0xfdd1:
            ++breaks;
            break;
        default:
            break;
        }
    }
    return breaks;
}

// Text books are read in a pool of their own: on the book pool, or on Qt's shared one, a read would
// queue behind a book's unpack, which holds the one thread each has on a one-processor machine.
QThreadPool& readers()
{
    static QThreadPool pool;
    return pool;
}

QString textOf(const QString& path)
{
    QFile file;
    const RegularFile opened = RegularFile::open(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!opened.opened()) {
        logRefusal(path, opened.why());
        return QString();
    }
    // A file that grows while it is read (a log written on) is read as it stood once open.
    const qint64 size = file.size();
    if (size > BookText::kMostBytes) {
        logRefusal(path, QStringLiteral("%1 bytes, more than the %2 the reader reads")
                             .arg(size)
                             .arg(BookText::kMostBytes));
        return QString();
    }
    const QByteArray bytes = file.read(size);
    if (file.error() != QFileDevice::NoError) {
        logRefusal(path, file.errorString());
        return QString();
    }
    QString text = decoded(bytes);
    if (const qsizetype lines = lineBreaksIn(text); lines > BookText::kMostLines) {
        logRefusal(path, QStringLiteral("%1 lines, more than the %2 the reader shows")
                             .arg(lines)
                             .arg(BookText::kMostLines));
        return QString();
    }
    return text;
}

} // namespace

QFuture<QString> BookText::read(const QString& path)
{
    return QtConcurrent::run(&readers(), textOf, path);
}

void BookText::waitForWorkers()
{
    readers().waitForDone();
}
