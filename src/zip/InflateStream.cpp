/*
 * Inflates one gzip member from a DeflateSource into pieces of the size the caller asks for. It
 * refills zlib's input 64 KiB at a time into a buffer that lives across calls. A setup failure in
 * the constructor is kept in status, and reads then return nothing. status becomes 1 when the
 * deflate data ends, which also stops any further output.
 */
#include "zip/InflateStream.h"

namespace {
// Input is pulled in large pieces: the source reads the archive in the amounts asked for.
constexpr int32_t kInputPiece = 64 * 1024;
// Adding 16 to the window bits makes zlib expect a gzip header and trailer.
constexpr int kGzipWindow = 16 + MAX_WBITS;
} // namespace

InflateStream::InflateStream(DeflateSource& source, std::string* inputBuffer)
    : source(source), input(inputBuffer ? *inputBuffer : ownInput)
{
    int r = inflateInit2(&stream, kGzipWindow);
    if (r == Z_OK)
        r = inflateValidate(&stream, 0);
    status = r == Z_OK ? 0 : r;
}

InflateStream::~InflateStream()
{
    inflateEnd(&stream);
}

std::string InflateStream::Read(int32_t n)
{
    std::string out;
    ReadInto(out, n);
    return out;
}

void InflateStream::ReadInto(std::string& out, int32_t n)
{
    if (n <= 0 || status != 0) {
        out.clear();
        return;
    }
    if (out.size() != static_cast<size_t>(n))
        out.resize(static_cast<size_t>(n));
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(n);
    while (stream.avail_out > 0) {
        if (stream.avail_in == 0) {
            source.ReadInto(input, kInputPiece);
            if (input.empty())
                break; // input ran out before the member ended: the output comes short
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = static_cast<uInt>(input.size());
        }
        const int r = inflate(&stream, Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            status = 1;
            break;
        }
        // Z_BUF_ERROR only means no progress could be made, so the loop goes on and refills the
        // input.
        if (r != Z_OK && r != Z_BUF_ERROR) {
            status = r;
            break;
        }
    }
    // Example: asking for 4096 when the member ends after 1000 bytes leaves avail_out at 3096, so
    // out shrinks to 1000.
    out.resize(static_cast<size_t>(n) - stream.avail_out);
}
