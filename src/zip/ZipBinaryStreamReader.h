#pragma once

#include "zip/DeflateSource.h"

#include <functional>

// Presents a prefix, then a fixed number of bytes of the archive stream from its current position,
// then a suffix, as one byte source: the inflater sees a whole gzip member while the compressed data
// stays in the archive and is read only in the amounts asked for.
class ZipBinaryStreamReader : public DeflateSource
{
public:
    // Reads up to `count` bytes at the archive stream's position into `into` and tells how many it
    // read; throws on a stream failure.
    using StreamRead = std::function<std::size_t(char* into, std::size_t count)>;

    ZipBinaryStreamReader(StreamRead theStream, int32_t length, std::string prefix, std::string suffix);

    std::string Read(int32_t n) override;
    void ReadInto(std::string& buffer, int32_t n) override;
    int32_t LastError() override { return errCode; }
    int64_t Remaining() const { return leftToRead; }
    int32_t ErrorValue() { return LastError(); }

protected:
    void fetch(std::string& out, int32_t n);
    // The count Read serves for a request of n, with the bookkeeping of a request; 0 for none.
    int32_t take(int32_t n);

    StreamRead theStream;
    int32_t errCode = 0;
    // The three pieces together may pass the 32-bit range (a member near 2 GB and its wrapper).
    int64_t leftToRead = 0;
    std::string prefixStr;
    std::string suffixStr;
    int32_t prefixLen = 0;
    int32_t suffixLen = 0;
    int32_t streamLen = 0;
};
