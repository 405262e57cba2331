#pragma once

#include "zip/BlockDeflater.h"
#include "zip/DeflateSink.h"

#include <cstdint>
#include <deque>
#include <future>
#include <string>

// Deflates data into one gzip member handed piece by piece to a sink, at zlib's default level. The
// data is cut into blocks deflated side by side on the threads of a BlockDeflater; a member of one
// block is deflated on the calling thread.
class DeflateStream
{
public:
    explicit DeflateStream(DeflateSink& sink);
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    ~DeflateStream();

    void Write(const std::string& data);
    // Hands the rest of the output, the trailer included, to the sink. Nothing may be written after.
    void Close();
    // 0 while all is well, else zlib's error code.
    int32_t ErrorValue() const { return status; }

private:
    void submit(bool last);
    void handOnOldest();
    BlockDeflater::Block nextBlock();

    DeflateSink& sink;
    BlockDeflater::Block current; // the block being filled
    std::string dictionary;       // the last 32 KB of the input given to blocks
    bool started = false;         // the gzip header was handed on
    std::deque<std::future<BlockDeflater::Block>> blocks;
    uint32_t crc = 0;
    uint32_t length = 0;
    int32_t status = 0;
    bool closed = false;
};
