#include "zip/InflateStream.h"

namespace {
// Input is pulled in large pieces: the source reads the archive in the amounts asked for.
constexpr int32_t kInputPiece = 64 * 1024;
constexpr int kGzipWindow = 16 + MAX_WBITS;
} // namespace

InflateStream::InflateStream(DeflateSource& source, std::string* inputBuffer)
    : m_source(source), m_input(inputBuffer ? *inputBuffer : m_ownInput)
{
    const int r = inflateInit2(&m_z, kGzipWindow);
    m_status = r == Z_OK ? 0 : r;
}

InflateStream::~InflateStream()
{
    inflateEnd(&m_z);
}

std::string InflateStream::Read(int32_t n)
{
    std::string out;
    ReadInto(out, n);
    return out;
}

void InflateStream::ReadInto(std::string& out, int32_t n)
{
    if (n <= 0 || m_status != 0) {
        out.clear();
        return;
    }
    if (out.size() != static_cast<size_t>(n))
        out.resize(static_cast<size_t>(n));
    m_z.next_out = reinterpret_cast<Bytef*>(out.data());
    m_z.avail_out = static_cast<uInt>(n);
    while (m_z.avail_out > 0) {
        if (m_z.avail_in == 0) {
            m_source.ReadInto(m_input, kInputPiece);
            if (m_input.empty())
                break; // input ran out before the member ended: the output comes short
            m_z.next_in = reinterpret_cast<Bytef*>(m_input.data());
            m_z.avail_in = static_cast<uInt>(m_input.size());
        }
        const int r = inflate(&m_z, Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            m_status = 1;
            break;
        }
        if (r != Z_OK && r != Z_BUF_ERROR) {
            m_status = r;
            break;
        }
    }
    out.resize(static_cast<size_t>(n) - m_z.avail_out);
}

bool InflateStream::EndedAtEndOfInput() const
{
    return m_status == 1 && m_z.avail_in == 0;
}
