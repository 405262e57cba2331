#pragma once

#include "catalogue/UnpackSpace.h"

// While it lives, every volume has the given number of bytes free, as the check before unpacking
// sees it; the real volumes' figures come back when it goes.
class FreeSpaceGuard
{
public:
    explicit FreeSpaceGuard(qint64 bytes) { set(bytes); }
    ~FreeSpaceGuard() { UnpackSpace::setFreeSpace({}); }
    FreeSpaceGuard(const FreeSpaceGuard&) = delete;
    FreeSpaceGuard& operator=(const FreeSpaceGuard&) = delete;

    void set(qint64 bytes)
    {
        UnpackSpace::setFreeSpace([bytes](const QString&) { return bytes; });
    }
};
