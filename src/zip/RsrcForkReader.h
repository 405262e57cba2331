/*
 * Declares the reader stream for a resource fork. The fork handle, the length taken at Open and
 * the count read so far decide IsEOF, which stays true while the stream is closed.
 */
#pragma once

#include "zip/ForkHandle.h"
#include "zip/SeqDataInputStream.h"

#include <filesystem>

// Reads the resource fork of a file through the Mac file services (empty under the stand-in).
class RsrcForkReader : public SeqDataInputStream
{
public:
    explicit RsrcForkReader(std::filesystem::path item);
    ~RsrcForkReader() override;
    RsrcForkReader(const RsrcForkReader&) = delete;
    RsrcForkReader& operator=(const RsrcForkReader&) = delete;

    std::string Read(int32_t n) override;
    bool IsEOF() override { return !refnum.isOpen() || bytesRead >= length; }
    bool HadError() override { return errCode != 0; }
    bool Open() override;
    void Close() override;
    void GetErrorDescription(int32_t& code, std::string& msg) override;
    bool Skip(int32_t n) override;
    void ClearError() override { errCode = 0; }

private:
    ForkHandle refnum{ForkHandle::Fork::Resource};
    int32_t errCode = 0;
    // Signed 32-bit, as the services report it; Open resets it to 0 together with bytesRead.
    int32_t length = 0;
    std::filesystem::path f;
    int32_t bytesRead = 0;
};
