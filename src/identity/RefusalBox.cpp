/*
 * Makes its own application, which lives only for the call, to show the refusal; the box appears
 * only where windows are shown.
 */
#include "identity/RefusalBox.h"

#include "controls/Prompt.h"
#include "identity/PlatformChoice.h"

#include <QApplication>

namespace RefusalBox {

void show(int& argc, char** argv, const QString& why)
{
    if (PlatformChoice::showsNoWindow(PlatformChoice::asked()))
        return;
    PlatformChoice::fallBackToNone();
    QApplication application(argc, argv);
    if (PlatformChoice::showsWindows())
        Prompt::show(why);
}

} // namespace RefusalBox
