#pragma once

#include <cstdint>
#include <string_view>

// Where a DeflateStream hands its compressed output.
class DeflateSink
{
public:
    virtual ~DeflateSink() = default;
    virtual void Write(std::string_view data) = 0;
    // 0 while all is well.
    virtual int32_t LastError() = 0;
};
