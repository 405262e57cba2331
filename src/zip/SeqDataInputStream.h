#pragma once

#include <cstdint>
#include <string>

// A source of bytes read from the start to the end: the data or the resource fork of a file that
// is being added to an archive. Strings carry bytes. Reading, skipping or flushing a stream that is
// not open is a fault of the caller and throws std::runtime_error; a failure of the data is recorded
// and shows in the results, in HadError and in GetErrorDescription.
class SeqDataInputStream
{
public:
    virtual ~SeqDataInputStream() = default;

    // Up to n bytes; fewer at the end, none when nothing is left or after an error.
    virtual std::string Read(int32_t n) = 0;
    // True when no byte is left to read, and while the stream is not open. (EOF is a C macro.)
    virtual bool IsEOF() = 0;
    virtual bool HadError() = 0;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual void GetErrorDescription(int32_t& code, std::string& msg) = 0;
    virtual bool Skip(int32_t n) = 0;
    virtual void ClearError() = 0;
    // The same as Read, into a buffer kept from call to call, so that steady reads of one size
    // neither allocate nor clear memory.
    virtual void ReadInto(std::string& buffer, int32_t n) { buffer = Read(n); }
};
