#include "app/RefusalBox.h"

#include "catalogue/UserNames.h"
#include "controls/Prompt.h"

#include <QApplication>

#include <algorithm>
#include <iterator>

#include <unistd.h>

namespace RefusalBox {

namespace {

// The toolkit's platforms that show no window to anyone.
constexpr const char* kNoDisplay[] = {"offscreen", "minimal"};

bool showsNoWindow(const QByteArray& platform)
{
    const QByteArray name = platform.split(';').first().split(':').first().trimmed();
    return std::find(std::begin(kNoDisplay), std::end(kNoDisplay), name) != std::end(kNoDisplay);
}

// The variables that name files the toolkit reads, each left to its default under HOME or the
// system's folders.
constexpr const char* kNamedFiles[] = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                       "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",  "XAUTHORITY",    "ICEAUTHORITY"};

// HOME and the folders under it the run's own user's, as the user database gives them; `/` where
// it gives none.
void useTheOwnFolders()
{
    const std::optional<UserNames::Known> own = UserNames::known(::geteuid());
    qputenv("HOME", own && !own->home.isEmpty() ? own->home : QByteArray("/"));
    for (const char* name : kNamedFiles)
        qunsetenv(name);
    qputenv("XDG_RUNTIME_DIR", "/run/user/" + QByteArray::number(::geteuid()));
}

// The platform asked for first: the user's choice, else the usual one.
QByteArray platformAsked()
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    return asked.isEmpty() ? QByteArray("xcb") : asked;
}

} // namespace

void show(int& argc, char** argv, const QString& why)
{
    const QByteArray asked = platformAsked();
    if (showsNoWindow(asked))
        return;
    useTheOwnFolders();
    // Where no display answers, the toolkit ends up on a platform that shows nothing rather than
    // ending the program.
    qputenv("QT_QPA_PLATFORM", asked + ";minimal");
    QApplication application(argc, argv);
    if (showsNoWindow(QGuiApplication::platformName().toUtf8()))
        return;
    Prompt::show(why);
}

} // namespace RefusalBox
