#pragma once

#include <QByteArray>
#include <QString>

// While it lives, a look at the path by name (the statx call that Qt's file information makes)
// answers for another file, as if that file still stood at the path: what opening the path finds
// is whatever stands there now. This stages, without any timing, the swap of a file between a look
// at its path and its open; a look by what was opened (fstat) is told the truth.
class StaleLookGuard
{
public:
    StaleLookGuard(const QString& path, const QString& lookedAt);
    ~StaleLookGuard();
    StaleLookGuard(const StaleLookGuard&) = delete;
    StaleLookGuard& operator=(const StaleLookGuard&) = delete;
};
