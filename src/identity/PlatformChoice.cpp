/*
 * Reads and rewrites QT_QPA_PLATFORM before the application is made, and asks the made application
 * which platform it got.
 */
#include "identity/PlatformChoice.h"

#include <QGuiApplication>

#include <algorithm>
#include <iterator>

namespace PlatformChoice {

namespace {

// The toolkit's platforms that show no window to anyone.
constexpr const char* kNoDisplay[] = {"offscreen", "minimal"};

} // namespace

QByteArray asked()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() ? QByteArray("xcb") : platform;
}

bool showsNoWindow(const QByteArray& platform)
{
    // Only the first choice's name counts: "minimal:opt;xcb" gives "minimal", its options and
    // later choices dropped.
    const QByteArray name = platform.split(';').first().split(':').first().trimmed();
    return std::find(std::begin(kNoDisplay), std::end(kNoDisplay), name) != std::end(kNoDisplay);
}

void fallBackToNone()
{
    // The toolkit tries ';'-separated platforms in order, so minimal starts only where the asked
    // one fails.
    qputenv("QT_QPA_PLATFORM", asked() + ";minimal");
}

bool showsWindows()
{
    return !showsNoWindow(QGuiApplication::platformName().toUtf8());
}

} // namespace PlatformChoice
