#include "app/RefusalBox.h"

#include "controls/Prompt.h"

#include <QApplication>

#include <algorithm>
#include <iterator>

namespace RefusalBox {

namespace {

// The toolkit's platforms that show no window to anyone.
constexpr const char* kNoDisplay[] = {"offscreen", "minimal"};

bool showsNoWindow(const QByteArray& platform)
{
    const QByteArray name = platform.split(';').first().split(':').first().trimmed();
    return std::find(std::begin(kNoDisplay), std::end(kNoDisplay), name) != std::end(kNoDisplay);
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
    // Where no display answers, the toolkit ends up on a platform that shows nothing rather than
    // ending the program.
    qputenv("QT_QPA_PLATFORM", asked + ";minimal");
    QApplication application(argc, argv);
    if (showsNoWindow(QGuiApplication::platformName().toUtf8()))
        return;
    Prompt::show(why);
}

} // namespace RefusalBox
