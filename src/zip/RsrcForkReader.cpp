/*
 * Reads a resource fork in sequence through a ForkHandle. Open fetches the fork length once, and
 * Read and Skip advance bytesRead against it, so that count, not the services, decides the end.
 * Any negative code is kept in errCode and blocks further reads and skips until ClearError.
 */
#include "zip/RsrcForkReader.h"

#include <algorithm>

RsrcForkReader::RsrcForkReader(std::filesystem::path item) : f(std::move(item)) {}

RsrcForkReader::~RsrcForkReader()
{
    Close();
}

bool RsrcForkReader::Open()
{
    if (refnum.isOpen())
        return true;
    ClearError();
    length = 0;
    bytesRead = 0;
    if (f.empty())
        return false;
    errCode = refnum.open(f, ForkHandle::Access::Read);
    if (errCode != 0)
        return false;
    errCode = refnum.services().resourceForkLength(refnum.referenceNumber(), length);
    if (errCode == 0)
        return true;
    refnum.close(); // the length failure is what counts
    length = 0;
    return false;
}

std::string RsrcForkReader::Read(int32_t n)
{
    if (errCode != 0)
        return {};
    refnum.requireOpen();
    // The request is clamped to what is left; e.g. length 100, bytesRead 90 and n 64 ask for 10,
    // and n of 0 or below returns nothing.
    const int32_t asked = std::min(n, length - bytesRead);
    if (asked <= 0)
        return {};
    std::string data(static_cast<size_t>(asked), '\0');
    int32_t count = asked;
    int code = refnum.services().readResourceFork(refnum.referenceNumber(), data.data(), count);
    // A short read that reports success counts as an error, because bytesRead must match the bytes
    // returned.
    if (code == 0 && count != asked)
        code = -1;
    if (code < 0) {
        errCode = code;
        return {};
    }
    bytesRead += count;
    return data;
}

void RsrcForkReader::Close()
{
    refnum.close(); // nothing to do about a failing close of a read
}

bool RsrcForkReader::Skip(int32_t n)
{
    if (errCode != 0)
        return false;
    refnum.requireOpen();
    // Skipping past the end moves to the end and returns false without recording an error.
    if (int64_t(bytesRead) + n > length) {
        refnum.services().setResourceForkPosition(refnum.referenceNumber(), length);
        bytesRead = length;
        return false;
    }
    bytesRead += n;
    const int code = refnum.services().setResourceForkPosition(refnum.referenceNumber(), bytesRead);
    if (code < 0)
        errCode = code;
    return code >= 0;
}

void RsrcForkReader::GetErrorDescription(int32_t& code, std::string& msg)
{
    code = errCode;
    msg = errCode == 0 ? "" : "open or read error (" + std::to_string(errCode) + ")";
}
