#include "zip/DeflateStream.h"

#include "zip/BlockDeflater.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace {

constexpr std::size_t kBlock = 128 * 1024;
constexpr std::size_t kWindow = 32 * 1024;
// The gzip header: deflate, no name, comment or time, made on Unix.
const std::string kGzipHeader("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);

std::string littleEndian(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// Buffers of finished blocks, kept per thread from member to member.
std::vector<BlockDeflater::Block>& spareBlocks()
{
    thread_local std::vector<BlockDeflater::Block> spares;
    return spares;
}

} // namespace

DeflateStream::DeflateStream(DeflateSink& s) : sink(s), current(nextBlock()) {}

DeflateStream::~DeflateStream()
{
    // Blocks still under way are waited for before their buffers go.
    for (auto& block : blocks)
        if (block.valid())
            block.wait();
}

BlockDeflater::Block DeflateStream::nextBlock()
{
    std::vector<BlockDeflater::Block>& spares = spareBlocks();
    BlockDeflater::Block block;
    if (!spares.empty()) {
        block = std::move(spares.back());
        spares.pop_back();
    }
    block.input.clear();
    block.input.reserve(kBlock);
    return block;
}

void DeflateStream::Write(const std::string& data)
{
    if (status != 0 || closed || data.empty())
        return;
    crc = static_cast<uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    length += static_cast<uint32_t>(data.size());
    for (std::size_t at = 0; at < data.size() && status == 0;) {
        // A full block is given away only once more input shows it is not the last.
        if (current.input.size() == kBlock)
            submit(false);
        const std::size_t n = std::min(kBlock - current.input.size(), data.size() - at);
        current.input.append(data, at, n);
        at += n;
    }
}

void DeflateStream::Close()
{
    if (status != 0 || closed)
        return;
    closed = true;
    submit(true);
    if (status == 0)
        sink.Write(littleEndian(crc) + littleEndian(length));
}

// Gives the block being filled to the deflater's threads; the last block is deflated here while the
// threads finish the blocks before it.
void DeflateStream::submit(bool last)
{
    BlockDeflater::Block block = std::move(current);
    current = nextBlock();
    block.last = last;
    block.primer = dictionary;
    const std::size_t keep = std::min(kWindow, block.input.size());
    dictionary.append(block.input, block.input.size() - keep, keep);
    dictionary.erase(0, dictionary.size() - std::min(kWindow, dictionary.size()));
    if (!started) {
        sink.Write(kGzipHeader);
        started = true;
    }
    try {
        if (last) {
            BlockDeflater::deflateHere(block);
            while (!blocks.empty() && status == 0)
                handOnOldest();
            if (status == 0)
                sink.Write(std::string_view(block.output).substr(0, block.length));
            spareBlocks().push_back(std::move(block));
            return;
        }
        BlockDeflater& deflater = BlockDeflater::shared();
        blocks.push_back(deflater.deflate(std::move(block)));
        while (blocks.size() > deflater.threadCount() && status == 0)
            handOnOldest();
    } catch (const std::exception&) {
        status = Z_STREAM_ERROR;
    }
}

void DeflateStream::handOnOldest()
{
    try {
        BlockDeflater::Block block = blocks.front().get();
        blocks.pop_front();
        sink.Write(std::string_view(block.output).substr(0, block.length));
        spareBlocks().push_back(std::move(block));
    } catch (const std::exception&) {
        blocks.pop_front();
        status = Z_STREAM_ERROR;
    }
}
