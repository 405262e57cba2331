#include "zip/DeflateStream.h"

namespace {
constexpr int kGzipWindow = 16 + MAX_WBITS;
constexpr size_t kOutputPiece = 64 * 1024;
} // namespace

DeflateStream::DeflateStream(DeflateSink& sink) : sink(sink)
{
    const int r =
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY);
    status = r == Z_OK ? 0 : r;
}

DeflateStream::~DeflateStream()
{
    deflateEnd(&stream);
}

void DeflateStream::pump(int flush)
{
    std::string out(kOutputPiece, '\0');
    int r = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        r = deflate(&stream, flush);
        if (r == Z_STREAM_ERROR) {
            status = r;
            return;
        }
        const size_t produced = out.size() - stream.avail_out;
        if (produced > 0)
            sink.Write(out.substr(0, produced));
    } while (stream.avail_out == 0 || (flush == Z_FINISH && r != Z_STREAM_END));
}

void DeflateStream::Write(const std::string& data)
{
    if (status != 0 || closed || data.empty())
        return;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    pump(Z_NO_FLUSH);
}

void DeflateStream::Close()
{
    if (status != 0 || closed)
        return;
    closed = true;
    stream.avail_in = 0;
    pump(Z_FINISH);
}
