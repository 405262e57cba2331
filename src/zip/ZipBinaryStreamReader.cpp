#include "zip/ZipBinaryStreamReader.h"

#include <algorithm>
#include <exception>

namespace {
constexpr int32_t kNothingLeft = -39;
constexpr int32_t kStreamFailed = -1;

// Serves k bytes of a piece kept as a string, leaving the rest of it for later.
void serve(std::string& piece, int32_t& pieceLen, int32_t& n, std::string& out)
{
    const int32_t k = std::min(pieceLen, n);
    out.append(piece, 0, static_cast<size_t>(k));
    piece.erase(0, static_cast<size_t>(k));
    pieceLen -= k;
    n -= k;
}
} // namespace

ZipBinaryStreamReader::ZipBinaryStreamReader(StreamRead stream, int32_t length, std::string prefix,
                                             std::string suffix)
    : theStream(std::move(stream)), prefixStr(std::move(prefix)), suffixStr(std::move(suffix)),
      prefixLen(static_cast<int32_t>(prefixStr.size())), suffixLen(static_cast<int32_t>(suffixStr.size())),
      streamLen(length)
{
    leftToRead = int64_t(prefixLen) + streamLen + suffixLen;
}

int32_t ZipBinaryStreamReader::take(int32_t n)
{
    int32_t count = n;
    if (leftToRead < n) {
        count = static_cast<int32_t>(leftToRead);
        if (count == 0)
            errCode = kNothingLeft;
    }
    if (count <= 0)
        return 0;
    leftToRead -= count;
    return count;
}

std::string ZipBinaryStreamReader::Read(int32_t n)
{
    std::string out;
    ReadInto(out, n);
    return out;
}

void ZipBinaryStreamReader::ReadInto(std::string& out, int32_t n)
{
    const int32_t count = take(n);
    try {
        fetch(out, count);
    } catch (const std::exception&) {
        errCode = kStreamFailed;
        out.clear();
    }
}

void ZipBinaryStreamReader::fetch(std::string& out, int32_t n)
{
    // Most requests lie wholly in the archive piece: read them straight into the caller's buffer,
    // which keeps its size from one request to the next.
    if (prefixLen == 0 && n > 0 && n <= streamLen) {
        streamLen -= n;
        if (out.size() != static_cast<std::size_t>(n))
            out.resize(static_cast<std::size_t>(n));
        out.resize(theStream(out.data(), out.size()));
        return;
    }
    out.clear();
    if (prefixLen > 0 && n > 0)
        serve(prefixStr, prefixLen, n, out);
    if (streamLen > 0 && n > 0) {
        const int32_t k = std::min(streamLen, n);
        streamLen -= k;
        n -= k;
        // A short read goes unnoticed here: the inflater then sees the suffix early and fails.
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(k));
        out.resize(at + theStream(out.data() + at, static_cast<std::size_t>(k)));
    }
    if (suffixLen > 0 && n > 0)
        serve(suffixStr, suffixLen, n, out);
}
