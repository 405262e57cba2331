// Writing a member and adding items: the local header, the member data deflated through a gzip
// wrapper, the CRC-32 and compressed size patched in, and the new entry.
#include "zip/ZipArchive.h"

#include "zip/DeflateStream.h"
#include "zip/FileItem.h"
#include "zip/FileReader.h"
#include "zip/MacBinary.h"
#include "zip/RsrcForkReader.h"
#include "zip/SeqDataInputStream.h"
#include "zip/UnixPermissions.h"
#include "zip/ZipBinaryStreamWriter.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipMessages.h"
#include "zip/ZipProgressNotifier.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace ZipRecords;

namespace {

// Sizes of the gzip framing. The trailer is the CRC-32 of the uncompressed data followed by its
// length, and writeMember reads the CRC back from it.
constexpr int32_t kGzipHeaderSize = 10;
constexpr int32_t kGzipTrailerSize = 8;
// Sizes and offsets live in signed 32-bit fields, so neither a member nor the end of the member
// data may pass 2^31 - 1 bytes.
constexpr int64_t kLargestMember = std::numeric_limits<int32_t>::max();
const char* const kUnexpected = "An unexpected error occured while storing an item";
const char* const kItemTooLarge = "Items of 2 GB or more are not supported";

// A fork padded with zero bytes to a multiple of 128, as MacBinary lays them out.
int64_t pad(int64_t n)
{
    // Rounds up to the next multiple of 128 with a mask: 200 becomes 256, 128 stays 128, and 0
    // stays 0.
    return (n + 127) & ~int64_t(127);
}

// The member data as it is fed to the deflater, with its progress reports. The first read of a
// MacBinary member is shorter by the header, so that header and read fill one chunk.
class MemberFeed
{
public:
    // total is the member's full uncompressed size and chunk the largest single read. Both are
    // used only for reads and progress reports.
    MemberFeed(DeflateStream& deflater, ZipProgressNotifier* monitor, ZipEntry& entry, int32_t total,
               int32_t chunk)
        : deflater(deflater), monitor(monitor), entry(entry), total(total), chunk(chunk)
    {
    }

    // Reports the start; true when the monitor asked to stop.
    bool start()
    {
        // The monitor can set abort through its last argument. Without a monitor the feed never
        // stops.
        if (monitor)
            monitor->zipProgress(&entry, total, 0, abort);
        return abort;
    }
    void header(const std::string& bytes)
    {
        // The header is fed before any fork and counts toward the bytes done. The next read is
        // then shortened by the header's size.
        deflater.Write(bytes);
        done += static_cast<int64_t>(bytes.size());
        shortFirstRead = true;
    }
    void copy(SeqDataInputStream& in, int32_t length)
    {
        // Stops early once the monitor has asked to abort. The abort check in writeMember then
        // reports it.
        for (int32_t remaining = length; remaining > 0 && !abort;) {
            // Example with a chunk of 65536: the first read after the header takes 65536 minus the
            // header size. Later reads take whole chunks or whatever is left.
            const int32_t n =
                std::min(remaining, shortFirstRead ? chunk - int32_t(MacBinary::kHeaderSize) : chunk);
            shortFirstRead = false;
            in.ReadInto(bytes, n);
            deflater.Write(bytes);
            remaining -= n;
            // Counts what the read actually delivered, not n. A short read therefore leaves done
            // below total, and writeMember reports a read error.
            done += static_cast<int64_t>(bytes.size());
            // Progress is sent only while bytes remain; the final report comes from finish.
            if (monitor && done < total)
                monitor->zipProgress(&entry, total, static_cast<int32_t>(done), abort);
        }
    }
    void zeros(int64_t n)
    {
        if (n <= 0)
            return;
        // Fills the gap after a fork up to its 128-byte boundary.
        deflater.Write(std::string(static_cast<std::size_t>(n), '\0'));
        done += n;
    }
    // Reports the end; true when the monitor asked to stop, now or before.
    bool finish()
    {
        // Called even after an abort at the start, so the monitor always gets a final report equal
        // to total.
        if (monitor)
            monitor->zipProgress(&entry, total, total, abort);
        return abort;
    }
    int64_t bytesDone() const { return done; }

private:
    DeflateStream& deflater;
    ZipProgressNotifier* monitor;
    ZipEntry& entry;
    int32_t total;
    int32_t chunk;
    int64_t done = 0;
    bool abort = false;
    bool shortFirstRead = false;
    std::string bytes; // kept from read to read
};

// Copies one fork into the feed; false when its stream does not open.
bool copyFork(SeqDataInputStream* in, int32_t length, MemberFeed& feed)
{
    // A missing stream is not an error. z_zip has already set that fork's length to 0, so nothing
    // is fed for it.
    if (!in)
        return true;
    if (!in->Open())
        return false;
    feed.copy(*in, length);
    in->Close();
    return true;
}

} // namespace

// Checks the name, the lengths and the header, builds the entry and hands over to writeMember.
// Returns -50 for an empty name, -2 for a size, format or setup problem or an unexpected error,
// and otherwise what writeMember returns.
int32_t ZipArchive::z_zip(SeqDataInputStream* dataStream, int32_t dataLength, SeqDataInputStream* rsrcStream,
                          int32_t rsrcLength, const std::optional<ByteBuffer>& mbHeader,
                          const EncodedText& rawPath, const Date& date, std::shared_ptr<ZipExtraField> extra)
{
    try {
        if (rawPath.empty()) {
            errmsg = "Name must not be empty";
            return -50;
        }
        const std::string name = z_pathToEncName(rawPath);
        // Without a stream a fork counts as empty, and without a header no resource fork is
        // stored. The header check below compares against these corrected lengths.
        if (!rsrcStream || !mbHeader)
            rsrcLength = 0;
        if (!dataStream)
            dataLength = 0;
        if (dataLength < 0 || rsrcLength < 0)
            throw std::invalid_argument("negative length");
        int64_t total = dataLength;
        if (mbHeader) {
            if (mbHeader->size() != MacBinary::kHeaderSize ||
                mbHeader->int32At(MacBinary::kDataForkLength) != dataLength ||
                mbHeader->int32At(MacBinary::kRsrcForkLength) != rsrcLength)
                throw std::invalid_argument("the header's fork lengths differ from the streams'");
            // Example: a 200-byte data fork and no resource fork give pad(200) = 256, plus the
            // header, plus pad(0) = 0.
            total = pad(dataLength) + int64_t(MacBinary::kHeaderSize) + pad(rsrcLength);
        }
        if (total > kLargestMember) {
            errmsg = kItemTooLarge;
            return -2;
        }
        const std::string extraBytes = extra ? extra->AsData() : std::string();
        // Checked before the extra field is locked, so a rejected member leaves it unlocked.
        if (!memberFitsTheFormat(name, extraBytes))
            return -2;
        if (extra)
            extra->Lock();

        auto entry = std::make_shared<ZipEntry>(
            d, newCentralRecord(name, extraBytes.size(), static_cast<int32_t>(total), date), name, extra, "");
        // The directory is marked changed before beginChange is tried, so it stays marked even
        // when beginChange returns false.
        d->dirty = true;
        if (!beginChange())
            return -2;
        // total fits in 32 bits here because it was checked against kLargestMember above.
        return writeMember(dataStream, dataLength, rsrcStream, rsrcLength, mbHeader, entry, extraBytes,
                           static_cast<int32_t>(total));
    } catch (const std::exception& e) {
        errmsg = kUnexpected;
        errdetail.note(errmsg, e);
        return -2;
    }
}

ByteBuffer ZipArchive::newCentralRecord(const std::string& name, std::size_t extraLength, int32_t total,
                                        const Date& date) const
{
    // Fields not set here, such as the CRC, the compressed size and the local header offset, stay
    // zero until writeMember fills them.
    ByteBuffer record(kCentralRecordSize);
    record.setUInt32At(Central::Signature, kCentralRecordSignature);
    record.setByteAt(Central::VersionMadeBy, kHighestVersionNeeded);
    record.setByteAt(Central::HostSystem, static_cast<uint8_t>(d->defaultOSMadeBy));
    record.setUInt16At(Central::VersionNeeded, kHighestVersionNeeded);
    // An empty member is stored rather than deflated. writeMember then writes no data and keeps
    // the CRC at 0.
    record.setUInt16At(Central::Method, total > 0 ? kMethodDeflated : kMethodStored);
    if (date) {
        record.setUInt16At(Central::Time, encodeDosTime(*date));
        record.setUInt16At(Central::Date, encodeDosDate(*date));
    }
    // The uncompressed size, which includes the MacBinary header and padding when there is one.
    record.setUInt32At(Central::Size, static_cast<uint32_t>(total));
    record.setUInt16At(Central::NameLength, static_cast<uint16_t>(name.size()));
    record.setUInt16At(Central::ExtraLength, static_cast<uint16_t>(extraLength));
    record.setUInt32At(Central::ExternalAttributes, d->encodesInUtf8() ? 1 : 0);
    return record;
}

bool ZipArchive::memberFitsTheFormat(const std::string& name, const std::string& extra)
{
    // kMaxFieldLength is the largest value of a 16-bit length field, and both lengths are written
    // into such fields.
    if (name.size() > kMaxFieldLength) {
        errmsg = "The name is longer than 65,535 bytes";
        return false;
    }
    if (extra.size() > kMaxFieldLength) {
        errmsg = "The extra field is longer than 65,535 bytes";
        return false;
    }
    // recordCount includes the folder records and companions besides the entries, so the limit
    // applies to every record it counts.
    if (recordCount() >= std::size_t(kMaxEntries)) {
        errmsg = ZipMessages::kTooManyEntries;
        return false;
    }
    return true;
}

// Writes the local header and the data at the directory's place, patches the CRC-32 and compressed
// size into the header, and appends the entry. The gzip trailer's CRC-32 is read back and then
// written over by whatever comes next.
int32_t ZipArchive::writeMember(SeqDataInputStream* dataStream, int32_t dataLength,
                                SeqDataInputStream* rsrcStream, int32_t rsrcLength,
                                const std::optional<ByteBuffer>& mbHeader,
                                const std::shared_ptr<ZipEntry>& entry, const std::string& extra,
                                int32_t total)
{
    BinaryStream& stream = *d->zipStream;
    stream.clearWriteFailure();
    ByteBuffer& record = entry->z_Header();
    const std::string& name = entry->z_origEncodedName();
    // The member is written at startOfDirInArchive. Only when that mark moves past the member at
    // the end does the member become part of the archive.
    const int64_t start = startOfDirInArchive;
    ByteBuffer local(kLocalHeaderSize);
    local.setUInt32At(Local::Signature, kLocalHeaderSignature);
    // Copies the ten bytes from the version needed through the DOS date, which the central record
    // and the local header lay out in the same order.
    local.setStringAt(Local::VersionNeeded, record.stringAt(Central::VersionNeeded, 10));
    // A deflated member's compressed size is not known yet, so it stays 0 until the patch below.
    // An empty member gets 0 either way.
    local.setUInt32At(Local::CompressedSize, total > 0 ? 0 : static_cast<uint32_t>(total));
    local.setUInt32At(Local::Size, static_cast<uint32_t>(total));
    local.setUInt16At(Local::NameLength, static_cast<uint16_t>(name.size()));
    local.setUInt16At(Local::ExtraLength, static_cast<uint16_t>(extra.size()));
    stream.setPosition(start);
    stream.write(local.stringAt(0, kLocalHeaderSize) + name + extra);
    // In the local header the compressed size directly follows the CRC, so the two writeUInt32
    // calls below fill both fields.
    const int64_t crcField = start + Local::Crc;
    const int64_t dataStart = stream.position();
    const int64_t headerLength = kLocalHeaderSize + int64_t(name.size() + extra.size());

    uint32_t crc = 0;
    int64_t end = dataStart;
    if (total > 0) {
        // The deflater writes through this writer from dataStart. Its BytesWritten is the count
        // the position check below relies on.
        ZipBinaryStreamWriter writer(stream, kGzipHeaderSize);
        DeflateStream deflater(writer);
        MemberFeed feed(deflater, d->monitor, *entry, total, d->copyChunkSize);
        // When the monitor stops at the start, nothing is fed, and finish below reports the abort.
        if (!feed.start()) {
            if (mbHeader) {
                feed.header(mbHeader->stringAt(0, MacBinary::kHeaderSize));
                if (!copyFork(dataStream, dataLength, feed)) {
                    errmsg = "Opening the source data stream failed";
                    return -38;
                }
                feed.zeros(pad(dataLength) - dataLength);
                if (!copyFork(rsrcStream, rsrcLength, feed)) {
                    errmsg = "Opening the source rsrc stream failed";
                    return -38;
                }
                feed.zeros(pad(rsrcLength) - rsrcLength);
            } else if (!copyFork(dataStream, dataLength, feed)) {
                errmsg = "Opening the source data stream failed";
                return -38;
            }
            // Closing ends the deflater's output, which then ends with the gzip trailer read back
            // below.
            deflater.Close();
        }
        // An abort returns 0 without adding the entry. startOfDirInArchive is unchanged, so the
        // bytes written so far lie beyond it and are written over later.
        if (feed.finish()) {
            errmsg = "Aborted";
            return 0;
        }
        // The header, forks and padding fed must add up to exactly total. A short read or an
        // aborted copy fails here.
        if (feed.bytesDone() != total) {
            errmsg = "Read error, the archived item may be corrupted";
            return -2;
        }
        // The stream must stand right after the local header and everything the writer reported;
        // otherwise bytes went missing on the way.
        if (deflater.ErrorValue() != 0 || stream.position() != start + headerLength + writer.BytesWritten()) {
            errmsg = "Write error, the archived item may be corrupted";
            return -2;
        }
        // The last eight bytes are the gzip trailer, and the compressed data ends where the
        // trailer starts. So end - dataStart is the compressed size, and the trailer's first four
        // bytes are the CRC-32.
        stream.setPosition(stream.position() - kGzipTrailerSize);
        end = stream.position();
        crc = stream.readUInt32();
        stream.setPosition(crcField);
        stream.writeUInt32(crc);
        stream.writeUInt32(static_cast<uint32_t>(end - dataStart));
    }
    // For an empty member end equals dataStart, so this check also limits where the next member
    // would begin.
    if (end > kLargestMember) {
        errmsg = ZipMessages::kArchiveTooLarge;
        return -2;
    }
    // Any failed write since clearWriteFailure, including the patch of the CRC and size, ends here
    // before the entry is recorded.
    if (stream.writeFailed()) {
        errmsg = "Write error, the archived item may be corrupted";
        return -2;
    }
    record.setUInt32At(Central::Crc, crc);
    record.setUInt32At(Central::CompressedSize, static_cast<uint32_t>(end - dataStart));
    record.setUInt32At(Central::LocalHeaderOffset, static_cast<uint32_t>(start));
    // The next member or the directory starts right after the compressed data, over the gzip
    // trailer.
    startOfDirInArchive = static_cast<int32_t>(end);
    d->entries_1.push_back(entry);
    // The new entry's index, at least 1, which z_addItem uses to find the entry again.
    return static_cast<int32_t>(d->entries_1.size() - 1);
}

int32_t ZipArchive::AddItemWithRawPath(const fs::path& item, const EncodedText& rawPath, int32_t mbMode)
{
    // Whether Unix permissions are recorded follows the archive's default setting.
    return z_addItem(item, rawPath, mbMode, d->addUnixPerm, false);
}

int32_t ZipArchive::AddItemToRoot(const fs::path& item, int32_t mbMode)
{
    EncodedText rawPath;
    if (!item.empty()) {
        // A folder's path ends in a slash, and the cleaned name puts the item at the archive's
        // root.
        const std::string folder = FileItem::isFolder(item) ? "/" : "";
        // An empty item leaves the path empty, and z_addItem reports the missing item before the
        // path is ever used.
        rawPath =
            EncodedText(d->cleanName(itemName(item)).bytes() + folder, d->platform().defaultTextEncoding());
    }
    return AddItemWithRawPath(item, rawPath, mbMode);
}

int32_t ZipArchive::AddItemByStreams(SeqDataInputStream* dataStream, int32_t dataLength,
                                     SeqDataInputStream* rsrcStream, int32_t rsrcLength,
                                     const std::optional<ByteBuffer>& mbHeader, const EncodedText& rawPath,
                                     std::shared_ptr<ZipExtraField> extra, const Date& date)
{
    // Checked before the write mode, so this combination throws even on an archive that is not
    // writable.
    if (!mbHeader && rsrcStream)
        throw std::invalid_argument("a resource fork is stored only inside a MacBinary header");
    if (!writeMode) {
        z_noWriteMsg();
        return 0;
    }
    return z_zip(dataStream, dataLength, rsrcStream, rsrcLength, mbHeader, rawPath, date, std::move(extra));
}

int32_t ZipArchive::CalcItemSize(const fs::path& item, int32_t mbMode)
{
    // With sizeOnly set, the write-mode check is skipped. The call returns the member's size, or
    // -2 when it is too large, without reading or writing any data.
    return z_addItem(item, EncodedText(), mbMode, false, true);
}

int32_t ZipArchive::z_addItem(const fs::path& item, const EncodedText& rawPath, int32_t mbMode,
                              bool addUnixPerm, bool sizeOnly)
{
    if (!sizeOnly && !writeMode) {
        z_noWriteMsg();
        return 0;
    }
    if (item.empty()) {
        errmsg = "no file reference given";
        return 0;
    }
    try {
        const bool folder = FileItem::isFolder(item);
        const int64_t dataLength = folder ? 0 : FileItem::dataLength(item);
        // The resource fork is looked at only when mbMode is above 0 and the item is not a folder.
        const int64_t rsrcLength = !folder && mbMode > 0 ? FileItem::resourceForkLength(item) : 0;
        // MacBinary is used always in MacBinaryAlways mode, and in MacBinarySmart mode only when
        // there is a resource fork.
        const bool macBinary = mbMode == MacBinaryAlways() || (mbMode == MacBinarySmart() && rsrcLength > 0);
        const int64_t size =
            macBinary ? pad(dataLength) + int64_t(MacBinary::kHeaderSize) + pad(rsrcLength) : dataLength;
        // The format's sizes are signed 32-bit numbers.
        if (size > kLargestMember) {
            errmsg = kItemTooLarge;
            return -2;
        }
        if (sizeOnly)
            return static_cast<int32_t>(size);

        // A folder gets no data reader, so z_zip stores it as an empty member.
        std::unique_ptr<FileReader> data = folder ? nullptr : std::make_unique<FileReader>(item);
        // Without a MacBinary header, z_zip sets rsrcLength to 0, so this reader's fork is not
        // stored.
        std::unique_ptr<RsrcForkReader> rsrc =
            rsrcLength > 0 ? std::make_unique<RsrcForkReader>(item) : nullptr;
        const EncodedText name = itemName(item);
        std::optional<ByteBuffer> header;
        if (macBinary)
            header = MakeMacBinaryHeader(item, static_cast<int32_t>(dataLength),
                                         static_cast<int32_t>(rsrcLength), name);
        // Without MacBinary the extra field gets no name. A folder then gets no field, and a file
        // gets only its type and creator.
        auto extra = macBinary ? MakeZipExtraField(item) : MakeZipExtraField(item, EncodedText());
        const int32_t result =
            z_zip(data.get(), static_cast<int32_t>(dataLength), rsrc.get(), static_cast<int32_t>(rsrcLength),
                  header, rawPath, FileItem::modificationDate(item), std::move(extra));
        int32_t mode = 0;
        // Only an added entry (index above 0) gets the permissions. They go into the high 16 bits
        // of the external attributes, the low 16 bits stay, and the host becomes Unix.
        if (addUnixPerm && result > 0 && GetUnixPermissions(item, mode)) {
            const auto& entry = d->entries_1[static_cast<std::size_t>(result)];
            entry->SetOSMadeBy(kHostUnix);
            entry->SetExternalFileAttributes(UnixPermissions::shiftLeft16(mode) |
                                             (entry->ExternalFileAttributes() & 0xFFFF));
        }
        return result;
    } catch (const std::exception& e) {
        errmsg = kUnexpected;
        errdetail.note(errmsg, e);
        return -1;
    }
}

EncodedText ZipArchive::itemName(const fs::path& item) const
{
    // The item's name in the platform's default encoding, as used for MacBinary headers, ZipIt
    // names and root paths.
    return EncodedText(FileItem::name(item), d->platform().defaultTextEncoding());
}

std::size_t ZipArchive::recordCount() const
{
    // Index 0 of entries_1 holds no entry, hence size() - 1, and each extra folder record counts
    // as one. In the paired format, each companion in an entry's chain adds one more, while a null
    // entry adds nothing.
    std::size_t count = d->entries_1.size() - 1 + d->macOSXFolders.size();
    // Only an archive read with paired companions hides records behind its entries.
    if (d->dittoFormat)
        for (std::size_t i = 1; i < d->entries_1.size(); ++i)
            for (auto e = d->entries_1[i] ? d->entries_1[i]->companion() : nullptr; e; e = e->companion())
                ++count;
    return count;
}
