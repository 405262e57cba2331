#include "app/frmPrefs.h"

#include <QPointer>

frmPrefs* frmPrefs::instance()
{
    static QPointer<frmPrefs> window;
    if (!window)
        window = new frmPrefs;
    return window;
}

frmPrefs::frmPrefs() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(741, 311);
}
