#pragma once

#include <QUrl>
#include <functional>

// The one way the program opens a web address in the user's browser. Tests replace the opener to
// record the address instead of starting a browser.
class UrlOpener
{
public:
    using Opener = std::function<void(const QUrl& address)>;

    static void open(const QUrl& address);

    // Replaces the opener; an empty one restores the desktop's browser.
    static void setOpener(Opener opener);

private:
    static Opener& opener();
};
