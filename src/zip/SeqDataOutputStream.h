#pragma once

#include <cstdint>
#include <string>

// A sink for the bytes of an entry being extracted: a file's data or its resource fork. Strings
// carry bytes. Writing, skipping or flushing a stream that is not open is a fault of the caller and
// throws std::runtime_error; a failure of the data is recorded and shows in the results.
class SeqDataOutputStream
{
public:
    virtual ~SeqDataOutputStream() = default;

    virtual bool Write(const std::string& data) = 0;
    // Opens for writing from the start, emptying what was there; true at once when already open.
    virtual bool Open() = 0;
    // Closing a stream that is not open succeeds (unless an error is recorded, for forks).
    virtual bool Close() = 0;
    virtual void GetErrorDescription(int32_t& code, std::string& msg) = 0;
    // Leaves n bytes out.
    virtual bool Skip(int32_t n) = 0;
    virtual void ClearError() = 0;
    virtual bool Flush() = 0;
};
