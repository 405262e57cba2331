#include "zip/RsrcForkReader.h"

#include <algorithm>
#include <stdexcept>

RsrcForkReader::RsrcForkReader(std::filesystem::path f)
    : m_f(std::move(f)), m_services(MacFileServices::installed())
{
}

RsrcForkReader::~RsrcForkReader()
{
    Close();
}

void RsrcForkReader::requireOpen() const
{
    if (m_refnum == 0)
        throw std::runtime_error("");
}

bool RsrcForkReader::Open()
{
    if (m_refnum != 0)
        return true;
    ClearError();
    m_length = 0;
    m_bytesRead = 0;
    if (m_f.empty())
        return false;
    int32_t refnum = 0;
    int code = m_services->openResourceFork(m_f, /*forWriting=*/false, refnum);
    if (code == 0) {
        int32_t length = 0;
        code = m_services->resourceForkLength(refnum, length);
        if (code == 0) {
            m_length = length;
            m_refnum = refnum;
            return true;
        }
        m_services->closeResourceFork(refnum); // the length failure is what counts
    }
    m_errCode = code;
    return false;
}

std::string RsrcForkReader::Read(int32_t n)
{
    if (m_errCode != 0)
        return {};
    requireOpen();
    const int32_t asked = std::min(n, m_length - m_bytesRead);
    if (asked <= 0)
        return {};
    std::string data(static_cast<size_t>(asked), '\0');
    int32_t count = asked;
    int code = m_services->readResourceFork(m_refnum, data.data(), count);
    if (code == 0 && count != asked)
        code = -1;
    if (code < 0) {
        m_errCode = code;
        return {};
    }
    m_bytesRead += count;
    return data;
}

void RsrcForkReader::Close()
{
    if (m_refnum == 0)
        return;
    m_services->closeResourceFork(m_refnum); // nothing to do about a failing close of a read
    m_refnum = 0;
}

bool RsrcForkReader::Skip(int32_t n)
{
    if (m_errCode != 0)
        return false;
    requireOpen();
    if (int64_t(m_bytesRead) + n > m_length) {
        m_services->setResourceForkPosition(m_refnum, m_length);
        m_bytesRead = m_length;
        return false;
    }
    m_bytesRead += n;
    const int code = m_services->setResourceForkPosition(m_refnum, m_bytesRead);
    if (code < 0)
        m_errCode = code;
    return code >= 0;
}

void RsrcForkReader::GetErrorDescription(int32_t& code, std::string& msg)
{
    code = m_errCode;
    msg = m_errCode == 0 ? "" : "open or read error (" + std::to_string(m_errCode) + ")";
}
