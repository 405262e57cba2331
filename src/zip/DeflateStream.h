#pragma once

#include "zip/DeflateSink.h"

#include <zlib.h>

// Deflates data into one gzip member handed piece by piece to a sink, at zlib's default level.
class DeflateStream
{
public:
    explicit DeflateStream(DeflateSink& sink);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void Write(const std::string& data);
    // Hands the rest of the output, the trailer included, to the sink. Nothing may be written after.
    void Close();
    // 0 while all is well, else zlib's error code.
    int32_t ErrorValue() const { return status; }

private:
    void pump(int flush);

    DeflateSink& sink;
    z_stream stream{};
    int32_t status = 0;
    bool closed = false;
};
