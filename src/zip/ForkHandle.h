#pragma once

#include "zip/MacFileServices.h"

#include <cstdint>
#include <filesystem>
#include <memory>

// One open fork of a file item: its data through a file descriptor, or its resource fork through
// the Mac file services. The four stream classes open and close what they read or write through
// it, so the rules for opening (regular files only, links never followed for writing, forks
// emptied for writing) live in one place.
class ForkHandle
{
public:
    enum class Fork
    {
        Data,
        Resource
    };
    enum class Access
    {
        Read,
        // Created when missing, emptied when present.
        Write
    };

    explicit ForkHandle(Fork fork);
    ~ForkHandle();
    ForkHandle(const ForkHandle&) = delete;
    ForkHandle& operator=(const ForkHandle&) = delete;

    // 0 when the fork is open, else a negative code (the Mac file services' own for a resource
    // fork, -1 for a data fork).
    int open(const std::filesystem::path& item, Access access);
    // 0, or the code of a close that failed; closing a closed fork does nothing.
    int close();
    bool isOpen() const { return fork == Fork::Data ? fd >= 0 : refnum != 0; }
    // Reading or writing a fork that is not open is a fault of the caller.
    void requireOpen() const;

    int descriptor() const { return fd; }
    int32_t referenceNumber() const { return refnum; }
    MacFileServices& services() const { return *macServices; }

private:
    int openData(const std::filesystem::path& item, Access access);

    Fork fork;
    int fd = -1;
    int32_t refnum = 0;
    std::shared_ptr<MacFileServices> macServices;
};
