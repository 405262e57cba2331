#pragma once

#include "zip/ByteBuffer.h"

#include <cstdint>

// Where each read of a member goes while it is decoded. A Mac member (a MacBinary member, or an
// AppleDouble companion) is a header, a data fork, padding up to the resource fork, the resource
// fork and a tail; any other member is one plain run of bytes. The splitter chooses the size of
// every read: the one after a header is shorter by the header, so that the reads after it fall
// on chunk boundaries of the member again.
class ForkSplitter
{
public:
    enum class Test
    {
        None,
        MacBinary,  // the first 128 bytes may be a MacBinary header
        AppleDouble // the first 82 bytes are a companion's AppleDouble header
    };
    enum class Phase
    {
        Plain,
        HeaderTest,
        DataFork,
        Padding,
        ResourceFork,
        Tail
    };
    struct Pass
    {
        Phase phase = Phase::Plain;
        int32_t size = 0;
        bool startsFork = false; // the first pass of the resource fork
        int32_t shortenedBy = 0; // the header the pass was shortened by, to fall on chunk boundaries
    };

    ForkSplitter(Test pending, int32_t chunk) : pending(pending), chunk(chunk) {}

    // The next read, with `remaining` bytes of the member still to read and `total` read so far.
    Pass next(int32_t remaining, int32_t total);
    Test pendingTest() const { return pending; }
    // The header test is over; without a header found the member stays plain.
    void testDone() { pending = Test::None; }
    // Follows the forks of the header the test found. False when they reach beyond the `remaining`
    // bytes of the member: no later read may then ask for more than the member holds.
    bool follow(const ByteBuffer& mbHdr, int32_t rsrcOffset, int32_t remaining);

private:
    // The next read after any header, `adjusted` being the chunk less that header.
    Pass sized(int32_t remaining, int32_t total, int32_t adjusted);

    Test pending;
    int32_t chunk;
    int32_t readAdjust = 0;
    bool split = false;
    int32_t dataLeft = 0;
    int32_t forkLeft = 0;
    int32_t rsrcOffset = 0;
    bool forkStarted = false;
};
