#pragma once

#include "zip/DeflateSource.h"

#include <zlib.h>

// Inflates one gzip member (a 10-byte header, raw deflate data, then the CRC-32 and length of the
// data) pulled from a source. The eight bytes after the deflate data are taken as the trailer but
// not checked: a ZIP member may carry bytes behind its deflate stream, which would stand where the
// trailer is expected, so the caller checks the data it got against the values it knows.
class InflateStream
{
public:
    // Compressed input is read into `inputBuffer` when one is given (a buffer kept from member to
    // member), else into a buffer of the stream's own.
    explicit InflateStream(DeflateSource& source, std::string* inputBuffer = nullptr);
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    // Up to n inflated bytes; fewer at the end of the member or when the input runs out.
    std::string Read(int32_t n);
    // The same into a buffer kept from call to call (steady reads of one size neither allocate
    // nor clear memory).
    void ReadInto(std::string& out, int32_t n);
    // 0 while all is well, 1 once the deflate data has ended, else zlib's error code.
    int32_t ErrorValue() const { return status; }

private:
    DeflateSource& source;
    z_stream stream{};
    std::string ownInput;
    std::string& input;
    int32_t status = 0;
};
