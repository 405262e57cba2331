#pragma once

#include "zip/DeflateSink.h"

#include <cstdint>

class BinaryStream;

// Takes the deflater's gzip output for a new member and writes it into the archive stream at its
// position, dropping the leading bytes (the gzip header) first. The stream is the archive's, not
// the writer's: Close leaves it open.
class ZipBinaryStreamWriter : public DeflateSink
{
public:
    ZipBinaryStreamWriter(BinaryStream& stream, int32_t discard)
        : binstream(stream), discardLeadingBytes(discard)
    {
    }

    void Write(std::string_view data) override;
    // Always 0: a write that fails shows in the stream's position, which the member writer checks.
    int32_t LastError() override { return 0; }
    int32_t ErrorValue() { return LastError(); }
    void Close() {}
    // Bytes passed on to the stream.
    int64_t BytesWritten() const { return written; }
    void EnableCRCCalculation() { calcCRC = true; }
    // The CRC-32 of everything given to Write, the dropped bytes included.
    uint32_t CRC() const { return crc_; }

private:
    BinaryStream& binstream;
    int32_t discardLeadingBytes = 0;
    int64_t written = 0;
    uint32_t crc_ = 0;
    bool calcCRC = false;
};
