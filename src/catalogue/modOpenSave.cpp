#include "catalogue/modOpenSave.h"

#include "catalogue/BookFiles.h"
#include "catalogue/frmImport.h"
#include "controls/FileDialogs.h"

#include <QFileInfo>

namespace modOpenSave {

void AddANewComic(Platform platform)
{
    // The file type lives for this call only; its Mac type code, "cbr ", matters only to the Mac's
    // own dialog.
    const QString file =
        FileDialogs::chooseFile(QStringLiteral("comics"), BookFiles::addBookExtensions(platform));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    frmImport::importItems({file}, platform);
}

} // namespace modOpenSave
