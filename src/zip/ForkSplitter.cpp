/*
 * Hands out the read sizes for one member. While a header test is pending, each pass is the
 * header's size. After the test, a plain member is read in chunks. A member passed to follow()
 * goes through its data fork, padding, resource fork and tail, and the fork lengths from the
 * header count down as passes are given out.
 */
#include "zip/ForkSplitter.h"

#include "zip/MacBinary.h"

#include <algorithm>

ForkSplitter::Pass ForkSplitter::next(int32_t remaining, int32_t total)
{
    // pending stays set until testDone, so every call made before that asks for the header again.
    if (pending != Test::None) {
        const auto header = int32_t(pending == Test::AppleDouble ? MacBinary::kAppleDoubleHeaderSize
                                                                 : MacBinary::kHeaderSize);
        readAdjust = -header;
        return {Phase::HeaderTest, header};
    }
    // Example: with a chunk of 4096 and a 128-byte MacBinary header, the next pass is at most
    // 3968, so the reads reach 4096. readAdjust is reset, so only this one pass is shortened.
    const int32_t shortenedBy = -readAdjust;
    readAdjust = 0;
    Pass pass = sized(remaining, total, chunk - shortenedBy);
    if (pass.phase != Phase::Padding)
        pass.shortenedBy = shortenedBy;
    return pass;
}

ForkSplitter::Pass ForkSplitter::sized(int32_t remaining, int32_t total, int32_t adjusted)
{
    if (!split)
        return {Phase::Plain, std::min(adjusted, remaining)};
    if (dataLeft > 0) {
        const int32_t n = std::min(adjusted, dataLeft);
        dataLeft -= n;
        return {Phase::DataFork, n};
    }
    // The padding is read in chunks too, never in one large piece.
    if (total < rsrcOffset)
        return {Phase::Padding, std::min(chunk, rsrcOffset - total)};
    if (forkLeft > 0) {
        const int32_t n = std::min(adjusted, forkLeft);
        forkLeft -= n;
        const bool starts = !forkStarted;
        forkStarted = true;
        return {Phase::ResourceFork, n, starts};
    }
    return {Phase::Tail, std::min(adjusted, remaining)};
}

bool ForkSplitter::follow(const ByteBuffer& mbHdr, int32_t offset, int32_t remaining)
{
    split = true;
    rsrcOffset = offset;
    dataLeft = mbHdr.int32At(MacBinary::kDataForkLength);
    forkLeft = mbHdr.int32At(MacBinary::kRsrcForkLength);
    // The offset read as unsigned, a negative fork as empty, the sum in 64 bits.
    return int64_t(remaining) >= int64_t(static_cast<uint32_t>(offset)) + std::max(forkLeft, 0);
}
