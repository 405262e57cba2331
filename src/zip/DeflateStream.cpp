#include "zip/DeflateStream.h"

namespace {
constexpr int kGzipWindow = 16 + MAX_WBITS;
constexpr size_t kOutputPiece = 64 * 1024;
} // namespace

DeflateStream::DeflateStream(DeflateSink& sink) : m_sink(sink)
{
    const int r = deflateInit2(&m_z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY);
    m_status = r == Z_OK ? 0 : r;
}

DeflateStream::~DeflateStream()
{
    deflateEnd(&m_z);
}

void DeflateStream::pump(int flush)
{
    std::string out(kOutputPiece, '\0');
    int r = Z_OK;
    do {
        m_z.next_out = reinterpret_cast<Bytef*>(out.data());
        m_z.avail_out = static_cast<uInt>(out.size());
        r = deflate(&m_z, flush);
        if (r == Z_STREAM_ERROR) {
            m_status = r;
            return;
        }
        const size_t produced = out.size() - m_z.avail_out;
        if (produced > 0)
            m_sink.Write(out.substr(0, produced));
    } while (m_z.avail_out == 0 || (flush == Z_FINISH && r != Z_STREAM_END));
}

void DeflateStream::Write(const std::string& data)
{
    if (m_status != 0 || m_closed || data.empty())
        return;
    m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    m_z.avail_in = static_cast<uInt>(data.size());
    pump(Z_NO_FLUSH);
}

void DeflateStream::Close()
{
    if (m_status != 0 || m_closed)
        return;
    m_closed = true;
    m_z.avail_in = 0;
    pump(Z_FINISH);
}
