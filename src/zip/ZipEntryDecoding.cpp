// Entry decoding: the member's local header checked against its central record, the data copied
// (stored) or inflated (deflated) in chunks into the outputs, Mac data split off into the resource
// fork, and the result verified against the recorded CRC-32 and size.
#include "zip/ZipEntry.h"

#include "zip/ForkSplitter.h"
#include "zip/InflateStream.h"
#include "zip/MacBinary.h"
#include "zip/MacTime.h"
#include "zip/SeqDataOutputStream.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipBinaryStreamReader.h"
#include "zip/ZipChecksums.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipMessages.h"
#include "zip/ZipProgressNotifier.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int32_t kSmallestChunk = 2048;
// Members are read and written in pieces of at least 64 KB, a whole number of chunks: a quarter as
// many reads and writes as chunk-sized ones make extraction markedly faster, while progress is
// still reported chunk by chunk.
constexpr int32_t kSmallestRead = 64 * 1024;

int32_t readSizeFor(int32_t chunk)
{
    return static_cast<int32_t>((int64_t(kSmallestRead) + chunk - 1) / chunk * chunk);
}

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

// The member's data as it is read, inflated through the gzip wrapper or stored, and summed for the
// CRC-32 check at the end.
struct ZipEntry::MemberData
{
    BinaryStream* stream = nullptr;
    std::unique_ptr<ZipBinaryStreamReader> source;
    std::unique_ptr<InflateStream> inflater;
    uint32_t crc = 0;
};

// One member's copy: where its bytes go and how far it got.
struct ZipEntry::CopyState
{
    SeqDataOutputStream* out = nullptr;
    SeqDataOutputStream* rsrcOut = nullptr;
    SeqDataOutputStream* target = nullptr;  // the output of the current pass
    ZipProgressNotifier* monitor = nullptr; // read once per call
    int32_t chunk = 0;                      // the steps progress is reported in
    bool headerOnly = false;
    int32_t size = 0;
    int32_t remaining = 0;
    int32_t total = 0;
    bool failed = false; // with its message already in errmsg
    bool writeFailed = false;
    bool abort = false;
};

bool ZipEntry::z_unzip(SeqDataOutputStream* out, SeqDataOutputStream* rsrcOut, bool useRsrc, bool headerOnly,
                       std::optional<ByteBuffer>& mbHdr)
{
    mbHdr.reset();
    inflatesPastSize = false;
    BinaryStream* stream = d->zipStream.get();
    if (!stream) {
        errmsg = "Archive is closed";
        return false;
    }
    std::optional<ZipRecords::LocalHeader> local =
        ZipRecords::readLocalHeader(*stream, header.int32At(ZipRecords::Central::LocalHeaderOffset));
    if (!local) {
        errmsg = ZipMessages::kBadLocalSignature;
        return false;
    }

    // Which Mac header the first read is tested for, decided on the local size as read.
    const bool wantsMacBinary = useRsrc && !appleDoubleEntry && !thisIsTheAppleDoubleEntry;
    const bool macBinarySized = local->size >= int32_t(MacBinary::kHeaderSize);
    if (wantsMacBinary && !macBinarySized && headerOnly)
        return true; // too short to start with a MacBinary header
    const ForkSplitter::Test pending = thisIsTheAppleDoubleEntry          ? ForkSplitter::Test::AppleDouble
                                       : wantsMacBinary && macBinarySized ? ForkSplitter::Test::MacBinary
                                                                          : ForkSplitter::Test::None;
    ZipRecords::takeCentralSizes(*local, header);
    // A companion too short for its header would have its header read run on past the member.
    if (pending == ForkSplitter::Test::AppleDouble &&
        local->size < int32_t(MacBinary::kAppleDoubleHeaderSize)) {
        if (headerOnly)
            return true;
        errmsg = "The AppleDouble header is too short (<82 bytes)";
        return false;
    }

    MemberData data;
    data.stream = stream;
    if (!checkLocalHeader(*local) || !openMemberData(*local, data))
        return false;

    const int32_t chunk = std::max(kSmallestChunk, d->copyChunkSize);
    CopyState copy{out, rsrcOut, nullptr, d->monitor, chunk, headerOnly, local->size, local->size};
    if (out && !headerOnly) {
        if (!out->Open()) {
            errmsg = "Opening destination file failed";
            return false;
        }
        copy.target = out;
    }
    ForkSplitter splitter(pending, readSizeFor(chunk));
    if (!copyMember(data, splitter, mbHdr, copy))
        return false;
    return finishMember(data, *local, useRsrc, mbHdr, copy);
}

bool ZipEntry::checkLocalHeader(const ZipRecords::LocalHeader& local)
{
    if (!ZipRecords::agreesWith(local, header, d->isFakeEntry(header, local.flags))) {
        errmsg = "File Headers mismatch";
        return false;
    }
    // Encrypted members are refused before their sizes are judged: a stored one is 12 bytes longer
    // than its data.
    if (local.flags & ZipRecords::kFlagEncrypted) {
        errmsg = "Unsupported format (encrypted)";
        return false;
    }
    // A stored member's two sizes must agree: reading by the larger one would run into the next member.
    if (local.method == ZipRecords::kMethodStored && local.compressedSize != local.size) {
        errmsg = "File Headers mismatch";
        return false;
    }
    return true;
}

bool ZipEntry::openMemberData(const ZipRecords::LocalHeader& local, MemberData& data)
{
    if (local.method == ZipRecords::kMethodStored)
        return true;
    if (local.method != ZipRecords::kMethodDeflated) {
        errmsg = "Unsupported compression method (" + std::to_string(local.method) + ")";
        return false;
    }
    BinaryStream* stream = data.stream;
    data.source = std::make_unique<ZipBinaryStreamReader>(
        [stream](char* into, std::size_t count) { return stream->read(into, count); }, local.compressedSize,
        zlib_prefix, gzipTrailer(local.crc, local.size));
    data.inflater = std::make_unique<InflateStream>(*data.source, &copyBuffers().compressed);
    if (data.inflater->ErrorValue() != 0) {
        errmsg = deflateError(data.inflater->ErrorValue());
        return false;
    }
    return true;
}

// Reads the member pass by pass into the outputs, splitting a Mac member into its forks. False only
// when the resource fork cannot be opened: that ends the call at once, without the final steps.
bool ZipEntry::copyMember(MemberData& data, ForkSplitter& splitter, std::optional<ByteBuffer>& mbHdr,
                          CopyState& copy)
{
    if (copy.monitor && !copy.headerOnly)
        copy.monitor->zipProgress(this, copy.size, 0, copy.abort);

    std::string& bytes = copyBuffers().data;
    int32_t rsrcOffset = 0;
    while (copy.remaining > 0 && !copy.abort) {
        const ForkSplitter::Pass pass = splitter.next(copy.remaining, copy.total);
        if (pass.phase == ForkSplitter::Phase::Padding || pass.phase == ForkSplitter::Phase::Tail)
            copy.target = nullptr;
        if (pass.startsFork) {
            if (copy.out && !copy.out->Close()) {
                copy.writeFailed = true;
                break;
            }
            if (copy.rsrcOut && !copy.rsrcOut->Open()) {
                errmsg = "Opening destination rsrc fork failed";
                return false;
            }
            copy.target = copy.rsrcOut;
        }

        if (!readMemberData(data, bytes, pass.size)) {
            copy.failed = true;
            break;
        }
        copy.total += static_cast<int32_t>(bytes.size());
        if (static_cast<int32_t>(bytes.size()) != pass.size)
            break;

        if (pass.phase == ForkSplitter::Phase::HeaderTest) {
            if (!z_unzipMBHdr(splitter.pendingTest() == ForkSplitter::Test::AppleDouble, bytes, mbHdr,
                              rsrcOffset)) {
                copy.failed = true;
                break;
            }
            splitter.testDone();
            if (mbHdr) {
                bytes.clear(); // the header goes to the caller, not to the data fork
                if (!splitter.follow(*mbHdr, rsrcOffset, copy.remaining))
                    break;
            }
        }
        if (copy.headerOnly)
            break;
        if (copy.target && !copy.target->Write(bytes)) {
            copy.writeFailed = true;
            break;
        }
        copy.remaining -= pass.size;
        if (copy.monitor)
            reportPass(pass.size, pass.shortenedBy, copy);
    }
    return true;
}

// Reports the bytes done at every point where a read of one chunk would have ended within the
// pass just made (the first such read shortened by a header as the pass was), then at its end
// while bytes remain; a stop asked for ends the reports.
void ZipEntry::reportPass(int32_t passSize, int32_t shortenedBy, CopyState& copy)
{
    const int32_t end = copy.size - copy.remaining;
    const int64_t start = int64_t(end) - passSize;
    for (int64_t at = start + copy.chunk - shortenedBy; at < end && !copy.abort; at += copy.chunk)
        copy.monitor->zipProgress(this, copy.size, static_cast<int32_t>(at), copy.abort);
    if (copy.remaining > 0 && !copy.abort)
        copy.monitor->zipProgress(this, copy.size, end, copy.abort);
}

bool ZipEntry::readMemberData(MemberData& data, std::string& into, int32_t n)
{
    if (data.inflater) {
        data.inflater->ReadInto(into, n);
        const int32_t e = data.inflater->ErrorValue();
        if (e != 0 && e != 1) {
            errmsg = deflateError(e);
            return false;
        }
    } else {
        if (into.size() != static_cast<std::size_t>(n))
            into.resize(static_cast<std::size_t>(n));
        into.resize(data.stream->read(into.data(), into.size()));
    }
    data.crc = ZipChecksums::crc32(data.crc, into);
    return true;
}

// What was read must be the member exactly: the recorded CRC-32 over the bytes, and a deflate
// stream that ends with them. Bytes behind the end of the deflate stream, within the member's
// compressed size, are not part of the data and are left unread, as other readers do: the data is
// whole by its length and CRC-32.
bool ZipEntry::memberIntact(MemberData& data, const ZipRecords::LocalHeader& local, CopyState& copy)
{
    if (data.inflater) {
        const std::string beyond = data.inflater->Read(1);
        const int32_t e = data.inflater->ErrorValue();
        if (e != 0 && e != 1) {
            errmsg = deflateError(e);
            copy.failed = true;
        }
        inflatesPastSize = !beyond.empty();
        if (!beyond.empty() || e != 1)
            return false;
    }
    return data.crc == local.crc;
}

// The final check, after the outputs are closed and the companion (which carries this entry's Mac
// data) is decoded too.
bool ZipEntry::finishMember(MemberData& data, const ZipRecords::LocalHeader& local, bool useRsrc,
                            std::optional<ByteBuffer>& mbHdr, CopyState& copy)
{
    const bool complete =
        !copy.failed && !copy.abort && !copy.writeFailed && !copy.headerOnly && copy.remaining == 0;
    const bool intact = !complete || memberIntact(data, local, copy);

    if (copy.monitor && !copy.headerOnly)
        copy.monitor->zipProgress(this, copy.size, copy.size, copy.abort);
    if (copy.rsrcOut && !copy.rsrcOut->Close())
        copy.writeFailed = true;
    if (copy.out && !copy.out->Close())
        copy.writeFailed = true;

    if (!copy.failed && useRsrc && appleDoubleEntry) {
        if (!appleDoubleEntry->z_unzip(nullptr, copy.rsrcOut, true, copy.headerOnly, mbHdr)) {
            errmsg = appleDoubleEntry->errmsg;
            inflatesPastSize = appleDoubleEntry->inflatesPastSize;
            copy.failed = true;
        } else if (mbHdr) {
            mbHdr->setUInt32At(MacBinary::kDataForkLength, static_cast<uint32_t>(Size()));
        }
    }

    if (copy.failed)
        return false;
    if (copy.abort) {
        errmsg = "Aborted";
        return false;
    }
    if (!copy.writeFailed && !copy.headerOnly && (copy.total != copy.size || !intact)) {
        errmsg = "Data appears to be corrupted";
        return false;
    }
    if (copy.writeFailed) {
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
    } catch (const std::exception& e) {
        errmsg = "Internal error (exception)";
        errdetail.note(errmsg, e);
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
    } catch (const std::exception& e) {
        errmsg = "Internal error (exception)";
        errdetail.note(errmsg, e);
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
    } catch (const std::exception& e) {
        errmsg = "Internal error (exception)";
        errdetail.note(errmsg, e);
        return false;
    }
}
