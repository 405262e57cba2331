#pragma once

#include "reader/DesktopCalls.h"

// While it lives, the given desktop services (not owned) take the Mac OS X and Windows
// desktop-picture calls; the stand-in comes back when it goes.
class DesktopCallsGuard
{
public:
    explicit DesktopCallsGuard(DesktopCalls& calls) { DesktopCalls::setCurrent(&calls); }
    ~DesktopCallsGuard() { DesktopCalls::setCurrent(nullptr); }
    DesktopCallsGuard(const DesktopCallsGuard&) = delete;
    DesktopCallsGuard& operator=(const DesktopCallsGuard&) = delete;
};
