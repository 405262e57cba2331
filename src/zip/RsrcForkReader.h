#pragma once

#include "zip/MacFileServices.h"
#include "zip/SeqDataInputStream.h"

#include <filesystem>

// Reads the resource fork of a file through the Mac file services (empty under the stand-in).
class RsrcForkReader : public SeqDataInputStream
{
public:
    explicit RsrcForkReader(std::filesystem::path f);
    ~RsrcForkReader() override;
    RsrcForkReader(const RsrcForkReader&) = delete;
    RsrcForkReader& operator=(const RsrcForkReader&) = delete;

    std::string Read(int32_t n) override;
    bool IsEOF() override { return m_refnum == 0 || m_bytesRead >= m_length; }
    bool HadError() override { return m_errCode != 0; }
    bool Open() override;
    void Close() override;
    void GetErrorDescription(int32_t& code, std::string& msg) override;
    bool Skip(int32_t n) override;
    void ClearError() override { m_errCode = 0; }

private:
    void requireOpen() const;

    int32_t m_refnum = 0;
    int32_t m_errCode = 0;
    int32_t m_length = 0;
    std::filesystem::path m_f;
    int32_t m_bytesRead = 0;
    std::shared_ptr<MacFileServices> m_services;
};
