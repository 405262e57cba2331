#include "catalogue/WholeJpeg.h"

#include "catalogue/RegularFile.h"

#include <QFile>
#include <QImageReader>

namespace {
// The marker that ends every JPEG. In the picture's coded data a 0xFF byte is always followed by
// 0x00 or a restart marker, so a file cut anywhere there cannot end in these two bytes; one cut in
// its header before the picture that happens to end in them does not decode.
constexpr char kEndMarker[] = {'\xFF', '\xD9'};

// Whether the open file's last bytes are the end marker.
bool endsWithTheEndMarker(QFile& jpeg)
{
    const qint64 size = jpeg.size();
    return size >= qint64(sizeof kEndMarker) && jpeg.seek(size - qint64(sizeof kEndMarker)) &&
           jpeg.read(sizeof kEndMarker) == QByteArray(kEndMarker, sizeof kEndMarker);
}
} // namespace

QString WholeJpeg::whyNot(const QString& file)
{
    QFile jpeg;
    // Nothing at the page's name is waited on, nor a link followed out of its folder.
    const RegularFile opened =
        RegularFile::open(jpeg, file, QIODevice::ReadOnly, RegularFile::Links::Refused);
    if (!opened.opened())
        return opened.why();
    if (jpeg.size() == 0)
        return QStringLiteral("it is empty");
    if (!endsWithTheEndMarker(jpeg))
        return QStringLiteral("it is cut short: %1 bytes, without the picture's end").arg(jpeg.size());
    if (!jpeg.seek(0))
        return jpeg.errorString();
    QImageReader picture(&jpeg, "jpeg");
    // Told by its first bytes: the decoder would warn of what it meets instead.
    if (!picture.canRead())
        return QStringLiteral("it is no JPEG picture");
    // Decoded at an eighth of its size, which the decoder does for a fraction of the cost while it
    // still reads every byte of the picture's data.
    const QSize size = picture.size();
    if (size.isValid())
        picture.setScaledSize((size / 8).expandedTo(QSize(1, 1)));
    if (picture.read().isNull())
        return QStringLiteral("it does not decode as a JPEG picture: ") + picture.errorString();
    return {};
}
