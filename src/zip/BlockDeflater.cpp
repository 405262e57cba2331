/*
 * Runs deflate jobs on a pool of worker threads fed from one queue. deflate wraps a Block in a
 * packaged task, queues it under the lock and wakes one worker, which runs deflateHere and fulfils
 * the future. shared builds one pool per process id, so a forked child gets a pool of its own.
 */
#include "zip/BlockDeflater.h"

#include <algorithm>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

namespace {

// One thread's deflate state, made once and reset for every block.
class KeptState
{
public:
    KeptState()
    {
        // Negative window bits ask zlib for raw deflate with no zlib header or trailer, which
        // leaves the framing to the caller.
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflate could not start");
    }
    ~KeptState() { deflateEnd(&z); }
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

    void deflate(BlockDeflater::Block& block)
    {
        deflateReset(&z);
        if (!block.primer.empty())
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(block.primer.data()),
                                 static_cast<uInt>(block.primer.size()));
        // The output buffer keeps its size from block to block: no clearing, no fresh memory.
        const std::size_t bound = deflateBound(&z, block.input.size()) + 64;
        if (block.output.size() < bound)
            block.output.resize(bound);
        z.next_in = reinterpret_cast<Bytef*>(block.input.data());
        z.avail_in = static_cast<uInt>(block.input.size());
        z.next_out = reinterpret_cast<Bytef*>(block.output.data());
        z.avail_out = static_cast<uInt>(block.output.size());
        // Z_SYNC_FLUSH ends a non-last block on a byte boundary, so the next block's output can be
        // appended to it unchanged; Z_FINISH closes the stream.
        const int r = ::deflate(&z, block.last ? Z_FINISH : Z_SYNC_FLUSH);
        // The whole input must go in with one call. Leftover input or any other return code is
        // thrown, and the exception reaches the waiting caller through the future.
        if (r != (block.last ? Z_STREAM_END : Z_OK) || z.avail_in != 0)
            throw std::runtime_error("deflate failed");
        block.length = z.total_out;
    }

private:
    z_stream z{};
};

} // namespace

BlockDeflater& BlockDeflater::shared()
{
    static pid_t owner = 0;
    static BlockDeflater* deflater = nullptr;
    static std::mutex creation;
    const std::lock_guard guard(creation);
    if (!deflater || owner != ::getpid()) {
        // The threads of a parent do not exist in a child made by fork: its deflater is left behind.
        owner = ::getpid();
        deflater = new BlockDeflater(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8));
    }
    return *deflater;
}

BlockDeflater::BlockDeflater(std::size_t threads)
{
    for (std::size_t i = 0; i < threads; ++i)
        workers.emplace_back([this] { work(); });
}

BlockDeflater::~BlockDeflater()
{
    {
        const std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    for (auto& t : workers)
        t.join();
}

std::future<BlockDeflater::Block> BlockDeflater::deflate(Block block)
{
    std::packaged_task<Block()> job([block = std::move(block)]() mutable {
        deflateHere(block);
        return std::move(block);
    });
    std::future<Block> result = job.get_future();
    {
        const std::lock_guard guard(lock);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
    return result;
}

void BlockDeflater::deflateHere(Block& block)
{
    thread_local KeptState state;
    state.deflate(block);
}

void BlockDeflater::work()
{
    for (;;) {
        std::packaged_task<Block()> job;
        {
            std::unique_lock guard(lock);
            // When stopping, workers still empty the queue: a worker returns only when it wakes
            // and finds no job left.
            wake.wait(guard, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}
