#pragma once

#include "zip/SeqDataOutputStream.h"

#include <cstdint>
#include <string>

// An output that cannot fail, as one that keeps or sums the bytes in memory: opening, closing,
// flushing and skipping succeed, and it has no error to tell. A subclass says what a write does and
// what opening it anew forgets.
class InfallibleOutput : public SeqDataOutputStream
{
public:
    bool Open() override { return true; }
    bool Close() override { return true; }
    void GetErrorDescription(int32_t& code, std::string& msg) override
    {
        code = 0;
        msg.clear();
    }
    bool Skip(int32_t) override { return true; }
    void ClearError() override {}
    bool Flush() override { return true; }
};
