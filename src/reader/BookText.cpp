#include "reader/BookText.h"

#include "Logging.h"
#include "catalogue/RegularFile.h"
#include "zip/TextCodec.h"

#include <QStringDecoder>

QString BookText::read(const QString& path)
{
    QByteArray bytes;
    if (const RegularFile read = RegularFile::read(path, bytes); !read.opened()) {
        qCWarning(lcReader) << "Text book not read:" << path << read.why();
        return QString();
    }
    // Today's text files are UTF-8; decoding them as Mac Roman would garble every accent.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    const std::u32string chars =
        TextCodec::decode(std::string_view(bytes.constData(), bytes.size()), TextEncoding::MacRoman);
    return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}
