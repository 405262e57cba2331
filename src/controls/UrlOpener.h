#pragma once

#include <QUrl>
#include <functional>

// The one way the program opens a web address in the user's browser, or a folder's file address
// in the file manager (the address goes to the desktop whole, never through a shell). Tests replace
// the opener to record the address instead of starting a browser or a file manager.
class UrlOpener
{
public:
    using Opener = std::function<void(const QUrl& address)>;

    static void open(const QUrl& address);

    // Replaces the opener; an empty one restores the desktop's own.
    static void setOpener(Opener opener);

private:
    static Opener& opener();
};
