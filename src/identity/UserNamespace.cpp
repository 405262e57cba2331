#include "identity/UserNamespace.h"

#include <sys/stat.h>

namespace UserNamespace {

namespace {

// The inode of the kernel's initial user namespace, which no other namespace has.
constexpr ino_t kInitialNamespace = 0xEFFFFFFD;

} // namespace

bool isTheMachines()
{
    struct stat entry = {};
    if (::stat("/proc/self/ns/user", &entry) != 0)
        return true;
    return entry.st_ino == kInitialNamespace;
}

} // namespace UserNamespace
