#pragma once

#include "zip/ForkHandle.h"
#include "zip/SeqDataOutputStream.h"

#include <filesystem>

// Writes the resource fork of a file through the Mac file services (the stand-in drops the bytes).
class RsrcForkWriter : public SeqDataOutputStream
{
public:
    explicit RsrcForkWriter(std::filesystem::path item);
    ~RsrcForkWriter() override;
    RsrcForkWriter(const RsrcForkWriter&) = delete;
    RsrcForkWriter& operator=(const RsrcForkWriter&) = delete;

    bool Write(const std::string& data) override;
    bool Open() override;
    bool Close() override;
    void GetErrorDescription(int32_t& code, std::string& msg) override;
    bool Skip(int32_t n) override;
    void ClearError() override { errCode = 0; }
    bool Flush() override;

private:
    int32_t errCode = 0;
    ForkHandle refnum{ForkHandle::Fork::Resource};
    std::filesystem::path f;
};
