#pragma once

#include <cstdint>
#include <string>

// Where an InflateStream takes its compressed input from.
class DeflateSource
{
public:
    virtual ~DeflateSource() = default;
    // The next bytes, at most n; empty when none are left.
    virtual std::string Read(int32_t n) = 0;
    // 0 while all is well.
    virtual int32_t LastError() = 0;
    // The same as Read, into a buffer that is kept from call to call, so that steady reads of one
    // size neither allocate nor clear memory.
    virtual void ReadInto(std::string& buffer, int32_t n) { buffer = Read(n); }
};
