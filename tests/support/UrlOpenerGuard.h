#pragma once

#include "controls/UrlOpener.h"

#include <QList>
#include <QUrl>

// While it lives, addresses are recorded instead of opened in a browser or file manager.
class UrlOpenerGuard
{
public:
    UrlOpenerGuard()
    {
        UrlOpener::setOpener([this](const QUrl& address) { opened << address; });
    }
    ~UrlOpenerGuard() { UrlOpener::setOpener({}); }
    UrlOpenerGuard(const UrlOpenerGuard&) = delete;
    UrlOpenerGuard& operator=(const UrlOpenerGuard&) = delete;

    QList<QUrl> opened;
};
