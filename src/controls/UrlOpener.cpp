/*
 * Sends each address to the replaceable opener, or to QDesktopServices when that opener is empty.
 */
#include "controls/UrlOpener.h"

#include <QDesktopServices>

UrlOpener::Opener& UrlOpener::opener()
{
    static Opener current;
    return current;
}

void UrlOpener::open(const QUrl& address)
{
    if (opener())
        opener()(address);
    else
        QDesktopServices::openUrl(address);
}

void UrlOpener::setOpener(Opener o)
{
    opener() = std::move(o);
}
