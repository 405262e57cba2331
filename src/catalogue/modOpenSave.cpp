#include "catalogue/modOpenSave.h"

#include "catalogue/frmImport.h"
#include "controls/FileDialogs.h"

#include <QFileInfo>

namespace modOpenSave {

QStringList comicsExtensions(Platform platform)
{
    QStringList extensions = {QStringLiteral("cbr"), QStringLiteral("cbz"), QStringLiteral("zip"),
                              QStringLiteral("rar")};
    if (platform != Platform::MacOSX)
        extensions << QStringLiteral("txt") << QStringLiteral("pdf");
    return extensions;
}

void AddANewComic(Platform platform)
{
    // The file type lives for this call only; its Mac type code, "cbr ", matters only to the Mac's
    // own dialog.
    const QString file = FileDialogs::chooseFile(QStringLiteral("comics"), comicsExtensions(platform));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    frmImport::importItems({file}, platform);
}

} // namespace modOpenSave
