#pragma once

#include "zip/MacFileServices.h"
#include "zip/SeqDataOutputStream.h"

#include <filesystem>

// Writes the resource fork of a file through the Mac file services (the stand-in drops the bytes).
class RsrcForkWriter : public SeqDataOutputStream
{
public:
    explicit RsrcForkWriter(std::filesystem::path f);
    ~RsrcForkWriter() override;
    RsrcForkWriter(const RsrcForkWriter&) = delete;
    RsrcForkWriter& operator=(const RsrcForkWriter&) = delete;

    bool Write(const std::string& data) override;
    bool Open() override;
    bool Close() override;
    void GetErrorDescription(int32_t& code, std::string& msg) override;
    bool Skip(int32_t n) override;
    void ClearError() override { m_errCode = 0; }
    bool Flush() override;

private:
    void requireOpen() const;

    int32_t m_errCode = 0;
    int32_t m_refnum = 0;
    std::filesystem::path m_f;
    std::shared_ptr<MacFileServices> m_services;
};
