#include "StaleLookGuard.h"

#include <QFile>

#include <atomic>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

struct Staged
{
    std::mutex lock;
    std::atomic<bool> active = false;
    QByteArray path;
    QByteArray lookedAt;
};

Staged& staged()
{
    static Staged s;
    return s;
}

// The file a look at the path is answered for: the staged one while a guard lives.
QByteArray answeredFor(const char* path)
{
    Staged& s = staged();
    if (!s.active || path == nullptr)
        return {};
    const std::lock_guard<std::mutex> held(s.lock);
    return s.active && s.path == path ? s.lookedAt : QByteArray();
}

} // namespace

// Takes the place of the system's statx for the whole test program: the executable's own
// definition comes first for every library that calls it, Qt's included.
extern "C" int statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer) noexcept
{
    using Statx = int (*)(int, const char*, int, unsigned int, struct statx*);
    static const auto systemStatx = reinterpret_cast<Statx>(::dlsym(RTLD_NEXT, "statx"));
    const QByteArray instead = answeredFor(path);
    return systemStatx(dirFd, instead.isEmpty() ? path : instead.constData(), flags, mask, buffer);
}

StaleLookGuard::StaleLookGuard(const QString& path, const QString& lookedAt)
{
    Staged& s = staged();
    const std::lock_guard<std::mutex> held(s.lock);
    s.path = QFile::encodeName(path);
    s.lookedAt = QFile::encodeName(lookedAt);
    s.active = true;
}

StaleLookGuard::~StaleLookGuard()
{
    Staged& s = staged();
    const std::lock_guard<std::mutex> held(s.lock);
    s.active = false;
}
