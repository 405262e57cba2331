#include "zip/RsrcForkWriter.h"

#include <stdexcept>

RsrcForkWriter::RsrcForkWriter(std::filesystem::path f)
    : m_f(std::move(f)), m_services(MacFileServices::installed())
{
}

RsrcForkWriter::~RsrcForkWriter()
{
    Close();
}

void RsrcForkWriter::requireOpen() const
{
    if (m_refnum == 0)
        throw std::runtime_error("");
}

bool RsrcForkWriter::Open()
{
    if (m_refnum != 0)
        return true;
    ClearError();
    if (m_f.empty())
        return false;
    int32_t refnum = 0;
    m_errCode = m_services->openResourceFork(m_f, /*forWriting=*/true, refnum);
    if (m_errCode == 0)
        m_refnum = refnum;
    return m_errCode == 0;
}

bool RsrcForkWriter::Write(const std::string& data)
{
    if (m_errCode != 0)
        return false;
    requireOpen();
    int32_t count = static_cast<int32_t>(data.size());
    int code = m_services->writeResourceFork(m_refnum, data.data(), count);
    if (code == 0 && count != static_cast<int32_t>(data.size()))
        code = -1;
    if (code < 0)
        m_errCode = code;
    return code >= 0;
}

bool RsrcForkWriter::Close()
{
    int closeCode = 0;
    if (m_refnum != 0) {
        closeCode = m_services->closeResourceFork(m_refnum);
        m_refnum = 0;
    }
    return m_errCode == 0 && closeCode == 0;
}

bool RsrcForkWriter::Flush()
{
    requireOpen();
    return m_errCode == 0;
}

bool RsrcForkWriter::Skip(int32_t n)
{
    if (m_errCode != 0)
        return false;
    requireOpen();
    int32_t position = 0;
    int code = m_services->resourceForkPosition(m_refnum, position);
    if (code == 0)
        code = m_services->setResourceForkPosition(m_refnum, position + n);
    m_errCode = code;
    return code == 0;
}

void RsrcForkWriter::GetErrorDescription(int32_t& code, std::string& msg)
{
    code = m_errCode;
    msg = m_errCode == 0 ? "" : "open or write error";
}
