#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Deflates blocks of members on a few threads kept for the life of the program, each with a deflate
// state of its own that is reset for every block rather than made anew. A block is primed with the
// input before it (up to 32 KB) and, unless it is the last of its member, ends with an empty stored
// block, so that the blocks of a member laid end to end form one deflate stream.
class BlockDeflater
{
public:
    // A block with its buffers: the input, and the output whose first `length` bytes are the
    // deflated block. Both buffers go back to the caller to be used again.
    struct Block
    {
        std::string input;
        std::string primer;
        std::string output;
        std::size_t length = 0;
        bool last = false;
    };

    // The threads of this process (a child made by fork gets threads of its own).
    static BlockDeflater& shared();

    std::future<Block> deflate(Block block);
    std::size_t threadCount() const { return workers.size(); }

    // Deflates a block on the calling thread, with that thread's own kept state.
    static void deflateHere(Block& block);

private:
    explicit BlockDeflater(std::size_t threads);
    ~BlockDeflater();
    void work();

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::packaged_task<Block()>> jobs;
    std::vector<std::thread> workers;
    bool stopping = false;
};
