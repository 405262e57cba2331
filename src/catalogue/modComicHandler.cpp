#include "catalogue/modComicHandler.h"

#include <QFileInfo>

namespace modComicHandler {

bool GhostScriptExists = false;
QString GhostScriptCMDExe;

void FindGhostScriptFileWindows()
{
    GhostScriptExists = false;
    const QString exe = QStringLiteral("C:\\Program Files\\gs\\gs8.63\\bin\\gswin32c.exe");
    if (!QFileInfo(exe).isFile())
        return;
    GhostScriptCMDExe = exe;
    GhostScriptExists = true;
}

} // namespace modComicHandler
