// Entry decoding: the member's local header checked against its central record, the data copied
// (stored) or inflated (deflated) in chunks into the outputs, Mac data split off into the resource
// fork, and the result verified against the recorded CRC-32 and size.
#include "zip/ZipEntry.h"

#include "zip/InflateStream.h"
#include "zip/MacBinary.h"
#include "zip/MacTime.h"
#include "zip/SeqDataOutputStream.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipBinaryStreamReader.h"
#include "zip/ZipChecksums.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int32_t kSmallestChunk = 2048;

enum class HeaderTest
{
    None,
    MacBinary,
    AppleDouble
};

struct LocalHeader
{
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    int32_t compressedSize = 0;
    int32_t size = 0;
};

std::string gzipTrailer(uint32_t crc, int32_t size)
{
    ByteBuffer t(8, ByteBuffer::Order::LittleEndian);
    t.setUInt32At(0, crc);
    t.setUInt32At(4, static_cast<uint32_t>(size));
    return t.stringAt(0, 8);
}

// The buffers of a copy, kept per thread from member to member: page after page of one size then
// costs no allocation, no clearing and no fresh memory. A companion decoded after its file reuses
// them once the file's copy is over.
struct CopyBuffers
{
    std::string data;
    std::string compressed;
};

CopyBuffers& copyBuffers()
{
    thread_local CopyBuffers buffers;
    return buffers;
}

std::string deflateError(int32_t value)
{
    return "An error " + std::to_string(value) + " occured while deflation";
}

} // namespace

bool ZipEntry::z_unzip(SeqDataOutputStream* out, SeqDataOutputStream* rsrcOut, bool useRsrc, bool headerOnly,
                       std::optional<ByteBuffer>& mbHdr)
{
    using namespace ZipRecords;
    mbHdr.reset();
    BinaryStream* stream = d->zipStream.get();
    if (!stream) {
        errmsg = "Archive is closed";
        return false;
    }

    // The local header, read in one piece; its name and extra field are skipped.
    stream->setPosition(header.int32At(Central::LocalHeaderOffset));
    const ByteBuffer localRecord(stream->read(kLocalHeaderSize), ByteBuffer::Order::LittleEndian);
    if (localRecord.size() != kLocalHeaderSize ||
        localRecord.uint32At(Local::Signature) != kLocalHeaderSignature) {
        errmsg = "Invalid Local File Header signature (archive appears to be severely corrupted)";
        return false;
    }
    LocalHeader lh;
    lh.flags = localRecord.uint16At(Local::Flags);
    lh.method = localRecord.uint16At(Local::Method);
    lh.crc = localRecord.uint32At(Local::Crc);
    lh.compressedSize = localRecord.int32At(Local::CompressedSize);
    lh.size = localRecord.int32At(Local::Size);
    stream->skip(int64_t(localRecord.uint16At(Local::NameLength)) + localRecord.uint16At(Local::ExtraLength));

    HeaderTest pending = HeaderTest::None;
    if (thisIsTheAppleDoubleEntry) {
        pending = HeaderTest::AppleDouble;
    } else if (useRsrc && !appleDoubleEntry) {
        if (lh.size < int32_t(MacBinary::kHeaderSize)) {
            if (headerOnly)
                return true;
        } else {
            pending = HeaderTest::MacBinary;
        }
    }

    if (lh.flags & kFlagDataDescriptor) {
        lh.crc = header.uint32At(Central::Crc);
        lh.compressedSize = CompressedSize();
        lh.size = Size();
    }
    // A companion too short for its header would have its header read run on past the member.
    if (pending == HeaderTest::AppleDouble && lh.size < int32_t(MacBinary::kAppleDoubleHeaderSize)) {
        if (headerOnly)
            return true;
        errmsg = "The AppleDouble header is too short (<82 bytes)";
        return false;
    }

    const bool fake = d->isFakeEntry(header, lh.flags);
    if (lh.method != header.uint16At(Central::Method) || lh.crc != header.uint32At(Central::Crc) ||
        lh.compressedSize != CompressedSize() || lh.size != Size() ||
        (lh.flags != header.uint16At(Central::Flags) && !fake)) {
        errmsg = "File Headers mismatch";
        return false;
    }
    // Encrypted members are refused before their sizes are judged: a stored one is 12 bytes longer
    // than its data.
    if (lh.flags & kFlagEncrypted) {
        errmsg = "Unsupported format (encrypted)";
        return false;
    }
    // A stored member's two sizes must agree: reading by the larger one would run into the next member.
    if (lh.method == kMethodStored && lh.compressedSize != lh.size) {
        errmsg = "File Headers mismatch";
        return false;
    }

    std::unique_ptr<ZipBinaryStreamReader> source;
    std::unique_ptr<InflateStream> inflater;
    if (lh.method == kMethodDeflated) {
        source = std::make_unique<ZipBinaryStreamReader>(
            [stream](char* into, std::size_t count) { return stream->read(into, count); }, lh.compressedSize,
            zlib_prefix, gzipTrailer(lh.crc, lh.size));
        inflater = std::make_unique<InflateStream>(*source, &copyBuffers().compressed);
        if (inflater->ErrorValue() != 0) {
            errmsg = deflateError(inflater->ErrorValue());
            return false;
        }
    } else if (lh.method != kMethodStored) {
        errmsg = "Unsupported compression method (" + std::to_string(lh.method) + ")";
        return false;
    }

    SeqDataOutputStream* target = nullptr;
    if (out && !headerOnly) {
        if (!out->Open()) {
            errmsg = "Opening destination file failed";
            return false;
        }
        target = out;
    }

    const int32_t chunk = std::max(kSmallestChunk, d->copyChunkSize);
    const int32_t size = lh.size;
    int32_t remaining = size;
    int32_t total = 0;
    int32_t readAdjust = 0;
    uint32_t crc = 0;
    bool split = false;
    int32_t dataLeft = 0;
    int32_t forkLeft = 0;
    int32_t rsrcOffset = 0;
    bool forkOpened = false;
    bool failed = false;
    bool writeFailed = false;
    bool abort = false;
    ZipProgressNotifier* monitor = d->monitor;
    if (monitor && !headerOnly)
        monitor->zipProgress(this, size, 0, abort);

    std::string& data = copyBuffers().data;
    while (remaining > 0 && !abort) {
        int32_t n = 0;
        if (!split) {
            n = std::min(chunk + readAdjust, remaining);
        } else if (dataLeft > 0) {
            n = std::min(chunk + readAdjust, dataLeft);
            dataLeft -= n;
        } else if (total < rsrcOffset) {
            // Padding up to the resource fork, dropped; read in chunks, never in one large piece.
            n = std::min(chunk, rsrcOffset - total);
            target = nullptr;
        } else if (forkLeft > 0) {
            if (!forkOpened) {
                forkOpened = true;
                if (out && !out->Close()) {
                    writeFailed = true;
                    break;
                }
                if (rsrcOut && !rsrcOut->Open()) {
                    errmsg = "Opening destination rsrc fork failed";
                    return false;
                }
                target = rsrcOut;
            }
            n = std::min(chunk + readAdjust, forkLeft);
            forkLeft -= n;
        } else {
            target = nullptr;
            n = std::min(chunk + readAdjust, remaining);
        }

        readAdjust = 0;
        if (pending == HeaderTest::AppleDouble) {
            n = int32_t(MacBinary::kAppleDoubleHeaderSize);
            readAdjust = -n;
        } else if (pending == HeaderTest::MacBinary) {
            n = int32_t(MacBinary::kHeaderSize);
            readAdjust = -n;
        }

        if (inflater) {
            inflater->ReadInto(data, n);
            const int32_t e = inflater->ErrorValue();
            if (e != 0 && e != 1) {
                errmsg = deflateError(e);
                failed = true;
                break;
            }
        } else {
            if (data.size() != static_cast<std::size_t>(n))
                data.resize(static_cast<std::size_t>(n));
            data.resize(stream->read(data.data(), data.size()));
            crc = ZipChecksums::crc32(crc, data);
        }
        total += static_cast<int32_t>(data.size());
        if (static_cast<int32_t>(data.size()) != n)
            break;

        if (pending != HeaderTest::None) {
            if (!z_unzipMBHdr(pending == HeaderTest::AppleDouble, data, mbHdr, rsrcOffset)) {
                failed = true;
                break;
            }
            pending = HeaderTest::None;
            if (mbHdr) {
                data.clear();
                split = true;
                dataLeft = mbHdr->int32At(MacBinary::kDataForkLength);
                forkLeft = mbHdr->int32At(MacBinary::kRsrcForkLength);
                // Forks that reach beyond the member end the copy here (the offset read as unsigned):
                // no padding read may then ask for more than the member holds.
                if (int64_t(remaining) < int64_t(static_cast<uint32_t>(rsrcOffset)) + std::max(forkLeft, 0))
                    break;
            }
        }
        if (headerOnly)
            break;
        if (target && !target->Write(data)) {
            writeFailed = true;
            break;
        }
        remaining -= n;
        if (monitor && remaining > 0)
            monitor->zipProgress(this, size, size - remaining, abort);
        d->yield();
    }

    // Everything read must be the member exactly: the recorded CRC-32 over the stored bytes, and a
    // deflate stream (whose CRC-32 and length zlib checks) ending with the member's compressed data.
    bool intact = true;
    if (!failed && !abort && !writeFailed && !headerOnly && remaining == 0) {
        if (inflater) {
            const std::string beyond = inflater->Read(1);
            const int32_t e = inflater->ErrorValue();
            if (e != 0 && e != 1) {
                errmsg = deflateError(e);
                failed = true;
            }
            intact = beyond.empty() && inflater->EndedAtEndOfInput() && source->Remaining() == 0;
        } else {
            intact = crc == lh.crc;
        }
    }

    if (monitor && !headerOnly)
        monitor->zipProgress(this, size, size, abort);
    if (rsrcOut && !rsrcOut->Close())
        writeFailed = true;
    if (out && !out->Close())
        writeFailed = true;

    if (!failed && useRsrc && appleDoubleEntry) {
        if (!appleDoubleEntry->z_unzip(nullptr, rsrcOut, true, headerOnly, mbHdr)) {
            errmsg = appleDoubleEntry->errmsg;
            failed = true;
        } else if (mbHdr) {
            mbHdr->setUInt32At(MacBinary::kDataForkLength, static_cast<uint32_t>(Size()));
        }
    }

    if (failed)
        return false;
    if (abort) {
        errmsg = "Aborted";
        return false;
    }
    if (!writeFailed && !headerOnly && (total != size || !intact)) {
        errmsg = "Data appears to be corrupted";
        return false;
    }
    if (writeFailed) {
        errmsg = "File write error (disk full?)";
        return false;
    }
    return true;
}

bool ZipEntry::Extract(bool useRsrc, SeqDataOutputStream* out, SeqDataOutputStream* rsrcOut,
                       std::optional<ByteBuffer>& mbHdr)
{
    mbHdr.reset();
    try {
        if (!out && !rsrcOut && !useRsrc)
            throw std::runtime_error("no output");
        std::optional<ByteBuffer> h;
        const bool ok = z_unzip(out, rsrcOut, useRsrc, isFolder, h);
        mbHdr = std::move(h);
        return ok;
    } catch (const std::exception&) {
        errmsg = "Internal error (exception)";
        return false;
    }
}

bool ZipEntry::GetMacBinaryHeader(std::optional<ByteBuffer>& header)
{
    header.reset();
    try {
        std::optional<ByteBuffer> h;
        if (!z_unzip(nullptr, nullptr, true, true, h))
            return false;
        errmsg.clear();
        header = std::move(h);
        return header.has_value();
    } catch (const std::exception&) {
        errmsg = "Internal error (exception)";
        return false;
    }
}

bool ZipEntry::z_unzipMBHdr(bool isAppleDouble, const std::string& data, std::optional<ByteBuffer>& mbHdr,
                            int32_t& rsrcOffset)
{
    if (isAppleDouble) {
        std::optional<int64_t> modified;
        int32_t accessTime = 0;
        int32_t modificationTime = 0;
        if (extra && extra->GetUnixTimes(accessTime, modificationTime))
            modified = modificationTime;
        ByteBuffer built;
        const bool ok = MacBinary::fromAppleDouble(data, modified, UTCOffsetInMinutes(), built, rsrcOffset);
        mbHdr = std::move(built);
        if (!ok)
            errmsg = "Invalid or unsupported AppleDouble header";
        return ok;
    }
    ByteBuffer candidate(data, ByteBuffer::Order::BigEndian);
    if (z_MBHdrLevel(candidate) > 0) {
        rsrcOffset = MacBinary::resourceForkOffset(candidate);
        mbHdr = std::move(candidate);
    }
    return true;
}

int32_t ZipEntry::z_MBHdrLevel(const ByteBuffer& header) const
{
    return MacBinary::level(header, supportMB1);
}

int32_t ZipEntry::z_CRC(const ByteBuffer& buffer, int32_t n) const
{
    return MacBinary::crc(buffer, n);
}

bool ZipEntry::Verify()
{
    try {
        std::optional<ByteBuffer> h;
        return z_unzip(nullptr, nullptr, false, false, h);
    } catch (const std::exception&) {
        errmsg = "Internal error (exception)";
        return false;
    }
}
