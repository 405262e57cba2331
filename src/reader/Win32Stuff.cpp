/*
 * Sets the Windows wallpaper. A picture that is not a bitmap is first decoded and written as a
 * bitmap on a background worker. Its path is then encoded into a fixed-size buffer, in the form
 * the User32 entry point on offer reads. The buffer goes through SystemParametersInfo, which
 * forwards to DesktopCalls.
 */
#include "reader/Win32Stuff.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/Pictures.h"
#include "reader/DesktopCalls.h"
#include "reader/PageCache.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

namespace Win32Stuff {

namespace {

// The picture saved as Wallpaper1.bmp in the temporary folder, replacing what that held; its
// path, or empty when the picture cannot be read or the bitmap written.
QString savedAsBitmap(const QString& picture)
{
    const QString bitmap =
        QDir(DesktopCalls::current().temporaryFolder()).filePath(QStringLiteral("Wallpaper1.bmp"));
    const bool saved = BackgroundWork::run(
        [&] { return modDB::WritePictureFile(bitmap, PageCache::decodePage(picture), "BMP"); });
    return saved ? bitmap : QString();
}

} // namespace

void DesktopWallpaper(const QString& file)
{
    QByteArray buffer(kPathBufferSize, '\0');
    if (file.isEmpty()) {
        SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, buffer, SPIF_SENDCHANGE);
        return;
    }
    QString path = QFileInfo(file).absoluteFilePath();
    // Only the last four characters are compared, ignoring case: "page.BMP" is handed over as it
    // is, while "page.png" is converted first.
    if (path.right(4).compare(QLatin1String(".bmp"), Qt::CaseInsensitive) != 0) {
        path = savedAsBitmap(path);
        if (path.isEmpty())
            return;
    }
    const bool wide = DesktopCalls::current().user32Offers(QStringLiteral("SystemParametersInfoW"));
    const std::optional<QByteArray> text = pathBuffer(QDir::toNativeSeparators(path), wide);
    if (!text) {
        qCWarning(lcReader) << "Wallpaper not set: its path is too long:" << path;
        return;
    }
    buffer = *text;
    // The parameter is the whole buffer's size, 2048, not the path's length; the call reads the
    // path up to its terminator.
    SystemParametersInfo(SPI_SETDESKWALLPAPER, buffer.size(), buffer, SPIF_SENDCHANGE);
}

void SystemParametersInfo(int action, int parameter, QByteArray& buffer, int flags)
{
    DesktopCalls::current().SystemParametersInfo(action, parameter, buffer, flags);
}

std::optional<QByteArray> pathBuffer(const QString& path, bool wide)
{
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QByteArray text = wide ? QByteArray(utf16.encode(path)) : path.toLocal8Bit();
    const int terminator = wide ? 2 : 1;
    // Worked example: a wide path of 1023 characters takes 2046 bytes, plus a 2-byte terminator
    // makes 2048, which fits; 1024 characters do not.
    if (text.size() + terminator > kPathBufferSize)
        return std::nullopt;
    text.append(kPathBufferSize - text.size(), '\0');
    return text;
}

} // namespace Win32Stuff
