#include "reader/DesktopCalls.h"

#include "Logging.h"

#include <QDir>

namespace {

// This build's stand-in: the script and the User32 call do not exist here, so nothing is set.
class NoDesktopCalls : public DesktopCalls
{
public:
    void runScript(int script, const QVariantList&) override
    {
        qCInfo(lcReader) << "Desktop picture not set: no script" << script << "in this build";
    }
    bool user32Offers(const QString&) override { return false; }
    void SystemParametersInfo(int action, int, QByteArray&, int) override
    {
        qCInfo(lcReader) << "Desktop picture not set: no SystemParametersInfo action" << action
                         << "in this build";
    }
    QString temporaryFolder() override { return QDir::tempPath(); }
};

NoDesktopCalls standIn;
DesktopCalls* inUse = &standIn;

} // namespace

DesktopCalls& DesktopCalls::current()
{
    return *inUse;
}

void DesktopCalls::setCurrent(DesktopCalls* calls)
{
    inUse = calls ? calls : &standIn;
}
