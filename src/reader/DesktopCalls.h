#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

// The desktop-picture services of Mac OS X and Windows, which the program reaches only through
// here: the program's compiled script that sets the Mac OS X desktop picture, and User32's call
// that sets the Windows wallpaper. A build for Linux has a stand-in that sets nothing; tests put a
// recording one in its place, so every section's steps run on any machine.
class DesktopCalls
{
public:
    virtual ~DesktopCalls() = default;

    // Runs the program's compiled script of that number with its parameters in order, each an int
    // or a string; no parameters runs it plainly.
    virtual void runScript(int script, const QVariantList& parameters) = 0;
    // Whether User32 offers a function of that name.
    virtual bool user32Offers(const QString& function) = 0;
    // User32's SystemParametersInfo: an action, its parameter, a buffer and the update flags.
    virtual void SystemParametersInfo(int action, int parameter, QByteArray& buffer, int flags) = 0;
    // The platform's folder for temporary files.
    virtual QString temporaryFolder() = 0;

    // The services in use: the stand-in unless a test has set others.
    static DesktopCalls& current();
    // Puts services in place (not owned); nullptr restores the stand-in.
    static void setCurrent(DesktopCalls* calls);
};
