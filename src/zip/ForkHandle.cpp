#include "zip/ForkHandle.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kDataForkFailed = -1;
}

ForkHandle::ForkHandle(Fork f)
    : fork(f), macServices(f == Fork::Resource ? MacFileServices::installed() : nullptr)
{
}

ForkHandle::~ForkHandle()
{
    close();
}

void ForkHandle::requireOpen() const
{
    if (!isOpen())
        throw std::runtime_error("");
}

int ForkHandle::open(const std::filesystem::path& item, Access access)
{
    if (fork == Fork::Data)
        return openData(item, access);
    int32_t opened = 0;
    const int code = macServices->openResourceFork(item, access == Access::Write, opened);
    if (code == 0)
        refnum = opened;
    return code;
}

// Only regular files: a pipe or a device would hold the open until someone else acts, and a
// destination is written never through a link, only onto the name inside its folder.
int ForkHandle::openData(const std::filesystem::path& item, Access access)
{
    const int flags = access == Access::Write ? O_RDWR | O_CREAT | O_NOFOLLOW : O_RDONLY;
    fd = ::open(item.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    struct stat st
    {
    };
    const bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    (access == Access::Read || st.st_size == 0 || ::ftruncate(fd, 0) == 0);
    if (ok)
        return 0;
    close();
    return kDataForkFailed;
}

int ForkHandle::close()
{
    if (!isOpen())
        return 0;
    int code = 0;
    if (fork == Fork::Data) {
        code = ::close(fd) == 0 ? 0 : kDataForkFailed;
        fd = -1;
    } else {
        code = macServices->closeResourceFork(refnum);
        refnum = 0;
    }
    return code;
}
