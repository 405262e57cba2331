/*
 * Writes a resource fork through a ForkHandle opened for writing. Write, Skip and Flush share one
 * errCode, and after an error Write and Skip do nothing until ClearError. Close always closes the
 * handle, but succeeds only when no error was recorded and the close itself returned 0.
 */
#include "zip/RsrcForkWriter.h"

RsrcForkWriter::RsrcForkWriter(std::filesystem::path item) : f(std::move(item)) {}

RsrcForkWriter::~RsrcForkWriter()
{
    Close();
}

bool RsrcForkWriter::Open()
{
    if (refnum.isOpen())
        return true;
    ClearError();
    if (f.empty())
        return false;
    errCode = refnum.open(f, ForkHandle::Access::Write);
    return errCode == 0;
}

bool RsrcForkWriter::Write(const std::string& data)
{
    if (errCode != 0)
        return false;
    refnum.requireOpen();
    int32_t count = static_cast<int32_t>(data.size());
    int code = refnum.services().writeResourceFork(refnum.referenceNumber(), data.data(), count);
    // A write that reports success but takes fewer bytes than given counts as a failure.
    if (code == 0 && count != static_cast<int32_t>(data.size()))
        code = -1;
    if (code < 0)
        errCode = code;
    return code >= 0;
}

bool RsrcForkWriter::Close()
{
    const int closeCode = refnum.close();
    return errCode == 0 && closeCode == 0;
}

bool RsrcForkWriter::Flush()
{
    refnum.requireOpen();
    return errCode == 0;
}

bool RsrcForkWriter::Skip(int32_t n)
{
    if (errCode != 0)
        return false;
    refnum.requireOpen();
    int32_t position = 0;
    int code = refnum.services().resourceForkPosition(refnum.referenceNumber(), position);
    if (code == 0)
        code = refnum.services().setResourceForkPosition(refnum.referenceNumber(), position + n);
    // Any nonzero code, positive ones included, is recorded here, while Write records only
    // negative codes.
    errCode = code;
    return code == 0;
}

void RsrcForkWriter::GetErrorDescription(int32_t& code, std::string& msg)
{
    code = errCode;
    msg = errCode == 0 ? "" : "open or write error";
}
